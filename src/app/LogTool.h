// Forwards the engine's own log messages to the developer tool while it is connected.
#pragma once

#include <string_view>

#include "engine/Debug.h"

namespace quillon::GM_TOOL {

class LogTool {
public:
    // Hooks `LogHandler` on the engine's log once until the next unhook.
    static void RegisterVerboseLogs();
    static void UnregisterVerboseLogs();
    static void LogHandler(std::string_view condition, std::string_view stack, engine::LogType type);

private:
    static inline int mHook = 0;
};

}  // namespace quillon::GM_TOOL

// The engine's own log: information, warnings and errors, with a hook that
// receives every message (text, stack, type) on the main thread. Messages logged
// from other threads are queued and delivered at the start of the next frame.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogType : int { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

using LogHook = std::function<void(std::string_view text, std::string_view stack, LogType type)>;

class Debug {
public:
    static void Log(std::string_view text);
    static void LogWarning(std::string_view text);
    static void LogError(std::string_view text);
    static void LogException(std::string_view text);
    static void Write(LogType type, std::string_view text, std::string_view stack = {});

    // Hooks are called in the order they were added; the id removes one again.
    static int AddLogHook(LogHook hook);
    static void RemoveLogHook(int id);

    // Where messages are printed; the executable prints "<level>: <text>" to standard output.
    // Null (the default) prints nothing.
    static void SetSink(std::function<void(LogType, std::string_view)> sink);

    // Delivers messages queued by other threads; the player calls it every frame.
    static void DeliverQueued();
    static void SetMainThread();
    static std::string_view LevelName(LogType type);
};

}  // namespace engine

/*
 * Receives engine log messages through a hook and passes each to TcpClient under a LOG_TYPE chosen
 * from the engine's type. Errors, asserts and exceptions are first formatted with a tag and their
 * stack, while the other types send the message alone.
 */
#include "app/LogTool.h"

#include <array>

#include "app/FWDebugUtil.h"
#include "app/TcpClient.h"

namespace quillon::GM_TOOL {
namespace {

constexpr std::string_view kWithStack = "{0}: {1}\nStackTrack:\n{2}";

}  // namespace

void LogTool::RegisterVerboseLogs() {
    // A nonzero handle means the hook is in place; a second one would overwrite the handle needed
    // to remove the first.
    if (mHook != 0) return;
    mHook = engine::Debug::AddLogHook(&LogTool::LogHandler);
}

void LogTool::UnregisterVerboseLogs() {
    if (mHook == 0) return;
    engine::Debug::RemoveLogHook(mHook);
    // Back to 0, so a later register call hooks again.
    mHook = 0;
}

void LogTool::LogHandler(std::string_view condition, std::string_view stack, engine::LogType type) {
    auto withStack = [&](std::string_view tag) {
        const std::array<FWArg, 3> args{FWArg(tag), FWArg(condition), FWArg(stack)};
        return FWDebugUtil::FormatLine(kWithStack, args);
    };
    // Sent without arguments, so braces in engine messages go out unchanged.
    switch (type) {
        case engine::LogType::Error:
        case engine::LogType::Assert:
            TcpClient::fprintf(LOG_TYPE::VerboseError, withStack("<Error>"), {});
            break;
        case engine::LogType::Exception:
            TcpClient::fprintf(LOG_TYPE::VerboseError, withStack("<UncaughtException>"), {});
            break;
        case engine::LogType::Warning: TcpClient::fprintf(LOG_TYPE::VerboseWarning, condition, {}); break;
        case engine::LogType::Log: TcpClient::fprintf(LOG_TYPE::Verbose, condition, {}); break;
        default: TcpClient::fprintf(LOG_TYPE::Note, condition, {}); break;
    }
}

}  // namespace quillon::GM_TOOL

// The game's one log. Lines go to the developer-tool link, which formats and sends
// them only while a tool is connected; with `EnableLog` on they go to the engine's
// log instead. Nothing is formatted for a line that will be dropped.
#pragma once

#include <array>
#include <exception>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

#include "app/FWArg.h"
#include "app/FWFormat.h"

namespace quillon {

enum class LOG_TYPE : int32_t {
    None = 0,
    Note = 1,
    Warning = 2,
    Error = 3,
    Verbose = 4,
    VerboseWarning = 5,
    VerboseError = 6,
};

std::string_view LogTypeName(LOG_TYPE type);

class FWDebugUtil {
public:
    static inline bool EnableLog = false;

    template <class... A>
    static void Log(std::string_view msg, const A&... args) {
        Emit(LOG_TYPE::Note, msg, args...);
    }
    template <class... A>
    static void LogNote(std::string_view msg, const A&... args) {
        Emit(LOG_TYPE::Note, msg, args...);
    }
    template <class... A>
    static void LogWarning(std::string_view msg, const A&... args) {
        Emit(LOG_TYPE::Warning, msg, args...);
    }
    template <class... A>
    static void LogError(std::string_view msg, const A&... args) {
        Emit(LOG_TYPE::Error, msg, args...);
    }

    // An exception at error level: its full text alone, or "{0}\n{1}" with the title.
    static void Exception(const std::exception& e, std::string_view title = {});
    static void Exception(std::exception_ptr e, std::string_view title = {});

    static void Write(LOG_TYPE level, std::string_view msg, std::span<const FWArg> args);

    // The exception's full text: type and message.
    static std::string ExceptionText(const std::exception& e);
    static std::string ExceptionText(std::exception_ptr e);

    // The one rule every sink applies: format only when there are arguments.
    static std::string FormatLine(std::string_view msg, std::span<const FWArg> args);

    // What a log line shows of a private text (a device id, a receipt name, a purchase
    // line): "#" and 8 hexadecimal digits of its SHA-256, the same for the same text.
    static std::string Redact(std::string_view text);

private:
    template <class... A>
    static void Emit(LOG_TYPE level, std::string_view msg, const A&... args) {
        if constexpr (sizeof...(A) == 0) {
            Write(level, msg, {});
        } else {
            const std::array<FWArg, sizeof...(A)> list{FWArg(args)...};
            Write(level, msg, list);
        }
    }
};

// Shared bounded formatters for texts that are formatted often.
class FWStringBuilder {
public:
    static constexpr size_t kInitialCapacity = 512;
    static constexpr size_t kMaxCapacity = 2048;

    template <class... A>
    static std::string FormatString(std::string_view format, const A&... args) {
        const std::array<FWArg, sizeof...(A)> list{FWArg(args)...};
        return FormatWith(mFormatStringBudier, mFormatLock, format, list);
    }
    template <class... A>
    static std::string FormatStringThread(std::string_view format, const A&... args) {
        const std::array<FWArg, sizeof...(A)> list{FWArg(args)...};
        return FormatWith(mFormatStringBudierThread, mFormatThreadLock, format, list);
    }
    static std::string GetSymbolString(int64_t value);

private:
    static std::string FormatWith(std::string& builder, std::mutex& lock, std::string_view format,
                                  std::span<const FWArg> args);

    static std::string mFormatStringBudier;
    static std::mutex mFormatLock;
    static std::string mFormatStringBudierThread;
    static std::mutex mFormatThreadLock;
};

}  // namespace quillon

/*
 * Builds log lines and sends each to one of two sinks, and formats frequent texts through reusable
 * buffers. Write is where the log calls meet: it picks the sink, and the exception helpers turn an
 * error into text before they reach it. FWStringBuilder keeps two buffers, each behind its own
 * mutex, and reports its format errors through the same log, which is why it must release the
 * mutex first.
 */
#include "app/FWDebugUtil.h"

#include <cxxabi.h>
#include <openssl/evp.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "app/TcpClient.h"
#include "engine/Debug.h"

namespace quillon {

std::string_view LogTypeName(LOG_TYPE type) {
    switch (type) {
        case LOG_TYPE::None: return "None";
        case LOG_TYPE::Note: return "Note";
        case LOG_TYPE::Warning: return "Warning";
        case LOG_TYPE::Error: return "Error";
        case LOG_TYPE::Verbose: return "Verbose";
        case LOG_TYPE::VerboseWarning: return "VerboseWarning";
        case LOG_TYPE::VerboseError: return "VerboseError";
    }
    return "None";
}

std::string FWDebugUtil::FormatLine(std::string_view msg, std::span<const FWArg> args) {
    // Without arguments the text is not parsed, so single braces in it are kept and "{{" is not
    // reduced to "{".
    if (args.empty()) return std::string(msg);
    try {
        return FWFormat::Format(msg, args);
    } catch (const FormatError&) {
        // A malformed line is still worth seeing: keep it as written.
        return std::string(msg);
    }
}

std::string FWDebugUtil::Redact(std::string_view text) {
    static constexpr char kDigits[] = "0123456789abcdef";
    unsigned char digest[EVP_MAX_MD_SIZE] = {};
    unsigned int size = 0;
    std::string out = "#";
    // On failure a fixed mark is returned, so the private text itself never reaches the log.
    if (EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha256(), nullptr) != 1 || size < 4) {
        return out + "????????";
    }
    for (int i = 0; i < 4; ++i) {
        // High half first, then the low half: byte 0xA7 adds "a7", and four bytes make the 8
        // digits.
        out += kDigits[digest[i] >> 4];
        out += kDigits[digest[i] & 0x0F];
    }
    return out;
}

void FWDebugUtil::Write(LOG_TYPE level, std::string_view msg, std::span<const FWArg> args) {
    if (EnableLog) {
        const std::string line = FormatLine(msg, args);
        switch (level) {
            case LOG_TYPE::Warning: engine::Debug::LogWarning(line); break;
            case LOG_TYPE::Error: engine::Debug::LogError(line); break;
            // VerboseWarning and VerboseError land here too, as plain log lines.
            default: engine::Debug::Log(line); break;
        }
        return;
    }
    // Message and arguments are passed on unformatted, so the link can skip the formatting when it
    // drops the line.
    GM_TOOL::TcpClient::fprintf(level, msg, args);
}

std::string FWDebugUtil::ExceptionText(const std::exception& e) {
    // std::exception is polymorphic, so typeid on the reference names the thrown type and not the
    // base class.
    const char* mangled = typeid(e).name();
    int status = 0;
    // __cxa_demangle returns a malloc buffer, so it is released with free. If it fails, the
    // mangled name is used.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    std::string text = status == 0 && demangled ? demangled.get() : mangled;
    text += ": ";
    text += e.what();
    return text;
}

std::string FWDebugUtil::ExceptionText(std::exception_ptr e) {
    if (!e) return "unknown exception";
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        return ExceptionText(ex);
    } catch (...) {
        return "unknown exception";
    }
}

void FWDebugUtil::Exception(const std::exception& e, std::string_view title) {
    const std::string text = ExceptionText(e);
    if (title.empty()) {
        // Passed as a message without arguments, so braces inside the exception text are not taken
        // for placeholders.
        Write(LOG_TYPE::Error, text, {});
    } else {
        LogError("{0}\n{1}", title, text);
    }
}

void FWDebugUtil::Exception(std::exception_ptr e, std::string_view title) {
    const std::string text = ExceptionText(e);
    if (title.empty()) {
        Write(LOG_TYPE::Error, text, {});
    } else {
        LogError("{0}\n{1}", title, text);
    }
}

std::string FWStringBuilder::mFormatStringBudier;
std::mutex FWStringBuilder::mFormatLock;
std::string FWStringBuilder::mFormatStringBudierThread;
std::mutex FWStringBuilder::mFormatThreadLock;

std::string FWStringBuilder::FormatWith(std::string& builder, std::mutex& lock, std::string_view format,
                                        std::span<const FWArg> args) {
    std::string result;
    bool failed = false;
    // Carries a copy of the error out of the handler and past the lock; the empty text is replaced
    // before it is read.
    FormatError error("");
    {
        std::lock_guard<std::mutex> guard(lock);
        if (builder.capacity() < kInitialCapacity) builder.reserve(kInitialCapacity);
        builder.clear();
        try {
            // The limit counts UTF-16 units and not bytes, so an accepted text can take up to 6144
            // bytes, at three bytes a unit.
            FWFormat::Append(builder, format, args, kMaxCapacity);
            result = builder;
        } catch (const FormatError& e) {
            failed = true;
            error = e;
        }
        // Drops the text, including a partial one left by a throw, but keeps the memory for the
        // next call.
        builder.clear();
        // Keep the builder at its bounded size after an overlong text.
        if (builder.capacity() > 4 * kMaxCapacity) std::string().swap(builder);
    }
    // Logged outside the lock: the log may format through these builders itself.
    if (failed) {
        FWDebugUtil::Exception(error);
        // The caller gets the unfilled format string back and no exception, so a bad format shows
        // up only in the log and on the screen text.
        return std::string(format);
    }
    return result;
}

std::string FWStringBuilder::GetSymbolString(int64_t value) {
    if (value > 0) return "+";
    if (value < 0) return "-";
    return "";
}

}  // namespace quillon

/*
 * Reads, checks and writes JSON text around nlohmann's parser. File reading turns every standard
 * exception into a log line and an empty result, while parsing from memory lets the exception
 * reach the caller. The pretty printer works on characters alone and never parses, so it relies on
 * its input being well-formed compact JSON.
 */
#include "data/JsonHelper.h"

#include <exception>

#include "data/Utf8Scan.h"
#include "engine/FileUtil.h"

namespace quillon {

std::optional<OrderedJson> JsonHelper::Reader(const std::string& strFullName) {
    try {
        std::optional<std::string> text = engine::FileUtil::ReadAll(strFullName);
        // Thrown so that an unreadable file ends in the same log and empty result as a parse
        // error.
        if (!text) throw std::runtime_error("cannot read " + strFullName);
        return Parse(*text);
    } catch (const std::exception& e) {
        FWDebugUtil::LogError("JsonHelper.Reader, err: {0}", e.what());
        return std::nullopt;
    }
}

std::string JsonHelper::FormatJson(std::string_view str) {
    std::string out;
    out.reserve(str.size() * 2);
    int level = 0;
    bool inString = false;
    // Indents by the level at the time of the call, so brackets change `level` first. An empty
    // "{}" therefore becomes "{", a line of four spaces, and "}" on a line of its own.
    auto lineBreak = [&] {
        out += '\n';
        for (int i = 0; i < level; ++i) out += INDENT_STRING;
    };
    for (size_t i = 0; i < str.size(); ++i) {
        const char ch = str[i];
        switch (ch) {
            case '{':
            case '[':
                out += ch;
                if (!inString) {
                    ++level;
                    lineBreak();
                }
                break;
            case '}':
            case ']':
                if (!inString) {
                    --level;
                    lineBreak();
                }
                out += ch;
                break;
            case '"': {
                out += ch;
                size_t backslashes = 0;
                // A quote after an odd run of backslashes is escaped and leaves the string state
                // alone; after an even run it is a real delimiter. One backslash keeps the string
                // open, two are an escaped backslash and the quote closes it.
                for (size_t j = i; j > 0 && str[j - 1] == '\\'; --j) ++backslashes;
                if (backslashes % 2 == 0) inString = !inString;
                break;
            }
            case ',':
                out += ch;
                if (!inString) lineBreak();
                break;
            case ':':
                out += ch;
                if (!inString) out += ' ';
                break;
            default:
                out += ch;
                break;
        }
    }
    return out;
}

std::string JsonHelper::Write(const OrderedJson& value, bool prettyPrint) {
    // An indent of -1 selects the compact form without line breaks.
    return value.dump(prettyPrint ? static_cast<int>(INDENT_STRING.size()) : -1, ' ', false,
                      OrderedJson::error_handler_t::replace);
}

size_t JsonHelper::MalformedUtf8Bytes(const OrderedJson& value) {
    if (value.is_string()) return Utf8Scan::MalformedBytes(value.get_ref<const std::string&>());
    size_t bad = 0;
    if (value.is_object()) {
        // The loop over elements below sees only an object's values, so its member names are
        // counted here.
        for (auto it = value.begin(); it != value.end(); ++it) bad += Utf8Scan::MalformedBytes(it.key());
    }
    if (value.is_structured()) {
        for (const OrderedJson& element : value) bad += MalformedUtf8Bytes(element);
    }
    return bad;
}

OrderedJson JsonHelper::Parse(std::string_view text) { return OrderedJson::parse(text.begin(), text.end()); }

void JsonHelper::TypeError(const OrderedJson& value, std::string_view expected) {
    throw OrderedJson::type_error::create(
        302, "type must be " + std::string(expected) + ", but is " + value.type_name(), &value);
}

}  // namespace quillon

/*
 * Provides script string functions that split, test, join, replace, format and convert text.
 * `Register` binds them into the `string` module; from then on arguments come from the Lua stack
 * and the return value is the number of results left there. Two views of text run side by side:
 * the byte functions work on raw Lua string bytes through `Bytes` and `PushBytes`, while
 * `replace`, `Substring`, `Trim` and `Length` decode UTF-8 to UTF-16 first, so their positions and
 * sizes count UTF-16 units. `buffer_concat` and `CSFormat` reuse storage that outlives a call,
 * falling back to a local vector for large input.
 */
#include "script/runtime/LuaToCString.h"

#include <cmath>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "app/FWFormat.h"
#include "app/UTF8.h"
#include "script/runtime/LuaRgsHelper.h"
#include "script/runtime/TypeOf.h"

namespace quillon {
namespace {

using Zuzud::UTF8;

// The length is passed explicitly, so embedded zero bytes survive; Lua makes its own copy, so
// `bytes` may point into a temporary.
void PushBytes(lua_State* L, std::string_view bytes) { lua_pushlstring(L, bytes.data(), bytes.size()); }

// The bridge's text read: a string or a number gives its text, a boolean its text form;
// any other value is a script type error.
std::string_view StringRead(lua_State* L, int idx) {
    switch (lua_type(L, idx)) {
        case LUA_TSTRING:
        case LUA_TNUMBER:
            return LuaToCString::Bytes(L, idx);
        case LUA_TBOOLEAN:
            return lua_toboolean(L, idx) ? "True" : "False";
        default:
            // Raises the script error and does not come back; the return below only satisfies the
            // compiler.
            luaL_typerror(L, idx, "string");
            return {};
    }
}

// Texts of the platform are UTF-16: positions and lengths count its units.
std::u16string Text16(std::string_view utf8) {
    return UTF8::Utf8ToString({reinterpret_cast<const uint8_t*>(utf8.data()), utf8.size()});
}

void PushText16(lua_State* L, std::u16string_view text) { PushBytes(L, UTF8::Utf16ToUtf8(text)); }

// The text argument of the lenient string converter: text, a number's text, or nothing.
std::u16string ArgText16(int idx) { return Text16(LuaRgsHelper::Get<std::string>(idx)); }

// Returns the borrowed argument array to its empty state, however the call ends.
class ArgArrayScope {
public:
    explicit ArgArrayScope(std::vector<FWArg>& args) : mArgs(args) {}
    // Elements are cleared but the vector keeps its size, so a borrowed array is sized once and
    // later calls find it ready.
    ~ArgArrayScope() {
        for (FWArg& a : mArgs) a = FWArg();
    }
    ArgArrayScope(const ArgArrayScope&) = delete;
    ArgArrayScope& operator=(const ArgArrayScope&) = delete;

private:
    std::vector<FWArg>& mArgs;
};

void ReadArgs(lua_State* L, std::span<FWArg> args) {
    // Stack index 1 holds the format, so `args[0]` is read from index 2.
    for (size_t i = 0; i < args.size(); ++i) args[i] = FWArg(StringRead(L, static_cast<int>(i) + 2));
}

}  // namespace

// The view points into memory owned by Lua and holds only while the string stays reachable, for
// example on the stack. A number is turned into a string in its stack slot; values that are
// neither text nor number give an empty view instead of an error.
std::string_view LuaToCString::Bytes(lua_State* L, int idx) {
    size_t len = 0;
    const char* p = lua_tolstring(L, idx, &len);
    return p ? std::string_view(p, len) : std::string_view();
}

const engine::Type& LuaToCString::ByteArray::StaticType() {
    // One instance for the whole run: the host's push rules are keyed by the address of a type, so
    // a second copy would count as another type.
    static const engine::Type type("System", "Byte[]", &ArrayType());
    return type;
}

void LuaToCString::Register(lua_State* state) {
    LuaRgsHelper::RgsModule lib = LuaRgsHelper::RgsM("string");
    LuaRgsHelper::FunctionX("splitn", splitn);
    LuaRgsHelper::FunctionX("filename", filename);
    LuaRgsHelper::FunctionX("head_of", head_of);
    LuaRgsHelper::FunctionX("tail_of", tail_of);
    LuaRgsHelper::FunctionX("bit", bit);
    LuaRgsHelper::FunctionX("pack", pack);
    LuaRgsHelper::FunctionX("unpack", unpack);
    LuaRgsHelper::FunctionX("merge", merge);
    LuaRgsHelper::FunctionX("buffer_concat", buffer_concat);
    LuaRgsHelper::FunctionX("replace", replace);
    LuaRgsHelper::FunctionX("CSFormat", CSFormat);
    LuaRgsHelper::FunctionX("Substring", Substring);
    LuaRgsHelper::FunctionX("Trim", Trim);
    LuaRgsHelper::FunctionX("Length", Length);
    LuaRgsHelper::FunctionX("ToByteArray", ToByteArray);
    LuaRgsHelper::FunctionX("ByteArrayToString", ByteArrayToString);
    LuaRgsHelper::FunctionX("ByteArrayToTable", ByteArrayToTable);
    // `buffer_append` keeps the `tostring` of registration time as its upvalue 2, so a
    // script that replaces the global later does not change what it stores.
    const int top = lua_gettop(state);
    // The key goes first and the global after it is taken into the closure, which leaves [table,
    // key, closure] for the raw set. `tostring` must already be a global here; otherwise the
    // captured value is nil and appending a boolean fails.
    lua_pushliteral(state, "buffer_append");
    lua_getglobal(state, "tostring");
    LuaRgsHelper::SafeCall::Push("buffer_append", buffer_append, 1);
    lua_rawset(state, -3);
    lua_settop(state, top);
}

// Splits at any byte found in the separators, into at most `n` results with the last one holding
// the unsplit rest: "a,b,c" with "," and 2 gives "a" and "b,c". Neighbouring separators yield
// empty pieces, so "a,,b" gives "a", "" and "b". Empty text returns no value at all, and empty
// separators return the text whole.
int LuaToCString::splitn(lua_State* L) {
    const std::string_view s = Bytes(L, 1);
    if (s.empty()) return 0;
    const std::string_view separators = Bytes(L, 2);
    if (separators.empty()) {
        lua_pushvalue(L, 1);
        return 1;
    }
    double requested = lua_tonumber(L, 3);
    if (std::isnan(requested)) requested = 0;
    requested = std::trunc(requested);
    if (requested > cMaxSplitCount) {
        lua_pushliteral(L, "bad splitn count, must less than 10");
        return lua_error(L);
    }
    // A missing, NaN, negative or below-one count means the maximum; 2.9 was already cut to 2.
    const int n = requested <= 0 ? cMaxSplitCount : static_cast<int>(requested);
    if (n == 1) {
        lua_pushvalue(L, 1);
        return 1;
    }
    luaL_checkstack(L, n, "splitn");
    bool isSeparator[256] = {};
    for (char c : separators) isSeparator[static_cast<uint8_t>(c)] = true;

    size_t start = 0;
    // Starts at 1 to account for the final piece, which is pushed after the loop or when the limit
    // is reached.
    int count = 1;
    for (size_t i = 0; i < s.size(); ++i) {
        if (!isSeparator[static_cast<uint8_t>(s[i])]) continue;
        PushBytes(L, s.substr(start, i - start));
        ++count;
        if (count == n) {
            PushBytes(L, s.substr(i + 1));
            return count;
        }
        start = i + 1;
    }
    PushBytes(L, s.substr(start));
    return count;
}

int LuaToCString::filename(lua_State* L) {
    const std::string_view path = Bytes(L, 1);
    if (path.empty()) {
        lua_pushnil(L);
        return 1;
    }
    const size_t slash = path.find_last_of("/\\");
    if (slash == std::string_view::npos) {
        lua_pushvalue(L, 1);
        return 1;
    }
    // A path ending in a slash gives an empty string, whereas an empty path gave nil above.
    PushBytes(L, path.substr(slash + 1));
    return 1;
}

// Compares bytes, case included; an empty or missing prefix gives true.
int LuaToCString::head_of(lua_State* L) {
    const std::string_view s = Bytes(L, 1);
    const std::string_view prefix = Bytes(L, 2);
    lua_pushboolean(L, s.starts_with(prefix));
    return 1;
}

int LuaToCString::tail_of(lua_State* L) {
    const std::string_view s = Bytes(L, 1);
    const std::string_view suffix = Bytes(L, 2);
    lua_pushboolean(L, s.ends_with(suffix));
    return 1;
}

int LuaToCString::bit(lua_State* L) {
    const std::string_view s = Bytes(L, 1);
    const double index = std::trunc(lua_tonumber(L, 2));
    // A comparison with NaN is false, so it reads as no bit.
    if (s.empty() || !(index >= 0 && index < 8.0 * static_cast<double>(s.size()))) {
        lua_pushboolean(L, 0);
        return 1;
    }
    const auto i = static_cast<size_t>(index);
    // Bits count from the lowest of each byte: "A" is 0x41, so indices 0 and 6 are true, and index
    // 8 is the lowest bit of the second byte.
    lua_pushboolean(L, (static_cast<uint8_t>(s[i / 8]) >> (i % 8)) & 1);
    return 1;
}

int LuaToCString::buffer_append(lua_State* L) {
    if (!lua_istable(L, 1)) {
        lua_pushliteral(L, "bad table");
        return lua_error(L);
    }
    // Taken before anything is pushed, so the loop covers just the caller's arguments; each
    // `lua_rawseti` pops its value and keeps the indices steady.
    const int top = lua_gettop(L);
    int k = static_cast<int>(lua_objlen(L, 1));
    for (int i = 2; i <= top; ++i) {
        ++k;
        const int type = lua_type(L, i);
        // Strings and numbers are stored unchanged; other values go through the captured
        // `tostring`. Appending "x", 5 and true to a table of two entries fills slots 3 to 5 with
        // "x", 5 and "true".
        if (type == LUA_TSTRING || type == LUA_TNUMBER) {
            lua_pushvalue(L, i);
        } else {
            lua_pushvalue(L, lua_upvalueindex(2));
            lua_pushvalue(L, i);
            lua_call(L, 1, 1);
        }
        lua_rawseti(L, 1, k);
    }
    return 0;
}

int LuaToCString::buffer_concat(lua_State* L) {
    // A length on anything but a table would index a value that has no entries.
    if (!lua_istable(L, 1)) {
        lua_pushliteral(L, "bad table");
        return lua_error(L);
    }
    const int n = static_cast<int>(lua_objlen(L, 1));
    // The first pass only measures, so the target is chosen once. Entries that are neither text
    // nor number count as empty: {"a", 1, true} joins to "a1".
    size_t total = 0;
    for (int i = 1; i <= n; ++i) {
        // Works on a pushed copy, so reading a number as text does not change the entry in the
        // table.
        lua_rawgeti(L, 1, i);
        total += Bytes(L, -1).size();
        lua_pop(L, 1);
    }
    std::vector<uint8_t> large;
    uint8_t* out = buffer.data();
    if (total > static_cast<size_t>(gBufferCount)) {
        large.resize(total);
        out = large.data();
    }
    size_t at = 0;
    for (int i = 1; i <= n; ++i) {
        lua_rawgeti(L, 1, i);
        const std::string_view part = Bytes(L, -1);
        // A part can only be as long as measured: numbers read as the same text twice.
        const size_t c = std::min(part.size(), total - at);
        if (c > 0) std::memcpy(out + at, part.data(), c);
        at += c;
        lua_pop(L, 1);
    }
    lua_pushlstring(L, reinterpret_cast<const char*>(out), at);
    return 1;
}

int LuaToCString::replace(lua_State* L) {
    const std::u16string s = Text16(StringRead(L, 1));
    const std::u16string oldValue = Text16(StringRead(L, 2));
    const std::u16string newValue = Text16(StringRead(L, 3));
    // An empty search text would match at `from` without moving on, and the loop would never end.
    if (oldValue.empty()) throw std::invalid_argument("String cannot be of zero length. (Parameter 'oldValue')");
    std::u16string out;
    out.reserve(s.size());
    size_t from = 0;
    for (size_t at = s.find(oldValue); at != std::u16string::npos; at = s.find(oldValue, from)) {
        out.append(s, from, at - from);
        out += newValue;
        // The search resumes behind the match, so inserted text is not searched again: "aaa" with
        // "aa" replaced by "b" gives "ba".
        from = at + oldValue.size();
    }
    out.append(s, from);
    PushText16(L, out);
    return 1;
}

int LuaToCString::CSFormat(lua_State* L) {
    const int top = lua_gettop(L);
    // A format without arguments is returned untouched, so its braces are not interpreted.
    if (top <= 1) {
        lua_pushvalue(L, 1);
        return 1;
    }
    const std::string_view format = StringRead(L, 1);
    const int count = top - 1;
    std::string out;
    if (count <= 3) {
        std::array<FWArg, 3> args;
        const std::span<FWArg> used(args.data(), static_cast<size_t>(count));
        ReadArgs(L, used);
        FWFormat::Append(out, format, used);
    } else if (count <= cValidObjectCount) {
        // Each argument count in this range has its own array, so the size set on first use fits
        // every later call.
        std::vector<FWArg>& args = gStaticObject[static_cast<size_t>(count - cStaticObjectFirst)];
        if (args.empty()) args.resize(static_cast<size_t>(count));
        // Must stand before `ReadArgs`, which can fail on an argument that is not text, number or
        // boolean.
        ArgArrayScope scope(args);
        ReadArgs(L, args);
        FWFormat::Append(out, format, args);
    } else {
        std::vector<FWArg> args(static_cast<size_t>(count));
        ReadArgs(L, args);
        FWFormat::Append(out, format, args);
    }
    PushBytes(L, out);
    return 1;
}

int LuaToCString::Substring(lua_State* L) {
    const std::u16string s = ArgText16(1);
    const int32_t start = LuaRgsHelper::Get<int32_t>(2);
    const auto length = static_cast<int64_t>(s.size());
    if (start < 0) throw std::out_of_range("StartIndex cannot be less than zero. (Parameter 'startIndex')");
    if (start > length) {
        throw std::out_of_range("startIndex cannot be larger than length of string. (Parameter 'startIndex')");
    }
    int64_t count = length - start;
    // Goes by the number of arguments, so an explicit nil counts as a given length.
    if (lua_gettop(L) >= 3) {
        count = LuaRgsHelper::Get<int32_t>(3);
        if (count < 0) throw std::out_of_range("Length cannot be less than zero. (Parameter 'length')");
        // Subtracting in 64 bits avoids overflow. In "hello", start 1 and length 3 give "ell",
        // while start 3 and length 3 fail because 3 > 2. A start equal to the text's length is
        // allowed and gives an empty string.
        if (start > length - count) {
            throw std::out_of_range(
                "Index and length must refer to a location within the string. (Parameter 'length')");
        }
    }
    PushText16(L, std::u16string_view(s).substr(static_cast<size_t>(start), static_cast<size_t>(count)));
    return 1;
}

int LuaToCString::Trim(lua_State* L) {
    const std::u16string s = ArgText16(1);
    // The second argument is a set of characters, not a prefix: "xxabxyx" with "xy" gives "ab".
    // Anything but a string there, even a number, means the space alone, so tabs and line breaks
    // stay.
    const std::u16string characters = lua_type(L, 2) == LUA_TSTRING ? Text16(Bytes(L, 2)) : std::u16string(u" ");
    const size_t first = s.find_first_not_of(characters);
    // Reached for empty text and for text made only of trimmed characters.
    if (first == std::u16string::npos) {
        lua_pushliteral(L, "");
        return 1;
    }
    const size_t last = s.find_last_not_of(characters);
    PushText16(L, std::u16string_view(s).substr(first, last - first + 1));
    return 1;
}

// Differs from Lua's `#` outside ASCII: "é" counts 1 here and 2 bytes there, and a character
// beyond the basic plane counts 2.
int LuaToCString::Length(lua_State* L) {
    lua_pushinteger(L, static_cast<lua_Integer>(ArgText16(1).size()));
    return 1;
}

int LuaToCString::ToByteArray(lua_State* L) {
    auto array = std::make_shared<ByteArray>();
    // The array receives the UTF-8 bytes, so "é" becomes two elements.
    const std::string bytes = UTF8::Utf16ToUtf8(ArgText16(1));
    array->bytes.assign(bytes.begin(), bytes.end());
    return LuaRgsHelper::Put<ByteArrayPtr>(array);
}

int LuaToCString::ByteArrayToString(lua_State* L) {
    const ByteArrayPtr array = LuaRgsHelper::Get<ByteArrayPtr>(1);
    if (!array) return LuaRgsHelper::PutNil();
    const std::u16string text = UTF8::Utf8ToString(array->bytes);
    PushText16(L, text);
    return 1;
}

int LuaToCString::ByteArrayToTable(lua_State* L) {
    const ByteArrayPtr array = LuaRgsHelper::Get<ByteArrayPtr>(1);
    // A null array returns no value, unlike `ByteArrayToString`, which returns nil.
    if (!array) return 0;
    const int n = static_cast<int>(array->bytes.size());
    lua_createtable(L, n, 0);
    for (int i = 0; i < n; ++i) {
        lua_pushinteger(L, array->bytes[static_cast<size_t>(i)]);
        // Shifts from 0-based bytes to 1-based table slots: the bytes of "AB" become {65, 66}.
        lua_rawseti(L, -2, i + 1);
    }
    return 1;
}

}  // namespace quillon

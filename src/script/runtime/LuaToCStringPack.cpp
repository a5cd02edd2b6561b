// `merge`, `pack` and `unpack` of the scripts' `string` table, and the merge pages.
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

#include "app/NativeMemory.h"
#include "script/runtime/LuaRgsHelper.h"
#include "script/runtime/LuaToCString.h"

namespace quillon {
namespace {

using Zuzud::NativeMemory;
using Zuzud::NativeMemoryType;
using MergeArg = LuaToCString::MergeArg;
using StringMergeHelper = LuaToCString::StringMergeHelper;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Decimal digits with saturation: a count past any buffer stays past it.
size_t AddDigit(size_t v, char c) {
    // Below the limit, v * 10 + 9 still fits in size_t; from the limit on, the result stays fixed
    // there. Long digit runs therefore cannot wrap round to a small, valid-looking index or width.
    constexpr size_t kLimit = std::numeric_limits<size_t>::max() / 16;
    return v >= kLimit ? kLimit : v * 10 + static_cast<size_t>(c - '0');
}

// Leaves merge by a C++ exception, so MergeScope still runs and frees the extra pages. The offset
// is a byte position in the format, counted from 1.
[[noreturn]] void MergeError(size_t offset, std::string_view reason) {
    throw std::runtime_error("string.merge error " + std::to_string(offset) + " : " + std::string(reason));
}

// Frees the extra pages on every way out of `merge`.
class MergeScope {
public:
    explicit MergeScope(StringMergeHelper& tool) : mTool(tool) {}
    ~MergeScope() { mTool.Dispose(); }
    MergeScope(const MergeScope&) = delete;
    MergeScope& operator=(const MergeScope&) = delete;

private:
    StringMergeHelper& mTool;
};

// A native block freed when the scope ends.
class NativeBlock {
public:
    // The cast to int holds because Build asks for at most cMaxSize + 4 = 0x7FFF0004 bytes, which
    // is below the largest int.
    explicit NativeBlock(size_t c)
        : p(static_cast<uint8_t*>(NativeMemory::Alloc(static_cast<int>(c), NativeMemoryType::StringMerge))) {}
    ~NativeBlock() { NativeMemory::Free(p); }
    NativeBlock(const NativeBlock&) = delete;
    NativeBlock& operator=(const NativeBlock&) = delete;
    uint8_t* p;
};

// Numbers truncated toward zero; out of the 64-bit range they saturate, NaN reads as 0.
int64_t ToInt64(double d) {
    // These tests must come before the cast: converting NaN or an out-of-range double to an
    // integer is undefined behaviour.
    if (std::isnan(d)) return 0;
    // As a double this literal rounds up to 2^63, the first value that no longer fits, so >= is
    // the exact boundary.
    if (d >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
    if (d <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(d);
}

// Stores the low n bytes of v, lowest first, whatever the byte order of the host, and drops higher
// bits. With n = 2, 0x0102 becomes 02 01.
void PutLE(uint8_t* p, uint64_t v, int n) {
    for (int i = 0; i < n; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Reads n bytes, lowest first, and fills the upper bits with zeros, so signed codes must narrow
// the result themselves. The cast before the shift matters: an int cannot be shifted by 32 or
// more.
uint64_t GetLE(const uint8_t* p, int n) {
    uint64_t v = 0;
    for (int i = 0; i < n; ++i) v |= static_cast<uint64_t>(p[i]) << (8 * i);
    return v;
}

// Byte width of a fixed-size number code; 0 for any other byte.
int NumberWidth(char code) {
    // The codes f and d have widths here for unpack; pack turns them away after asking for the
    // width.
    switch (code) {
        case 'B':
        case 'b':
            return 1;
        case 'H':
        case 'h':
            return 2;
        case 'I':
        case 'i':
        case 'f':
            return 4;
        case 'L':
        case 'l':
        case 'd':
            return 8;
        default:
            return 0;
    }
}

// N of a `c` code: the digits after position `i`, which moves past them.
size_t CountAfter(std::string_view format, size_t& i) {
    // Leaves i on the last digit, not behind it, because the caller's loop steps once more. In
    // "c12z" with i = 0 it returns 12 and leaves i at 2, so the next code read is z. Without
    // digits the count is 0.
    size_t n = 0;
    while (i + 1 < format.size() && IsDigit(format[i + 1])) n = AddDigit(n, format[++i]);
    return n;
}

// The code is pushed with length 1, not as a C string, so a zero byte also ends up in the message.
[[noreturn]] void BadFormatChar(lua_State* L, char code) {
    lua_pushliteral(L, "bad format char : ");
    lua_pushlstring(L, &code, 1);
    lua_concat(L, 2);
    lua_error(L);
    std::terminate();  // lua_error does not return
}

[[noreturn]] void Raise(lua_State* L, const char* message) {
    lua_pushstring(L, message);
    lua_error(L);
    std::terminate();  // lua_error does not return
}

}  // namespace

// ---- StringMergeHelper ----

LuaToCString::StringMergeHelper& LuaToCString::mergeTool() {
    static StringMergeHelper tool;
    return tool;
}

LuaToCString::StringMergeHelper::StringMergeHelper() {
    // Clearing the list keeps this capacity, so results up to 4000 + 10 * 4000 = 44000 bytes never
    // make the vector grow.
    pages.reserve(cPagesCapacity);
    cache = static_cast<uint8_t*>(NativeMemory::Alloc(pageSize + growSize, NativeMemoryType::StringMerge));
    // The scratch area starts exactly where the first page's end stands, so text written to the
    // page stops short of it.
    cache_p = cache + pageSize;
    Reset();
}

LuaToCString::StringMergeHelper::~StringMergeHelper() {
    Dispose();
    NativeMemory::Free(cache);
}

// Must run before the first Append of a call: after Dispose, pos and end can still point into a
// freed page. It does not empty the page list; that is left to Dispose.
void LuaToCString::StringMergeHelper::Reset() {
    pos = cache;
    end = cache + pageSize;
    size = 0;
}

// Compares with the room left instead of adding: size never exceeds cMaxSize, so the subtraction
// cannot wrap, while size + c could for a saturated width. Callers check before writing, so a
// refused append leaves the pages unchanged.
void LuaToCString::StringMergeHelper::Reserve(size_t c) const {
    if (c > cMaxSize - size) throw std::length_error("string.merge result too long");
}

void LuaToCString::StringMergeHelper::NextPage() {
    auto* page = static_cast<uint8_t*>(NativeMemory::Alloc(pageSize, NativeMemoryType::StringMerge));
    // Until the list holds the page nobody else owns it, so a failing push_back must free it here.
    try {
        pages.push_back(page);
    } catch (...) {
        NativeMemory::Free(page);
        throw;
    }
    pos = page;
    end = page + pageSize;
}

void LuaToCString::StringMergeHelper::Append(const uint8_t* p, size_t c) {
    Reserve(c);
    while (c > 0) {
        // A new page is taken when a byte is waiting for it, not when the old one fills up. A
        // result of exactly 4000 bytes thus leaves the page list empty, and no listed page is
        // empty.
        if (pos == end) NextPage();
        // A piece may cross pages: with 3990 bytes used, 25 more are split into 10 here and 15 on
        // the next page.
        const size_t n = std::min(c, static_cast<size_t>(end - pos));
        std::memcpy(pos, p, n);
        pos += n;
        p += n;
        c -= n;
        size += n;
    }
}

void LuaToCString::StringMergeHelper::Append(uint8_t ch) { Append(&ch, 1); }

void LuaToCString::StringMergeHelper::AppendFill(uint8_t ch, size_t c) {
    Reserve(c);
    while (c > 0) {
        if (pos == end) NextPage();
        const size_t n = std::min(c, static_cast<size_t>(end - pos));
        std::memset(pos, ch, n);
        pos += n;
        c -= n;
        size += n;
    }
}

void LuaToCString::StringMergeHelper::AppendArg(lua_State* L, int stackPos, MergeArg argType, size_t argSize) {
    // Text takes no padding, so argSize is ignored. The bytes are copied at once, while the value
    // is still on the stack.
    if (argType == MergeArg::S) {
        const std::string_view text = LuaToCString::Bytes(L, stackPos);
        Append(reinterpret_cast<const uint8_t*>(text.data()), text.size());
        return;
    }
    // Digits go backwards into the scratch area; 32 bytes hold any 32-bit number.
    uint8_t* const scratchEnd = cache_p + growSize;
    uint8_t* d = scratchEnd;
    bool negative = false;
    if (argType == MergeArg::D) {
        const int32_t v = LuaRgsHelper::Get<int32_t>(stackPos);
        negative = v < 0;
        // Negating in unsigned arithmetic also covers the smallest int32: -2147483648 gives
        // 2147483648, where negating v itself would overflow.
        uint32_t u = negative ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
        // The body runs before the test so that zero still yields one digit.
        do {
            *--d = static_cast<uint8_t>('0' + u % 10);
            u /= 10;
        } while (u != 0);
    } else {
        const char* digits = argType == MergeArg::X ? "0123456789ABCDEF" : "0123456789abcdef";
        uint32_t u = LuaRgsHelper::Get<uint32_t>(stackPos);
        do {
            *--d = static_cast<uint8_t>(digits[u & 15]);
            u >>= 4;
        } while (u != 0);
    }
    // The sign is not counted in the minimum width and goes before the zeros: -7 with D3 becomes
    // -007. Padding never enters the 32-byte scratch area, so a large width cannot overrun it.
    const auto count = static_cast<size_t>(scratchEnd - d);
    if (negative) Append('-');
    if (argSize > count) AppendFill('0', argSize - count);
    Append(d, count);
}

void LuaToCString::StringMergeHelper::Build(lua_State* L) {
    // Without extra pages the result already lies in one piece and needs no native block.
    if (pages.empty()) {
        lua_pushlstring(L, reinterpret_cast<const char*>(cache), size);
        return;
    }
    NativeBlock block(size + 4);
    // An extra page exists only once the first is full, so the whole first page is copied.
    std::memcpy(block.p, cache, pageSize);
    size_t at = pageSize;
    for (uint8_t* page : pages) {
        // Just the last page can be partly filled: 9000 bytes are copied as 4000, 4000 and 1000.
        const size_t n = std::min(size - at, static_cast<size_t>(pageSize));
        std::memcpy(block.p + at, page, n);
        at += n;
    }
    lua_pushlstring(L, reinterpret_cast<const char*>(block.p), size);
}

void LuaToCString::StringMergeHelper::Dispose() {
    for (uint8_t* page : pages) NativeMemory::Free(page);
    pages.clear();
}

// ---- merge ----

int LuaToCString::merge(lua_State* L) {
    const int top = lua_gettop(L);
    if (top == 0) return 0;
    const std::string_view format = Bytes(L, 1);
    const size_t firstBrace = format.find_first_of("{}");
    // Nothing to replace: the first argument itself is returned and the shared pages stay
    // untouched. A nil or a table reads as no bytes and so takes this way too.
    if (firstBrace == std::string_view::npos) {
        lua_pushvalue(L, 1);
        return 1;
    }
    // A single table after the format supplies the arguments from its array part: {0} reads
    // element 1, {1} element 2. With further arguments the table counts as an ordinary one.
    const bool tableMode = top == 2 && lua_istable(L, 2);
    StringMergeHelper& tool = mergeTool();
    MergeScope scope(tool);
    tool.Reset();
    const auto* f = reinterpret_cast<const uint8_t*>(format.data());
    tool.Append(f, firstBrace);

    const size_t len = format.size();
    size_t i = firstBrace;
    while (i < len) {
        const char c = format[i];
        if (c == '}') {
            // Doubled braces stand for one: "{{}}" gives "{}". A lone closing brace is an error.
            if (i + 1 < len && format[i + 1] == '}') {
                tool.Append('}');
                i += 2;
                continue;
            }
            MergeError(i + 1, "bad escape }");
        }
        if (c != '{') {
            // Plain text is copied in one run up to the next brace; npos is larger than len, so
            // min ends the last run at the end of the format.
            const size_t next = std::min(format.find_first_of("{}", i), len);
            tool.Append(f + i, next - i);
            i = next;
            continue;
        }
        if (i + 1 < len && format[i + 1] == '{') {
            tool.Append('{');
            i += 2;
            continue;
        }
        const size_t at = i + 1;  // errors of a placeholder name the byte after its '{'
        size_t j = at;
        if (j >= len) MergeError(at, "not match }");
        // An index is required; empty braces are not numbered automatically.
        if (format[j] == '}' || format[j] == ':') MergeError(at, "bad arg index");
        size_t index = 0;
        while (j < len && format[j] != '}' && format[j] != ':') {
            if (!IsDigit(format[j])) MergeError(at, "bad digit char");
            index = AddDigit(index, format[j++]);
        }
        if (j >= len) MergeError(at, "not match }");
        MergeArg kind = MergeArg::S;
        size_t width = 0;
        if (format[j] == ':') {
            if (++j >= len) MergeError(at, "not match }");
            switch (format[j]) {
                case 'D':
                case 'd':
                    kind = MergeArg::D;
                    break;
                case 'X':
                    kind = MergeArg::X;
                    break;
                case 'x':
                    kind = MergeArg::x;
                    break;
                default:
                    MergeError(at, "bad arg format");
            }
            ++j;
            // Digits after the kind are optional and give the minimum digit count: 255 gives FF
            // with {0:X} and 00FF with {0:X4}.
            while (j < len && format[j] != '}') {
                if (!IsDigit(format[j])) MergeError(at, "bad digit char of size");
                width = AddDigit(width, format[j++]);
            }
            if (j >= len) MergeError(at, "not match }");
        }
        if (tableMode) {
            // Clamped before the + 1 so that a huge index cannot overflow int.
            const int key = index >= static_cast<size_t>(std::numeric_limits<int>::max())
                                ? std::numeric_limits<int>::max()
                                : static_cast<int>(index) + 1;
            // Works on a pushed copy, so turning a number into text for reading leaves the table's
            // element a number. The copy is popped only after its bytes are appended.
            lua_rawgeti(L, 2, key);
            tool.AppendArg(L, -1, kind, width);
            lua_pop(L, 1);
        } else if (index + 2 <= static_cast<size_t>(top)) {
            tool.AppendArg(L, static_cast<int>(index) + 2, kind, width);
        }
        i = j + 1;
    }
    tool.Build(L);
    return 1;
}

// ---- pack and unpack ----

int LuaToCString::pack(lua_State* L) {
    const int type = lua_type(L, 1);
    if (type != LUA_TSTRING && type != LUA_TNUMBER) return 0;
    const std::string_view format = Bytes(L, 1);
    uint8_t* const out = pack_buffer.data();
    size_t used = 0;
    int arg = 2;
    // One code takes one argument, so both counters advance together; the digits of a c code are
    // consumed inside. pack("Hc3z", 258, "ab", "x") writes 02 01, then ab and a zero, then x and a
    // zero: 7 bytes.
    for (size_t i = 0; i < format.size(); ++i, ++arg) {
        const char code = format[i];
        const int width = NumberWidth(code);
        if (width > 0) {
            if (code == 'f' || code == 'd') BadFormatChar(L, code);
            if (static_cast<size_t>(width) > static_cast<size_t>(cPackBufferSize) - used)
                Raise(L, "pack buffer overflow");
            // Eight-byte codes avoid the double, which holds whole numbers exactly only up to
            // 2^53. Narrower ones keep their low bytes: 300 under B is stored as 44, and -1 under
            // H as FF FF.
            const uint64_t v =
                width == 8 ? LuaRgsHelper::GetULong(arg) : static_cast<uint64_t>(ToInt64(lua_tonumber(L, arg)));
            PutLE(out + used, v, width);
            used += static_cast<size_t>(width);
        } else if (code == 'c') {
            const size_t n = CountAfter(format, i);
            if (n > static_cast<size_t>(cPackBufferSize) - used) Raise(L, "pack buffer overflow");
            const std::string_view text = Bytes(L, arg);
            // Longer text is cut to n bytes and shorter text is filled up with zeros. The fill is
            // needed because the buffer still holds bytes of earlier calls.
            const size_t c = std::min(n, text.size());
            if (c > 0) std::memcpy(out + used, text.data(), c);
            std::memset(out + used + c, 0, n - c);
            used += n;
        } else if (code == 'z') {
            const std::string_view text = Bytes(L, arg);
            // Equality is refused too, since the closing zero needs one byte more than the text.
            if (text.size() >= static_cast<size_t>(cPackBufferSize) - used) Raise(L, "pack buffer overflow");
            if (!text.empty()) std::memcpy(out + used, text.data(), text.size());
            out[used + text.size()] = 0;
            used += text.size() + 1;
        } else {
            BadFormatChar(L, code);
        }
    }
    lua_pushlstring(L, reinterpret_cast<const char*>(out), used);
    return 1;
}

int LuaToCString::unpack(lua_State* L) {
    const int formatType = lua_type(L, 1);
    const int dataType = lua_type(L, 2);
    if ((formatType != LUA_TSTRING && formatType != LUA_TNUMBER) ||
        (dataType != LUA_TSTRING && dataType != LUA_TNUMBER)) {
        return 0;
    }
    const std::string_view format = Bytes(L, 1);
    const std::string_view data = Bytes(L, 2);
    const auto* p = reinterpret_cast<const uint8_t*>(data.data());
    size_t at = 0;
    int count = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        // Lua guarantees a C function only a limited number of free slots, and each code leaves
        // one more result on the stack.
        luaL_checkstack(L, 1, "unpack");
        const char code = format[i];
        const int width = NumberWidth(code);
        if (width > 0) {
            // at never passes data.size(), so the room left cannot wrap; adding a large count to
            // at could.
            if (static_cast<size_t>(width) > data.size() - at) Raise(L, "unpack load overflow");
            const uint64_t v = GetLE(p + at, width);
            at += static_cast<size_t>(width);
            switch (code) {
                case 'B':
                case 'H':
                case 'I':
                    lua_pushnumber(L, static_cast<lua_Number>(v));
                    break;
                case 'b':
                    // Narrowing restores the sign: the byte FF arrives as 255 and becomes -1.
                    lua_pushinteger(L, static_cast<int8_t>(v));
                    break;
                case 'h':
                    lua_pushinteger(L, static_cast<int16_t>(v));
                    break;
                case 'i':
                    lua_pushinteger(L, static_cast<int32_t>(v));
                    break;
                case 'L':
                    LuaRgsHelper::PutULong(v);
                    break;
                case 'l':
                    LuaRgsHelper::Put<int64_t>(static_cast<int64_t>(v));
                    break;
                case 'f': {
                    float value;
                    const auto bits = static_cast<uint32_t>(v);
                    // Copies the bit pattern; a cast would convert the integer's value instead.
                    std::memcpy(&value, &bits, sizeof value);
                    lua_pushnumber(L, value);
                    break;
                }
                default: {  // 'd'
                    double value;
                    std::memcpy(&value, &v, sizeof value);
                    lua_pushnumber(L, value);
                    break;
                }
            }
        } else if (code == 'c') {
            const size_t n = CountAfter(format, i);
            // Exactly n bytes come back, including zeros that pack filled in: "ab" packed with c3
            // returns as three bytes.
            if (n > data.size() - at) Raise(L, "unpack push_string overflow");
            lua_pushlstring(L, data.data() + at, n);
            at += n;
        } else if (code == 'z') {
            const size_t zero = data.find('\0', at);
            if (zero == std::string_view::npos) Raise(L, "bad null ending string");
            lua_pushlstring(L, data.data() + at, zero - at);
            // The zero is skipped but not returned, so the next code starts right behind it.
            at = zero + 1;
        } else {
            BadFormatChar(L, code);
        }
        ++count;
    }
    // One result per code, in format order. Data left over after the last code is ignored.
    return count;
}

}  // namespace quillon

/*
 * Turns constant declarations into numbers in two passes. Parse first has Tokenize cut the whole
 * text into m_Tokens, then ParseTokens walks them with Peek and Next and stores each result in
 * m_kValues. Defines and enum entries share that one map, so either kind can refer to the other,
 * provided the name was stored before. Register then copies the map into a script table, so it has
 * to come after Parse.
 */
#include "script/runtime/LuaRgsXCode.h"

#include <stdexcept>
#include <utility>

#include "app/FWDebugUtil.h"
#include "script/runtime/LuaRgsTableX.h"
#include "script/runtime/LuaToAddonMgr.h"

namespace quillon {
namespace {

constexpr std::string_view kDefine = "define";

// Plain ASCII ranges, independent of the locale. Bytes outside ASCII match neither test, and the
// tokenizer skips them outside names.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }

// The -1 ends the digit loop in Tokenize, also at the end of the text, where the look-ahead gives
// '\0'.
int HexValue(char c) {
    if (IsDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

LuaRgsXCode::LuaRgsXCode() {
    m_Tokens.reserve(cTokenCapacity);
    m_kValues.reserve(cValueCapacity);
}

// Never returns, so callers need no exit path after it; Term has no return in its default case for
// this reason.
void LuaRgsXCode::Fail(const char* reason) {
    FWDebugUtil::LogError(reason);
    throw std::runtime_error(reason);
}

void LuaRgsXCode::Parse(std::string_view sbText) {
    // Only a view is kept, but the tokens copy their names, so the text has to live no longer than
    // this call.
    mStrData = sbText;
    mTxtPos = 0;
    mTxtEnd = sbText.size();
    mTxtLine = 0;
    // Tokens are reset but m_kValues is not: names from an earlier Parse on the same instance stay
    // defined and count as duplicates.
    m_Tokens.clear();
    Tokenize();
    ParseTokens();
}

void LuaRgsXCode::AddToken(TokenType type, double value, std::string name) {
    m_Tokens.push_back({type, value, std::move(name), mTxtLine});
}

void LuaRgsXCode::Tokenize() {
    const std::string_view s = mStrData;
    // A look-ahead past the end sees no character.
    const auto at = [&](size_t i) { return i < mTxtEnd ? s[i] : '\0'; };
    size_t& i = mTxtPos;
    while (i < mTxtEnd) {
        const char c = s[i];
        switch (c) {
            case '\n':
                ++mTxtLine;
                ++i;
                continue;
            case '\r':
                ++mTxtLine;
                // A "\r\n" pair is one line end, so both characters are taken together and counted
                // once.
                i += at(i + 1) == '\n' ? 2 : 1;
                continue;
            case '*':
                AddToken(TokenType::Mul);
                ++i;
                continue;
            case '+':
                AddToken(TokenType::Add);
                ++i;
                continue;
            case '-':
                AddToken(TokenType::Sub);
                ++i;
                continue;
            case ',':
                AddToken(TokenType::Comma);
                ++i;
                continue;
            case ';':
                AddToken(TokenType::Semi);
                ++i;
                continue;
            case '=':
                AddToken(TokenType::Eq);
                ++i;
                continue;
            case '{':
                AddToken(TokenType::LCurly);
                ++i;
                continue;
            case '}':
                AddToken(TokenType::RCurly);
                ++i;
                continue;
            case '/':
                if (at(i + 1) == '*') {
                    i += 2;
                    while (true) {
                        if (i >= mTxtEnd || s[i] == '\0') Fail("unknown comment format.");
                        if (s[i] == '*' && at(i + 1) == '/') break;
                        // In a "\r\n" pair only the '\n' is counted.
                        if (s[i] == '\n' || (s[i] == '\r' && at(i + 1) != '\n')) ++mTxtLine;
                        ++i;
                    }
                    i += 2;
                } else if (at(i + 1) == '/') {
                    while (i < mTxtEnd && s[i] != '\n' && s[i] != '\r' && s[i] != '\0') ++i;
                } else {
                    // Division and multiplication get tokens although no expression accepts them,
                    // so `#define A 2 * 3` stops with "bad token." at the star instead of quietly
                    // giving A the value 2.
                    AddToken(TokenType::Div);
                    ++i;
                }
                continue;
            case '#':
                // The word must follow '#' directly. When '#' is the last character, substr starts
                // exactly at the end and gives an empty view, so the comparison fails without an
                // exception from substr.
                if (s.substr(i + 1, kDefine.size()) != kDefine) Fail("bad format.");
                AddToken(TokenType::Define);
                i += 1 + kDefine.size();
                continue;
            default:
                break;
        }
        if (IsDigit(c)) {
            // Gathered as 32-bit integers: beyond that range the digits wrap.
            uint32_t v = 0;
            if (c == '0' && at(i + 1) == 'x') {
                i += 2;
                for (int d; (d = HexValue(at(i))) >= 0; ++i) v = v * 16 + static_cast<uint32_t>(d);
            } else {
                for (; IsDigit(at(i)); ++i) v = v * 10 + static_cast<uint32_t>(at(i) - '0');
                // Takes one suffix letter, so that the L of `10L` does not become a name token of
                // its own.
                if (at(i) == 'L' || at(i) == 'U' || at(i) == 'f') ++i;
            }
            // The cast makes the value signed: 0xFF gives 255, while 0xFFFFFFFF gives -1.
            AddToken(TokenType::Digit, static_cast<int32_t>(v));
        } else if (IsLetter(c)) {
            const size_t start = i;
            while (IsLetter(at(i)) || IsDigit(at(i))) ++i;
            std::string name(s.substr(start, i - start));
            if (name == "enum") {
                AddToken(TokenType::Enum);
            } else {
                AddToken(TokenType::Name, 0, std::move(name));
            }
        } else {
            ++i;  // blanks, tabs and every other character
        }
    }
    m_TokenPos = 0;
    m_TokenEnd = m_Tokens.size();
}

// Past the last token this gives the None token and Next stops advancing, so truncated input fails
// a type check instead of reading beyond the vector. The references returned stay valid during
// parsing because m_Tokens no longer grows.
const LuaRgsXCode::TokenData& LuaRgsXCode::Peek() const {
    return m_TokenPos < m_TokenEnd ? m_Tokens[m_TokenPos] : m_TokenData;
}

const LuaRgsXCode::TokenData& LuaRgsXCode::Next() {
    const TokenData& t = Peek();
    if (m_TokenPos < m_TokenEnd) ++m_TokenPos;
    return t;
}

void LuaRgsXCode::Store(const std::string& name, double value) {
    // emplace leaves an existing entry alone, so the first value is still in the map when the
    // duplicate is reported.
    if (!m_kValues.emplace(name, value).second) Fail("dup name.");
}

double LuaRgsXCode::Term() {
    const TokenData& t = Next();
    switch (t.mType) {
        case TokenType::Digit:
            return t.mValue;
        case TokenType::Name: {
            const auto it = m_kValues.find(t.mName);
            if (it == m_kValues.end()) {
                throw std::out_of_range("The given key '" + t.mName + "' was not present in the dictionary.");
            }
            return it->second;
        }
        case TokenType::Add:
        case TokenType::Sub: {
            const bool negate = t.mType == TokenType::Sub;
            const TokenData& next = Peek();
            // A sign must be followed directly by a number or name. That rejects `--1` and keeps
            // the recursion to one level.
            if (next.mType != TokenType::Digit && next.mType != TokenType::Name) Fail("bad value token.");
            const double v = Term();
            return negate ? -v : v;
        }
        default:
            Fail("bad value token.");
    }
}

double LuaRgsXCode::Expression(bool enumMode) {
    double sum = 0;
    while (true) {
        // Operators are not consumed here: Term takes them as the sign of the next value. For `5 -
        // 2` the first call gives 5 and the second -2, so the sum is 3.
        sum += Term();
        const TokenType next = Peek().mType;
        // An enum value runs up to a comma or closing brace, and a star on the way fails in Term.
        // A define has no closing token, since line ends produce none, so it stops at the first
        // token that is neither plus nor minus.
        if (enumMode ? (next == TokenType::Comma || next == TokenType::RCurly)
                     : (next != TokenType::Add && next != TokenType::Sub)) {
            break;
        }
    }
    if (Peek().mType == TokenType::Comma) Next();
    return sum;
}

void LuaRgsXCode::ParseTokens() {
    while (Peek().mType != TokenType::None) {
        const TokenData& statement = Next();
        if (statement.mType == TokenType::Define) {
            const TokenData& name = Next();
            if (name.mType != TokenType::Name) Fail("missing token.");
            // Evaluated before the name is stored, so a define that refers to itself throws as an
            // unknown name.
            const double value = Expression(false);
            Store(name.mName, value);
        } else if (statement.mType == TokenType::Enum) {
            if (Peek().mType == TokenType::Name) Next();
            if (Next().mType != TokenType::LCurly) Fail("missing token.");
            // Each enum counts from 0, and an explicit value restarts the count: { A, B = 5, C }
            // gives A 0, B 5 and C 6.
            m_EnumValue = 0;
            // A missing '}' cannot loop forever: the None token is no name and fails as an enum
            // entry.
            while (Peek().mType != TokenType::RCurly) {
                const TokenData& entry = Next();
                if (entry.mType != TokenType::Name) Fail("bad enum value name.");
                const TokenType after = Peek().mType;
                if (after == TokenType::Eq) {
                    Next();
                    const double value = Expression(true);
                    Store(entry.mName, value);
                    m_EnumValue = value + 1;
                } else if (after == TokenType::Comma || after == TokenType::RCurly) {
                    Store(entry.mName, m_EnumValue);
                    m_EnumValue += 1;
                } else {
                    Fail("bad enum");
                }
                // Takes the comma after an entry without a value; after an explicit value
                // Expression has already consumed it. Since '}' is tested next, a trailing comma
                // is accepted.
                if (Peek().mType == TokenType::Comma) Next();
            }
            Next();  // '}'
            if (Next().mType != TokenType::Semi) Fail("missing token.");
        } else {
            Fail("bad token.");
        }
    }
}

void LuaRgsXCode::Register(const LuaRgsTableXPtr& tb) const {
    lua_State* L = LuaToAddonMgr::m_L;
    if (!tb || !L) return;
    const int top = lua_gettop(L);
    tb->Push();
    if (lua_istable(L, -1)) {
        for (const auto& [name, value] : m_kValues) {
            lua_pushlstring(L, name.data(), name.size());
            lua_pushnumber(L, value);
            // With key and value pushed the table is at -3; rawset pops both, leaving the table on
            // top for the next pair.
            lua_rawset(L, -3);
        }
    }
    lua_settop(L, top);
}

}  // namespace quillon

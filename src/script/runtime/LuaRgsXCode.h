// Parser of constant files: text in the style of C `#define NAME expr` and
// `enum [Name] { A, B = expr, C };` declarations, read into name -> number pairs.
// Expressions are sums of numbers (decimal, or hexadecimal after "0x") and names defined
// earlier; there is no multiplication, division or grouping. A malformed file logs its
// reason and throws, so nothing of it is stored. One instance per file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "script/runtime/TypeOf.h"

namespace quillon {

class LuaRgsXCode {
public:
    enum class TokenType : int {
        None = 0,  // end of text
        Define = 1,
        Enum = 2,
        Name = 3,
        Digit = 4,
        Eq = 5,
        Add = 6,
        Sub = 7,
        Mul = 8,
        Div = 9,
        Semi = 10,
        Comma = 11,
        LCurly = 12,
        RCurly = 13,
    };

    struct TokenData {
        TokenType mType = TokenType::None;
        double mValue = 0;  // numbers
        std::string mName;  // names
        int mTxtLine = 0;
    };

    static constexpr size_t cTokenCapacity = 4000;
    static constexpr size_t cValueCapacity = 2000;

    LuaRgsXCode();

    // Tokenises and parses `sbText` into `m_kValues`. Throws std::runtime_error with the
    // parser's reason (also logged as an error line), or std::out_of_range for a name
    // used before it is defined.
    void Parse(std::string_view sbText);
    // Raw-sets every constant into the table; the stack is left as it was.
    void Register(const LuaRgsTableXPtr& tb) const;

    const std::unordered_map<std::string, double>& Values() const { return m_kValues; }

private:
    void Tokenize();
    void ParseTokens();
    void AddToken(TokenType type, double value = 0, std::string name = {});
    const TokenData& Peek() const;
    const TokenData& Next();
    double Expression(bool enumMode);
    double Term();
    void Store(const std::string& name, double value);
    [[noreturn]] static void Fail(const char* reason);

    std::string_view mStrData;
    size_t mTxtPos = 0;
    size_t mTxtEnd = 0;
    int mTxtLine = 0;
    size_t m_TokenPos = 0;
    size_t m_TokenEnd = 0;
    double m_EnumValue = 0;
    TokenData m_TokenData;  // the end-of-text token
    std::vector<TokenData> m_Tokens;
    std::unordered_map<std::string, double> m_kValues;
};

}  // namespace quillon

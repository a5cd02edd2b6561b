// A text of a typed row. Rows that read equal short texts during one table load run
// share one string (see MBContext), so a row holds a reference, never a copy; the text
// never changes once made. The empty text is one shared string.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace quillon {

class MBString {
public:
    MBString() = default;
    explicit MBString(std::string text) : mText(std::make_shared<const std::string>(std::move(text))) {}

    const std::string& str() const { return mText ? *mText : Empty(); }
    operator const std::string&() const { return str(); }
    operator std::string_view() const { return str(); }
    bool empty() const { return str().empty(); }
    size_t size() const { return str().size(); }

    friend bool operator==(const MBString& a, std::string_view b) { return a.str() == b; }

private:
    static const std::string& Empty() {
        static const std::string empty;
        return empty;
    }

    std::shared_ptr<const std::string> mText;
};

}  // namespace quillon

// Composite formatting: "{0}", "{1,-5}", "{0:#,###}", "{0:0%}" and doubled braces.
// Throws FormatError on a malformed format or a missing argument.
#pragma once

#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "app/FWArg.h"

namespace quillon {

class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class FWFormat {
public:
    // Appends `format` with `args` to `out`. `maxLength` bounds the result in UTF-16 units,
    // as the shared builders do; past it FormatError is thrown.
    static void Append(std::string& out, std::string_view format, std::span<const FWArg> args,
                       size_t maxLength = std::string::npos);
    static std::string Format(std::string_view format, std::span<const FWArg> args);

    // Formats one number by a pattern ("#,###", "0%", "0.00", "N0", "D3", "F2", "X").
    static void AppendNumber(std::string& out, const FWArg& value, std::string_view pattern);
};

}  // namespace quillon

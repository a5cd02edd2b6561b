/*
 * Turns a stored argument into a double or into text, choosing by its kind which member of the
 * shared union to read.
 */
#include "app/FWArg.h"

#include <charconv>
#include <cmath>

namespace quillon {

double FWArg::asDouble() const {
    switch (mKind) {
        case Kind::Int: return static_cast<double>(mInt);
        case Kind::UInt: return static_cast<double>(mUInt);
        case Kind::Float:
        case Kind::Double: return mDouble;
        case Kind::Bool: return mInt ? 1.0 : 0.0;
        default: return 0.0;
    }
}

void FWArg::AppendTo(std::string& out) const {
    // 32 bytes hold the longest results: 20 characters for a 64-bit integer and 24 for a shortest
    // double.
    char buf[32];
    switch (mKind) {
        case Kind::Null: return;
        case Kind::Bool: out += mInt ? "True" : "False"; return;
        case Kind::Text: out += mText; return;
        case Kind::Int: {
            auto r = std::to_chars(buf, buf + sizeof buf, mInt);
            out.append(buf, r.ptr);
            return;
        }
        case Kind::UInt: {
            auto r = std::to_chars(buf, buf + sizeof buf, mUInt);
            out.append(buf, r.ptr);
            return;
        }
        case Kind::Float:
        // A float is narrowed back before printing, since 0.1f printed as a double would read
        // 0.10000000149011612. NaN and infinities are spelled out by hand because to_chars writes
        // "nan" and "inf".
        case Kind::Double: {
            if (std::isnan(mDouble)) { out += "NaN"; return; }
            if (std::isinf(mDouble)) { out += mDouble > 0 ? "Infinity" : "-Infinity"; return; }
            // Shortest text that reads back as the same value, as the platform's default does.
            auto r = mKind == Kind::Float ? std::to_chars(buf, buf + sizeof buf, static_cast<float>(mDouble))
                                          : std::to_chars(buf, buf + sizeof buf, mDouble);
            out.append(buf, r.ptr);
            return;
        }
    }
}

}  // namespace quillon

/*
 * Decodes UTF-8 text and lays it out as one quad per visible character. Setters store a value and
 * mark the widget changed only when it really differs. OnFill later takes the block size from
 * printedSize, places the block by the pivot, then walks the text line by line, measuring each
 * line before placing its glyphs. Measuring and placing both step with NextCodePoint and Advance,
 * so the two must stay in agreement or the text drifts from its alignment.
 */
#include "toolkit/Label.h"

#include <algorithm>

namespace toolkit {

// Needs `i` below the text size. The lead byte gives the length and the top bits, and each
// following byte adds six: E4 B8 AD starts at 0x4, becomes 0x138, then 0x4E2D, and moves `i` by 3.
char32_t NextCodePoint(std::string_view text, size_t& i) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    size_t extra = 0;
    char32_t cp = b0;
    if (b0 >= 0xC2 && b0 < 0xE0) {
        extra = 1;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 < 0xF0) {
        extra = 2;
        cp = b0 & 0x0F;
    } else if (b0 >= 0xF0 && b0 < 0xF5) {
        extra = 3;
        cp = b0 & 0x07;
    }
    // A sequence cut off by the end of the text is read as a single byte, so the loop below never
    // reads past the end.
    if (extra == 0 || text.size() - i - 1 < extra) {
        ++i;
        return b0;
    }
    for (size_t k = 1; k <= extra; ++k) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        // Only the lead byte is consumed here, so the byte that broke the sequence is decoded
        // afresh by the next call.
        if ((b & 0xC0) != 0x80) {
            ++i;
            return b0;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    i += extra + 1;
    return cp;
}

// A count beyond the end of the text gives the full byte length.
size_t CodePointBytes(std::string_view text, size_t count) {
    size_t i = 0;
    for (size_t n = 0; n < count && i < text.size(); ++n) NextCodePoint(text, i);
    return i;
}

size_t CodePointCount(std::string_view text) {
    size_t i = 0, n = 0;
    while (i < text.size()) {
        NextCodePoint(text, i);
        ++n;
    }
    return n;
}

void Label::DescribeFields(engine::FieldList& fields) {
    Widget::DescribeFields(fields);
    fields.Field("text", &Label::set_textField, &Label::text)
        .Field("fontSize", &Label::set_fontSize, &Label::fontSize)
        .Field("spacingX", &Label::set_spacingX, &Label::spacingX)
        .Field("spacingY", &Label::set_spacingY, &Label::spacingY)
        .Field("bitmapFont", &Label::set_bitmapFontRef, &Label::bitmapFont)
        .Field("trueTypeFont", &Label::set_trueTypeFontRef, &Label::trueTypeFont);
}

void Label::set_text(std::string_view text) {
    if (mText == text) return;
    mText = text;
    MarkAsChanged();
}

void Label::set_fontSize(int size) {
    size = std::max(size, 1);
    if (size == mFontSize) return;
    mFontSize = size;
    MarkAsChanged();
}

void Label::set_spacingX(int s) {
    if (s == mSpacingX) return;
    mSpacingX = s;
    MarkAsChanged();
}

void Label::set_spacingY(int s) {
    if (s == mSpacingY) return;
    mSpacingY = s;
    MarkAsChanged();
}

void Label::set_bitmapFont(BitmapFont* font) {
    if (mBitmapFont.get() == font) return;
    mBitmapFont = font;
    MarkAsChanged();
    // material() comes from the bitmap font, and panels group widgets into draw calls by material,
    // so a new font can change the grouping.
    RequestRebatch();
}

void Label::set_trueTypeFont(engine::Font* font) {
    if (mTrueTypeFont.get() == font) return;
    mTrueTypeFont = font;
    MarkAsChanged();
}

bool Label::IsWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

float Label::Advance(char32_t c, int fontSize, int spacingX) {
    const auto size = static_cast<float>(fontSize);
    return (IsWide(c) ? size : size * 0.5f) + static_cast<float>(spacingX);
}

// At font size 16, no horizontal spacing and vertical spacing 2, "ab\ncd" gives width 16 and
// height 2 × 16 + 2 = 34. A trailing line break counts as one more, empty line.
engine::Vector2 Label::printedSize() const {
    float widest = 0, line = 0;
    int lines = 1;
    for (size_t i = 0; i < mText.size();) {
        const char32_t c = NextCodePoint(mText, i);
        if (c == '\n') {
            widest = std::max(widest, line);
            line = 0;
            ++lines;
        } else if (c != '\r') {
            line += Advance(c, mFontSize, mSpacingX);
        }
    }
    widest = std::max(widest, line);
    // Without the empty test, no text would still measure one line high, as `lines` starts at 1.
    const float height = mText.empty() ? 0.0f
                                       : static_cast<float>(lines * mFontSize + (lines - 1) * mSpacingY);
    return {widest, height};
}

engine::Material* Label::material() const {
    const BitmapFont* f = mBitmapFont.get();
    return f ? f->material.get() : nullptr;
}

void Label::OnFill(GrowList<engine::Vector3>& verts, GrowList<engine::Vector2>& uvs, GrowList<engine::Color>& cols) {
    if (mText.empty()) return;
    const engine::Color c = drawingColor();
    const engine::Vector4 rect = drawingDimensions();
    const engine::Vector2 p = pivotOffset();
    const engine::Vector2 block = printedSize();
    const float w = rect.z - rect.x, h = rect.w - rect.y;
    const auto size = static_cast<float>(mFontSize);
    // With the rectangle from 0 to 100, a block 34 high and pivot 0.5, the first line's top is 100
    // - 66 × 0.5 = 67.
    float top = rect.w - (h - block.y) * (1 - p.y);
    size_t i = 0;
    while (i <= mText.size()) {
        // One line: measure it, then place its glyphs.
        const size_t begin = i;
        float width = 0;
        size_t end = i;
        while (end < mText.size()) {
            size_t next = end;
            const char32_t ch = NextCodePoint(mText, next);
            if (ch == '\n') break;
            if (ch != '\r') width += Advance(ch, mFontSize, mSpacingX);
            end = next;
        }
        // Each line is aligned by its own width: 16 wide in a rectangle of 100 at pivot 0.5 starts
        // 42 from the left.
        float x = rect.x + (w - width) * p.x;
        for (size_t k = begin; k < end;) {
            const char32_t ch = NextCodePoint(mText, k);
            if (ch == '\r') continue;
            const float glyph = IsWide(ch) ? size : size * 0.5f;
            // Blanks advance x but add no quad.
            if (ch != ' ' && ch != '\t') {
                // Corners run clockwise from the bottom left; positions, texture coordinates and
                // colours must be added in equal numbers and the same order.
                verts.Add({x, top - size, 0});
                verts.Add({x, top, 0});
                verts.Add({x + glyph, top, 0});
                verts.Add({x + glyph, top - size, 0});
                uvs.Add({0, 0});
                uvs.Add({0, 1});
                uvs.Add({1, 1});
                uvs.Add({1, 0});
                for (int n = 0; n < 4; ++n) cols.Add(c);
            }
            x += Advance(ch, mFontSize, mSpacingX);
        }
        top -= size + static_cast<float>(mSpacingY);
        if (end >= mText.size()) break;
        i = end + 1;  // past the line break
    }
}

}  // namespace toolkit

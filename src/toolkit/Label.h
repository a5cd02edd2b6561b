// A text label. Glyphs have fixed metrics, enough to lay text out headless: a character
// advances 0.5 × font size (a CJK character 1 × font size) plus the horizontal spacing;
// lines are the font size high, apart by the vertical spacing, and break only at "\n".
// The text block is placed in the rectangle by the pivot (left, centre, right; top,
// middle, bottom). Each visible character is one quad.
#pragma once

#include <string>
#include <string_view>

#include "engine/Font.h"
#include "toolkit/BitmapFont.h"
#include "toolkit/Widget.h"

namespace toolkit {

class Label : public Widget {
    ENGINE_TYPE(Label, Widget, "Toolkit")
public:
    Label() = default;
    static void DescribeFields(engine::FieldList& fields);

    const std::string& text() const { return mText; }
    void set_text(std::string_view text);
    int fontSize() const { return mFontSize; }
    void set_fontSize(int size);
    int spacingX() const { return mSpacingX; }
    void set_spacingX(int s);
    int spacingY() const { return mSpacingY; }
    void set_spacingY(int s);
    BitmapFont* bitmapFont() const { return mBitmapFont.get(); }
    void set_bitmapFont(BitmapFont* font);
    engine::Font* trueTypeFont() const { return mTrueTypeFont.get(); }
    void set_trueTypeFont(engine::Font* font);

    // Width of the longest line and height of the block, in units.
    engine::Vector2 printedSize() const;
    // The advance of one character.
    static float Advance(char32_t c, int fontSize, int spacingX);
    static bool IsWide(char32_t c);

    engine::Material* material() const override;
    void OnFill(GrowList<engine::Vector3>& verts, GrowList<engine::Vector2>& uvs,
                GrowList<engine::Color>& cols) override;

private:
    void set_textField(const std::string& t) { set_text(t); }
    void set_bitmapFontRef(engine::Ref<BitmapFont> f) { set_bitmapFont(f.get()); }
    void set_trueTypeFontRef(engine::Ref<engine::Font> f) { set_trueTypeFont(f.get()); }

    std::string mText;
    int mFontSize = 16;
    int mSpacingX = 0;
    int mSpacingY = 0;
    engine::Ref<BitmapFont> mBitmapFont;
    engine::Ref<engine::Font> mTrueTypeFont;
};

// UTF-8 walking for text widgets: the code point at `i`, moving `i` past it; a byte that
// starts no valid sequence reads as itself.
char32_t NextCodePoint(std::string_view text, size_t& i);
// Bytes taken by the first `count` code points of `text`.
size_t CodePointBytes(std::string_view text, size_t count);
size_t CodePointCount(std::string_view text);

}  // namespace toolkit

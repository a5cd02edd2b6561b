// The level records and the level package text they are read from and written to.
//
// A package text is a UTF-8 JSON object {"target": [level, ...]} (a leading byte-order
// mark is skipped). A level object has the members "key" (string), "num", "isSpinner",
// "rubberDuckCount", "bubbles", "covers", "creators" (arrays of cells) and
// "boardCondition" ({"color", "startColor", "starScore": integer arrays, "moveCount"});
// a cell has the integers "x", "y", "c" and "t". Members are matched by name, in any
// order; an absent member keeps its default, a member of another JSON type fails the
// read like malformed text, and unknown members are ignored. "num" is renumbered on
// every load. Writers put every member of every record, in the order above.
//
// Records are shared: the current package, the puzzle and the level editor hold the
// same levels and cells and may change them in place.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/JsonHelper.h"

namespace quillon::BubbleData {

// One cell: lattice column and row (rows count upward in a file), colour and kind.
class Bubble {
public:
    int32_t x = 0;
    int32_t y = 0;
    int32_t c = 0;
    int32_t t = 0;
};

// The rules of a level.
class BoardCondition {
public:
    static constexpr int32_t cDefaultMoveCount = 40;

    std::vector<int32_t> color;
    std::vector<int32_t> startColor;
    std::vector<int32_t> starScore;
    int32_t moveCount = cDefaultMoveCount;
};

class LEVEL {
public:
    std::string key;  // free text, never read by the game
    int32_t num = 0;  // 0-based position in its package
    bool isSpinner = false;
    int32_t rubberDuckCount = 0;
    std::vector<std::shared_ptr<Bubble>> bubbles;
    std::vector<std::shared_ptr<Bubble>> covers;
    std::vector<std::shared_ptr<Bubble>> creators;
    BoardCondition boardCondition;
};

using LevelList = std::vector<std::shared_ptr<LEVEL>>;

// A level package. Script level n is `levels[n - 1]`.
class PACKAGE {
public:
    int32_t GetCount() const { return static_cast<int32_t>(levels.size()); }
    // 0 <= index < the number of levels.
    bool IsValidLevel(int32_t index) const { return index >= 0 && index < GetCount(); }

    LevelList levels;
};

class Json {
public:
    // The levels of a package text; none for a text without "target". Throws on
    // malformed text and members of the wrong type.
    static LevelList Deserialize(std::string_view text);
};

void to_json(OrderedJson& out, const Bubble& in);
void from_json(const OrderedJson& in, Bubble& out);
void to_json(OrderedJson& out, const BoardCondition& in);
void from_json(const OrderedJson& in, BoardCondition& out);
void to_json(OrderedJson& out, const LEVEL& in);
void from_json(const OrderedJson& in, LEVEL& out);

}  // namespace quillon::BubbleData

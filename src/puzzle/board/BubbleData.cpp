/*
 * Converts the level records to and from JSON objects and turns a package text into a list of
 * levels. A record type has a writer and a reader that share the same member names, so a name
 * changed in one must change in the other or saved levels no longer read back. A level hands its
 * cell arrays and its rules to JsonHelper as nested values. Json::Deserialize takes a whole
 * package text and gives an empty list when the text has no level array.
 */
#include "puzzle/board/BubbleData.h"

namespace quillon::BubbleData {

void to_json(OrderedJson& out, const Bubble& in) {
    out["x"] = in.x;
    out["y"] = in.y;
    out["c"] = in.c;
    out["t"] = in.t;
}

void from_json(const OrderedJson& in, Bubble& out) {
    JsonHelper::ReadMember(in, "x", out.x);
    JsonHelper::ReadMember(in, "y", out.y);
    JsonHelper::ReadMember(in, "c", out.c);
    JsonHelper::ReadMember(in, "t", out.t);
}

void to_json(OrderedJson& out, const BoardCondition& in) {
    out["color"] = in.color;
    out["startColor"] = in.startColor;
    out["starScore"] = in.starScore;
    out["moveCount"] = in.moveCount;
}

void from_json(const OrderedJson& in, BoardCondition& out) {
    JsonHelper::ReadMember(in, "color", out.color);
    JsonHelper::ReadMember(in, "startColor", out.startColor);
    JsonHelper::ReadMember(in, "starScore", out.starScore);
    JsonHelper::ReadMember(in, "moveCount", out.moveCount);
}

void to_json(OrderedJson& out, const LEVEL& in) {
    out["key"] = in.key;
    out["num"] = in.num;
    out["isSpinner"] = in.isSpinner;
    out["rubberDuckCount"] = in.rubberDuckCount;
    out["bubbles"] = JsonHelper::WriteValue(in.bubbles);
    out["covers"] = JsonHelper::WriteValue(in.covers);
    out["creators"] = JsonHelper::WriteValue(in.creators);
    out["boardCondition"] = JsonHelper::WriteValue(in.boardCondition);
}

void from_json(const OrderedJson& in, LEVEL& out) {
    JsonHelper::ReadMember(in, "key", out.key);
    JsonHelper::ReadMember(in, "num", out.num);
    JsonHelper::ReadMember(in, "isSpinner", out.isSpinner);
    JsonHelper::ReadMember(in, "rubberDuckCount", out.rubberDuckCount);
    JsonHelper::ReadMember(in, "bubbles", out.bubbles);
    JsonHelper::ReadMember(in, "covers", out.covers);
    JsonHelper::ReadMember(in, "creators", out.creators);
    JsonHelper::ReadMember(in, "boardCondition", out.boardCondition);
}

LevelList Json::Deserialize(std::string_view text) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    // The mark is three bytes long, and dropping it moves the start of the view without copying
    // the text. It must go before parsing because it is not part of the JSON.
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    // Without "target" the package is empty: every reader expects a level array.
    std::optional<LevelList> levels = JsonHelper::GetJsonArray<std::shared_ptr<LEVEL>>(text);
    // Moves the list out of the optional, so the shared pointers are not copied.
    return levels ? std::move(*levels) : LevelList();
}

}  // namespace quillon::BubbleData

// One marker of the booster area preview: a pooled object on a board cell that shows a
// highlight fitted to what the cell holds (a bubble, a large balloon, a wood or ice piece
// of a given shape) or the mark of an empty cell. The controller lays and hides them.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "engine/Behaviour.h"
#include "puzzle/board/BubbleData.h"
#include "toolkit/Sprite.h"
#include "ui/LazyTexture.h"

namespace quillon {

class GuideAreaHandler : public engine::Behaviour {
    ENGINE_TYPE(GuideAreaHandler, engine::Behaviour, "")
public:
    static constexpr std::string_view kTemplate = "addons/briskos/GuideArea";
    static constexpr std::string_view kName = "AreaGuide";
    static constexpr int kHighlightDepth = 12;
    static constexpr std::array<std::string_view, 5> ArrayWoodAlpha{
        "png/WOOD-BLOCK-Alpha", "png/WOOD-BLOCK-Alpha", "png/WOOD-BLOCK-1-Alpha", "png/WOOD-BLOCK-2-Alpha",
        "png/WOOD-BLOCK-Alpha"};
    static constexpr std::array<std::string_view, 4> ArrayIceCubeAlpha{
        "png/ICE-BIG-LARGE-Alpha", "png/ICE-BIG-TRIANGLE-Alpha", "png/ICE-BIG-DIAMOND-Alpha",
        "png/ICE-BIG-LARGE-Alpha"};

    GuideAreaHandler() = default;
    static void DescribeFields(engine::FieldList& fields) { Behaviour::DescribeFields(fields); }
    static GuideAreaHandler* Create(engine::GameObject* parent);

    // "BBL" for a piece, else "BBL-00"; the empty mark hidden.
    void ShowGuideArea(bool isSpecial);
    void ShowGuideAreaEmpty();
    void TurnOff();
    // The plain highlight sized to a bubble, or to a large balloon (kind 14).
    void MakeSprite(const BubbleData::Bubble& bubbleInfo);
    // The piece highlight by the piece's shape `c`; a shape the table does not know keeps
    // the texture it has at its pixel size.
    void SetWoodSprite(const BubbleData::Bubble& bubbleInfo);
    void SetIceCubeSprite(const BubbleData::Bubble& bubbleInfo);
    void DoDataExchange() {}

    engine::Ref<engine::GameObject> mGuideArea;  // child "BBL"
    engine::Ref<LazyTexture> mBalloon;           // its texture widget
    engine::Ref<engine::GameObject> mGuideBBL;   // child "BBL-00"
    engine::Ref<toolkit::Sprite> mGuideX;        // its sprite
    engine::Ref<engine::GameObject> mGuideAreaEmpty;  // child "Empty"

protected:
    void Awake() override;

private:
    // The piece texture widget, depth 12, at local zero with unit scale, showing
    // `textures`[shape] at its pixel size `w` by `h`; none for a shape outside the table
    // (the texture it has stays, at its pixel size) or a widget without a size.
    LazyTexture* PrepareTexture(std::span<const std::string_view> textures, int32_t shape, float& w, float& h);
};

}  // namespace quillon

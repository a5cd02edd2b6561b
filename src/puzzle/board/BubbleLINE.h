// One segment of the level map: eight level buttons (radios) on a piece of path artwork.
// The map scripts choose, segment by segment, the layout index, the stars, the specials
// and the come-soon end through the script class "BubbleLINE"; the segment only lays out
// and dresses its buttons. Buttons, shells and preview bubbles are pooled objects, and
// each dressing undoes what the previous one added.
#pragma once

#include <array>
#include <cstdint>
#include <lua.hpp>
#include <string_view>

#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "ui/LazyTexture.h"

namespace quillon {

class BubbleLINE : public engine::Behaviour {
    ENGINE_TYPE(BubbleLINE, engine::Behaviour, "")
public:
    static constexpr int NUM = 8;
    static constexpr std::string_view libName = "BubbleLINE";
    static constexpr std::string_view kRadioTemplate = "addons/briskos/RADIO";
    static constexpr std::array<std::string_view, 4> Uri{"png/PELM-PA01", "png/PELM-PA02", "png/PELM-PA03",
                                                         "png/COME-SOON"};
    using Layout = std::array<engine::Vector3, NUM>;
    static constexpr Layout LINE_1{{{-200, -168, 0},
                                    {-72, -96, 0},
                                    {60, -68, 0},
                                    {182, -26, 0},
                                    {186, 102, 0},
                                    {52, 106, 0},
                                    {-76, 84, 0},
                                    {-202, 130, 0}}};
    static constexpr Layout LINE_2{{{-210, -162, 0},
                                    {-88, -120, 0},
                                    {40, -108, 0},
                                    {170, -96, 0},
                                    {160, 24, 0},
                                    {30, 42, 0},
                                    {-96, 60, 0},
                                    {-210, 110, 0}}};
    static constexpr Layout LINE_3{{{-202, -176, 0},
                                    {-108, -102, 0},
                                    {12, -102, 0},
                                    {136, -96, 0},
                                    {156, 16, 0},
                                    {50, 66, 0},
                                    {-56, 92, 0},
                                    {-162, 130, 0}}};
    static constexpr int32_t kCloudWidth = 800;

    BubbleLINE() = default;
    static void DescribeFields(engine::FieldList& fields);

    // Layout (index ÷ 8) mod 3 and its artwork. A negative index is logged and takes the
    // layout of index 0.
    void SetLinePosition(int32_t index);
    // Stars of button `placeIndex`: earned up to `gainstar`. Outside 0 to 7: logged, nothing.
    void SetItemGainStar(int32_t placeIndex, int32_t gainstar);
    // The kind the level `levelIndex` introduces, previewed on button `placeIndex`.
    // Outside 0 to 7: logged, nothing.
    void SetItemSpecial(int32_t placeIndex, int32_t levelIndex);
    void SetComeSoon(bool show);

    // Opens the script class "BubbleLINE" with its five functions.
    static void Register(lua_State* state);

    engine::Ref<engine::GameObject> TexLine;
    engine::Ref<engine::GameObject> TexCloud;
    std::array<engine::Ref<engine::GameObject>, NUM> radio;
    std::array<engine::Ref<engine::GameObject>, NUM> mBubbles;  // "SPEC": the preview's holder
    std::array<engine::Ref<engine::GameObject>, NUM> mStars;    // "STAR-3"
    engine::Ref<LazyTexture> mTexline;
    engine::Ref<LazyTexture> mTexCloud;

protected:
    void Awake() override;

private:
    bool CheckPlace(int32_t placeIndex, std::string_view what) const;
};

}  // namespace quillon

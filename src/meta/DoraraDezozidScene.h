// The level editor scene's controller: one level of the loaded level package laid out on
// the editor board and written back into the package file. It owns the palette (44
// buttons, each setting the brush's kind and maybe its colour), the brush keys, the
// condition inputs (move budget, three star scores, five start colours), the brush
// preview and the script library "DoraraDezozid", whose six functions open, create,
// save, copy, paste and test-play levels. While a level is open, each frame handles the
// first brush key that went down, or else the board input of the board logic
// (DoraraDezozid).
//
// Its scene objects come from the scene data; a missing button or input is left out.
// Levels are numbered from 1 for scripts. One controller at a time (`main`). Main
// thread only.
#pragma once

#include <array>
#include <cstdint>
#include <lua.hpp>
#include <memory>
#include <optional>
#include <string_view>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "meta/DoraraDezozid.h"
#include "meta/EditBoardConditions.h"
#include "puzzle/board/BubbleData.h"

namespace toolkit {
class TextInput;
}

namespace quillon {

class BubbleWidget;

class DoraraDezozidScene : public engine::Behaviour {
    ENGINE_TYPE(DoraraDezozidScene, engine::Behaviour, "")
public:
    using LevelPtr = std::shared_ptr<BubbleData::LEVEL>;

    static constexpr std::string_view libName = "DoraraDezozid";
    static constexpr std::string_view kTestPlayEvent = "ZANTIVO_CREATELEVEL_TEST";
    static constexpr std::string_view kStartColorPrefix = "ClickColor-";
    static constexpr std::string_view kRemainInput = "RemainInput";
    static constexpr std::string_view kStarInputPrefix = "StarInput-";
    static constexpr int kStartColorGroup = 99;  // the toggle group of the start-colour buttons

    // The live controller; none once it is destroyed.
    static inline DoraraDezozidScene* main = nullptr;

    DoraraDezozidScene() = default;
    // Templates: the eight scene objects below besides Behaviour's.
    static void DescribeFields(engine::FieldList& fields);

    // Scene objects.
    engine::Ref<engine::GameObject> colorControl;       // colour and booster buttons
    engine::Ref<engine::GameObject> ghostControl;       // blocker and special-bubble buttons
    engine::Ref<engine::GameObject> startColorControl;  // "ClickColor-1" to "ClickColor-5"
    engine::Ref<engine::GameObject> spikeControl;       // spike, cloud, morph, wing, ghost, key, wheel, plane
    engine::Ref<engine::GameObject> bossControl;        // monster buttons
    engine::Ref<engine::GameObject> drawControl;        // carries the editor board
    engine::Ref<engine::GameObject> bubbleControl;      // carries the brush preview
    engine::Ref<engine::GameObject> starGainControl;    // "RemainInput", "StarInput-1" to "-3"

    // Own state.
    std::array<engine::Ref<engine::GameObject>, EditBoardConditions::kStartColors> mClickStartColor;
    DoraraDezozid mCreator;
    LevelPtr mLevel;  // none until a level is opened
    EditBoardConditions conditions;
    engine::Ref<BubbleWidget> mCurrentBubble;
    engine::Ref<toolkit::TextInput> mRemainValue;
    std::array<engine::Ref<toolkit::TextInput>, EditBoardConditions::kStarCount> mStarGain;
    bool mIsUpdateMouseEvent = false;  // keys and board input on

    // Opens package level `no` (1-based).
    void OnClickLoadLevelDraw(int32_t no);
    // Opens `data`.
    void LoadLevelDraw(LevelPtr data);
    // An empty level with the inputs' move budget and star scores, appended to the
    // package, written, then opened as level `no`.
    void OnClickNewLevel(int32_t no);
    // Empty board, fresh brush, fresh conditions.
    void Init();
    // Shows `mLevel` on the board and in the inputs; editing input on.
    void LoadLevel();
    // A new level from the board and the inputs, random colours resolved when asked.
    // Throws std::invalid_argument, before anything changes, when a move or star text is
    // not a decimal integer.
    LevelPtr ConvertToLevel(bool isRandomLevel);
    // Editing input off and "ZANTIVO_CREATELEVEL_TEST" raised with the open level's
    // number; nothing (logged) while no level is open.
    void PlayGame();

    // The palette. The button is not used.
    void OnClickRed(engine::GameObject* button);
    void OnClickGreen(engine::GameObject* button);
    void OnClickBlue(engine::GameObject* button);
    void OnClickPink(engine::GameObject* button);
    void OnClickYellow(engine::GameObject* button);
    void OnClickOrange(engine::GameObject* button);
    void OnClickCyan(engine::GameObject* button);
    void OnClickRamdomColor(engine::GameObject* button);
    void OnClickFusion(engine::GameObject* button);
    void OnClickRandomFusion(engine::GameObject* button);
    void OnClickColorMine(engine::GameObject* button);
    void OnClickRainbow(engine::GameObject* button);
    void OnClickBomb(engine::GameObject* button);
    void OnClickRocket(engine::GameObject* button);
    void OnClickWood(engine::GameObject* button);
    void OnClickGoldenkey(engine::GameObject* button);
    void OnClickWaterBomb(engine::GameObject* button);
    void OnClickLeaves(engine::GameObject* button);
    void OnClickSpike(engine::GameObject* button);
    void OnClickRope(engine::GameObject* button);
    void OnClickWaterballoon(engine::GameObject* button);
    void OnClickColorBottle(engine::GameObject* button);
    void OnClickIceCube(engine::GameObject* button);
    void OnClickLightning(engine::GameObject* button);
    void OnClickCopy(engine::GameObject* button);
    void OnClickGoldcoin(engine::GameObject* button);
    void OnClickSpikeEnable(engine::GameObject* button);
    void OnClickSpikeDisable(engine::GameObject* button);
    void OnClickCloud(engine::GameObject* button);
    void OnClickMorph(engine::GameObject* button);
    void OnClickWing(engine::GameObject* button);
    void OnClickGhostEnable(engine::GameObject* button);
    void OnClickGhostDisable(engine::GameObject* button);
    void OnClickSilverKey(engine::GameObject* button);
    void OnClickRotary(engine::GameObject* button);
    void OnClickPaperPlane(engine::GameObject* button);
    void OnClickBee(engine::GameObject* button);
    void OnClickLadybird(engine::GameObject* button);
    void OnClickPinata(engine::GameObject* button);
    void OnClickPaint(engine::GameObject* button);
    void OnClickBossCat(engine::GameObject* button);
    void OnClickBossDog(engine::GameObject* button);
    void OnClickBossSparrow(engine::GameObject* button);
    void OnClickBossOwl(engine::GameObject* button);
    void OnClickBossTree(engine::GameObject* button);
    void OnClickBossSpider(engine::GameObject* button);
    void OnClickBossSnake(engine::GameObject* button);
    void OnClickBossWorm(engine::GameObject* button);
    void OnClickBossFirefly(engine::GameObject* button);

    // Opens the script library "DoraraDezozid".
    static void Register(lua_State* state);
    static int TOLUA_OnClickLoadLevelDraw(lua_State* L);
    static int TOLUA_OnClickLoad(lua_State* L);
    static int TOLUA_OnClickUpdate(lua_State* L);
    static int TOLUA_OnClickCopyLevel(lua_State* L);
    static int TOLUA_OnClickPasteLevel(lua_State* L);
    static int TOLUA_OnClickCopyRandomLevel(lua_State* L);

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    // The move budget and star scores the inputs show; none for a missing input.
    struct Inputs {
        std::optional<int32_t> move;
        std::array<std::optional<int32_t>, EditBoardConditions::kStarCount> stars;
    };
    // Throws std::invalid_argument for a text that is not a decimal integer.
    Inputs ReadInputs() const;
    // The inputs' move budget and star scores into `into`.
    static void ApplyInputs(EditBoardConditions& into, const Inputs& inputs);
    // A level of no cells with the conditions of `from`.
    static LevelPtr NewLevel(const EditBoardConditions& from, const Inputs& inputs);

    void WirePalette();
    // The brush becomes kind `t` (and colour `c`), and the preview shows it.
    void SetBrush(int32_t t, int32_t c);
    void SetBrushKind(int32_t t);
    void RefreshPreview();
    // The first brush key that went down in this frame; false when none did.
    bool HandleKeys();
    // T: the active start-colour button's colour steps on.
    void StepStartColor();
};

}  // namespace quillon

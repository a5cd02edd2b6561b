/*
 * Builds the eight level buttons of a map segment and dresses them on request from scripts. Awake
 * spawns the buttons and keeps references to their preview holders and star groups; the setters
 * then work on those references and skip what is missing. Layout, stars, special preview and
 * come-soon cloud are set separately. Since buttons are dressed again for other levels,
 * SetItemSpecial finds its earlier preview and shell by child name and reuses or recycles them.
 * The script functions at the end fetch the segment and forward to these methods.
 */
#include "puzzle/board/BubbleLINE.h"

#include <memory>
#include <string>

#include "app/FWDebugUtil.h"
#include "app/GCOptimize.h"
#include "content/PrefabPoolExtensions.h"
#include "engine/GameObject.h"
#include "puzzle/board/BubbleSprite.h"
#include "puzzle/board/BubbleType.h"
#include "puzzle/board/BubbleWidget.h"
#include "puzzle/board/CrossBoard.h"
#include "script/runtime/LuaObjectKey.h"
#include "script/runtime/LuaRgsHelper.h"
#include "script/runtime/LuaToAddonMgr.h"
#include "toolkit/Sprite.h"
#include "ui/AnimateUpDown.h"
#include "ui/OrlUIPrefs.h"

namespace quillon {
namespace {

// The preview and the shell get these names when they are made, and later calls find them by the
// same names. A mismatch would add a second object on top of the first.
constexpr std::string_view kPreviewName = "bubble";
constexpr std::string_view kShellName = "shell";
constexpr std::string_view kEarned = "BIGSTAR-01";
constexpr std::string_view kUnearned = "BIGSTAR-02";
constexpr std::array<std::string_view, 3> kStarChildren{"1", "2", "3"};
constexpr int32_t kPreviewDepth = 4;
constexpr int32_t kNoKind = -1;  // the level introduces no kind
constexpr float kFloatDuration = 0.8f;
const engine::Vector3 kFloatOffset{0, 8, 0};
const engine::Vector3 kStarsLow{0, 66, 0};
const engine::Vector3 kStarsHigh{0, 96, 0};
const engine::Vector3 kStarsRope{0, 110, 0};
const engine::Vector3 kShellAt{0, 30, 0};

// An inclusive range test: it relies on the monster kinds being numbered without a gap for other
// kinds between BlackCat and Spider.
bool IsMonster(int32_t t) { return t >= BubbleType::BlackCat && t <= BubbleType::Spider; }

// Accepts a null parent, so a missing button or star group simply gives no child.
engine::GameObject* Child(const engine::GameObject* go, std::string_view name) {
    return go ? OrlUIPrefs::GO_FindCall_X(go, name) : nullptr;
}

void Place(engine::GameObject* go, const engine::Vector3& at, float scale) {
    go->transform()->set_localPosition(at);
    go->transform()->set_localScale(engine::Vector3::one() * scale);
}

// The eight buttons as the script bridge's array: the buttons when it was made.
class RadioArray final : public IManagedArray {
public:
    // Copies the references, so a script that holds the array does not see later changes to the
    // segment's own list.
    explicit RadioArray(const std::array<engine::Ref<engine::GameObject>, BubbleLINE::NUM>& radio) : mRadio(radio) {}
    int Length() const override { return BubbleLINE::NUM; }
    void PushElement(int index) const override { LuaToAddonMgr::PushObject(mRadio[static_cast<size_t>(index)].get()); }

private:
    std::array<engine::Ref<engine::GameObject>, BubbleLINE::NUM> mRadio;
};

}  // namespace

void BubbleLINE::DescribeFields(engine::FieldList& fields) {
    Behaviour::DescribeFields(fields);
    fields.Field("TexLine", &BubbleLINE::TexLine).Field("TexCloud", &BubbleLINE::TexCloud);
}

void BubbleLINE::Awake() {
    for (int i = 0; i < NUM; ++i) {
        engine::GameObject* button = PrefabPoolExtensions::SpawnGameObject(gameObject(), kRadioTemplate);
        radio[static_cast<size_t>(i)] = button;
        // A failed spawn leaves this slot's button, holder and stars empty; the setters check for
        // that, so the other buttons still work.
        if (!button) continue;
        // Names count from 1 while slots count from 0: slot 0 is "RADIO-1" and slot 7 is
        // "RADIO-8".
        button->set_name("RADIO-" + std::string(GCOptimize::X_IntToString(i + 1)));
        mBubbles[static_cast<size_t>(i)] = Child(button, "SPEC");
        mStars[static_cast<size_t>(i)] = Child(button, "STAR-3");
    }
    if (engine::GameObject* line = TexLine.get()) {
        mTexline = line->GetComponent<LazyTexture>();
        if (LazyTexture* tex = mTexline.get()) tex->set_fileUri(Uri[0]);
    }
    if (engine::GameObject* cloud = TexCloud.get()) {
        mTexCloud = cloud->GetComponent<LazyTexture>();
        if (LazyTexture* tex = mTexCloud.get()) tex->set_fileUri("");
        // The cloud stays hidden until SetComeSoon(true).
        cloud->SetActive(false);
    }
}

bool BubbleLINE::CheckPlace(int32_t placeIndex, std::string_view what) const {
    if (placeIndex >= 0 && placeIndex < NUM) return true;
    FWDebugUtil::LogWarning("[BubbleLINE] {0}: no button {1}", what, placeIndex);
    return false;
}

void BubbleLINE::SetLinePosition(int32_t index) {
    if (index < 0) {
        FWDebugUtil::LogWarning("[BubbleLINE] SetLinePosition: negative index {0} takes the layout of 0", index);
        // Without this, -9 would give -9 / 8 = -1 and -1 % 3 = -1, which as a size_t is far
        // outside the artwork list.
        index = 0;
    }
    // The index counts levels, not segments: 0 to 7 give 0, 8 to 15 give 1, 16 to 23 give 2, and
    // 24 starts again at 0. So index 20 takes LINE_3 with the third artwork.
    const int32_t k = (index / NUM) % 3;
    if (LazyTexture* tex = mTexline.get()) tex->set_fileUri(Uri[static_cast<size_t>(k)]);
    const Layout& layout = k == 0 ? LINE_1 : k == 1 ? LINE_2 : LINE_3;
    for (int i = 0; i < NUM; ++i) {
        if (engine::GameObject* button = radio[static_cast<size_t>(i)].get()) {
            button->transform()->set_localPosition(layout[static_cast<size_t>(i)]);
        }
    }
}

void BubbleLINE::SetItemGainStar(int32_t placeIndex, int32_t gainstar) {
    if (!CheckPlace(placeIndex, "SetItemGainStar")) return;
    const engine::GameObject* stars = mStars[static_cast<size_t>(placeIndex)].get();
    for (int32_t i = 0; i < static_cast<int32_t>(kStarChildren.size()); ++i) {
        engine::GameObject* star = Child(stars, kStarChildren[static_cast<size_t>(i)]);
        toolkit::Sprite* sprite = star ? star->GetComponent<toolkit::Sprite>() : nullptr;
        if (!sprite) continue;
        // Writes both outcomes, so a lower count clears stars from an earlier call. A gainstar of
        // 2 marks children "1" and "2" earned and "3" unearned; 0 or less earns none, and 3 or
        // more earns all three.
        sprite->set_spriteName(gainstar > i ? kEarned : kUnearned);
        sprite->MarkAsChanged();
    }
}

// Runs in a fixed order: find or make the preview, start or stop the floating, place the stars,
// add or recycle the shell, then fill and place the preview. The holder, stars and shell are
// handled before the preview is checked, so they are right even when there is no preview.
void BubbleLINE::SetItemSpecial(int32_t placeIndex, int32_t levelIndex) {
    if (!CheckPlace(placeIndex, "SetItemSpecial")) return;
    const auto i = static_cast<size_t>(placeIndex);
    engine::GameObject* holder = mBubbles[i].get();
    engine::GameObject* stars = mStars[i].get();
    if (!holder) return;
    const std::shared_ptr<BubbleData::Bubble> record = BubbleSprite::GetBubble(levelIndex);
    const int32_t t = record->t;
    const bool none = t == kNoKind;

    engine::GameObject* previewObject = Child(holder, kPreviewName);
    BubbleWidget* preview = previewObject ? previewObject->GetComponent<BubbleWidget>() : nullptr;
    // A preview is created just when there is a kind to show; an existing one is kept and filled
    // again below.
    if (!preview && !none) {
        preview = BubbleWidget::Create(holder);
        if (preview) preview->gameObject()->set_name(kPreviewName);
    }

    // Monsters and empty previews stand still. For the other kinds a floating component already on
    // the holder is restarted, so a second one is not stacked on it.
    if (IsMonster(t) || none) {
        AnimateUpDown::Stop(holder);
    } else if (AnimateUpDown* floating = holder->GetComponent<AnimateUpDown>()) {
        floating->StartAnimation();
    } else {
        AnimateUpDown::Create(holder, kFloatDuration, 0, kFloatOffset);
    }
    // Set on each call, which also undoes the higher rope position from an earlier dressing.
    if (stars) stars->transform()->set_localPosition(none ? kStarsLow : kStarsHigh);

    engine::GameObject* shell = Child(holder, kShellName);
    if (!IsMonster(t) && !none && t != BubbleType::ColorBottle && t != BubbleType::WaterBomb) {
        // The assignment inside the condition makes a shell when none was found and enters the
        // block if that worked. A shell that is already there keeps its name and place.
        if (!shell && (shell = BubbleWidget::CreateShell(holder))) {
            shell->set_name(kShellName);
            Place(shell, kShellAt, 1);
        }
    } else if (shell) {
        PrefabPoolExtensions::GreenRecycle(shell);
    }

    if (!preview) return;
    // With no kind to show, a preview left from an earlier level goes back to the pool, and the
    // button's "COLOR" and "TEXT" children are not touched.
    if (none) {
        PrefabPoolExtensions::GreenRecycle(preview->gameObject());
        return;
    }
    preview->SetData(record, 0, kPreviewDepth);
    engine::GameObject* go = preview->gameObject();
    // Every branch sets both position and scale, because a reused preview still has those of its
    // last kind: a Worm at 0.72 followed by a default kind must return to 1.
    switch (t) {
        case BubbleType::Rope:
            Place(go, {0, 32, 0}, 1);
            // Replaces the height of 96 set above with 110, so this must come after the general
            // placement of the stars.
            if (stars) stars->transform()->set_localPosition(kStarsRope);
            break;
        case BubbleType::ColorBottle:
        case BubbleType::WaterBomb: Place(go, {0, 30, 0}, 1.28f); break;
        case BubbleType::Leaves: Place(go, {0, 30, 0}, 0.82f); break;
        case BubbleType::Worm: Place(go, {0, 36, 0}, 0.72f); break;
        case BubbleType::Tree:
        case BubbleType::Owl:
        case BubbleType::Snake: Place(go, {0, 30, 0}, 0.64f); break;
        // Reached just by kinds without a case of their own: monsters sit at height 36, the rest
        // at 30, both at full size.
        default: Place(go, {0, IsMonster(t) ? 36.0f : 30.0f, 0}, 1); break;
    }
    if (IsMonster(t)) CrossBoard::BossAIBubble_HideLifeBar(preview);
    if (engine::GameObject* button = radio[i].get()) {
        if (engine::GameObject* color = Child(button, "COLOR")) color->SetActive(false);
        if (engine::GameObject* text = Child(button, "TEXT")) text->SetActive(false);
    }
}

// Artwork and width are set for hiding as well as showing. Without a cloud object the call does
// nothing.
void BubbleLINE::SetComeSoon(bool show) {
    engine::GameObject* cloud = TexCloud.get();
    if (!cloud) return;
    cloud->SetActive(show);
    if (LazyTexture* tex = mTexCloud.get()) {
        tex->set_fileUri(Uri[3]);
        tex->set_width(kCloudWidth);
    }
}

namespace {

// The segment a script call names; none when it is missing or destroyed.
BubbleLINE* Line() { return LuaRgsHelper::Get<BubbleLINE*>(1); }

int ScriptSetLinePosition(lua_State* L) {
    if (BubbleLINE* line = Line()) line->SetLinePosition(LuaRgsHelper::Get<int32_t>(2));
    return 0;
}

int ScriptSetItemGainStar(lua_State* L) {
    if (BubbleLINE* line = Line()) line->SetItemGainStar(LuaRgsHelper::Get<int32_t>(2), LuaRgsHelper::Get<int32_t>(3));
    return 0;
}

int ScriptSetItemSpecial(lua_State* L) {
    if (BubbleLINE* line = Line()) line->SetItemSpecial(LuaRgsHelper::Get<int32_t>(2), LuaRgsHelper::Get<int32_t>(3));
    return 0;
}

// Gives the script nil when the segment is gone, otherwise a boxed array of the buttons as they
// are now. The box takes over the shared pointer, so the array does not depend on this function's
// local.
int ScriptGetRadioArray(lua_State* L) {
    const BubbleLINE* line = Line();
    if (!line) return LuaRgsHelper::PutNil();
    std::shared_ptr<IManagedArray> buttons = std::make_shared<RadioArray>(line->radio);
    LuaToAddonMgr::PushObject(VarObject::Box(std::move(buttons)));
    return 1;
}

int ScriptSetComeSoon(lua_State* L) {
    if (BubbleLINE* line = Line()) line->SetComeSoon(LuaRgsHelper::Get<bool>(2));
    return 0;
}

}  // namespace

// Registers the class first, then its functions. Scripts pass the segment as argument 1, so a
// method's own arguments start at 2; button places are 0-based there too.
void BubbleLINE::Register(lua_State* state) {
    LuaRgsHelper::RgsObject cls = LuaRgsHelper::RgsClass<BubbleLINE, engine::Component>(libName);
    LuaRgsHelper::FunctionX("SetLinePosition", ScriptSetLinePosition);
    LuaRgsHelper::FunctionX("SetItemGainStar", ScriptSetItemGainStar);
    LuaRgsHelper::FunctionX("SetItemSpecial", ScriptSetItemSpecial);
    LuaRgsHelper::FunctionX("GetRadioArray", ScriptGetRadioArray);
    LuaRgsHelper::FunctionX("SetComeSoon", ScriptSetComeSoon);
}

}  // namespace quillon

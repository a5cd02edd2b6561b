// The view of a bubble view object by the kind of its record: which sprites show which
// names, which kind object hangs under it, at which depth and size.
#include <algorithm>
#include <cmath>

#include "puzzle/board/BubbleSprite.h"
#include "puzzle/board/BubbleType.h"
#include "puzzle/board/BubbleWidget.h"
#include "puzzle/board/BubblesFooter.h"
#include "puzzle/board/CatAIHandler.h"
#include "puzzle/board/CloudBubbleHandler.h"
#include "puzzle/board/ColorMineHandler.h"
#include "puzzle/board/Coordinate.h"
#include "puzzle/board/CopyBubbleHandler.h"
#include "puzzle/board/CrossBoard.h"
#include "puzzle/board/DogAIHandler.h"
#include "puzzle/board/FireflyAIHandler.h"
#include "puzzle/board/GoldBubbleHandler.h"
#include "puzzle/board/IceCubeBubbleHandler.h"
#include "puzzle/board/ItemBubbleHandler.h"
#include "puzzle/board/LightningBubbleHandler.h"
#include "puzzle/board/OwlAIHandler.h"
#include "puzzle/board/PaperPlaneHandler.h"
#include "puzzle/board/SnakeAIHandler.h"
#include "puzzle/board/SparrowAIHandler.h"
#include "puzzle/board/SpiderAIHandler.h"
#include "puzzle/board/SpikePinkHandler.h"
#include "puzzle/board/SpikeSleepyHandler.h"
#include "puzzle/board/TreeDemonAIHandler.h"
#include "puzzle/board/WaterBalloonHandler.h"
#include "puzzle/board/WingBalloonHandler.h"
#include "puzzle/board/WormAIHandler.h"
#include "puzzle/loop/BubbleScore.h"
#include "ui/OrlUIPrefs.h"

namespace quillon {
namespace {

constexpr int32_t kRandomColor = CrossBoard::cRandomColor;
constexpr float kRopeWidth = 1.866f;           // cell pitches
constexpr float kRocketTurn = -22;             // degrees about the view axis
constexpr float kWoodTriRise = 0.5f * 0.866f;  // of the pitch: the tip row of a triangle
constexpr float kFogOffset = 2;

// A product that is a whole number up to float rounding counts as that number.
constexpr double kWholeSlack = 1e-4;
// The slack is taken off before rounding up: 30.00001 stays 30, where a bare ceil would give 31,
// while 30.2 still becomes 31.
int Ceil(double v) { return static_cast<int>(std::ceil(v - kWholeSlack)); }
// The slack is added here, the mirror of Ceil: 149.99999 counts as 150 and does not lose a pixel,
// while 149.5 still drops to 149.
int Floor(double v) { return static_cast<int>(std::floor(v + kWholeSlack)); }

// Up lets a widget cover at least its target, so that a fraction of a pixel is not lost; Down
// keeps it from growing past the target. Both hold within the slack above.
enum class Round { Up, Down };

// The widget's current size times `f`, rounded, free aspect.
void Scale(toolkit::Widget* w, double f, Round round) {
    if (!w) return;
    // Both products are taken from the old size before SetDimensions changes it. Each side is
    // rounded on its own, so the ratio can shift by up to a pixel: 50 by 33 at 0.5 becomes 25 by
    // 17 with Up and 25 by 16 with Down.
    const double width = w->width() * f;
    const double height = w->height() * f;
    w->set_aspect(toolkit::Aspect::Free);
    w->SetDimensions(round == Round::Up ? Ceil(width) : Floor(width),
                     round == Round::Up ? Ceil(height) : Floor(height));
}

// Pixel-perfect, then the factor that brings the natural width (height) to `n`.
void FitWidth(toolkit::Widget* w, double n, Round round = Round::Up) {
    if (!w) return;
    // Going back to the natural size first keeps repeated calls from building on each other. With
    // a natural size of 80 by 60 and n = 72, the factor is 0.9 and the result 72 by 54, whatever
    // size the widget had before.
    w->MakePixelPerfect();
    Scale(w, n / w->width(), round);
}

void FitHeight(toolkit::Widget* w, double n, Round round = Round::Up) {
    if (!w) return;
    w->MakePixelPerfect();
    // The factor comes from the height and the width follows it, so this suits pictures whose
    // height has to match the cell.
    Scale(w, n / w->height(), round);
}

// Uniform scale of an attached object: `n` over a measure of one of its widgets.
void ScaleObject(engine::Behaviour* kind, double n, int measure) {
    // A missing widget arrives here as measure 0 through WidthOf or HeightOf. The object then
    // keeps the scale it has, which is one after Attach, and there is no division by zero.
    if (!kind || measure <= 0) return;
    const auto s = static_cast<float>(n / measure);
    // The scale goes on the transform, so everything under the object grows or shrinks together,
    // whereas FitWidth and FitHeight change the dimensions of one widget. For n = 80 and a measure
    // of 160 the scale is 0.5.
    kind->transform()->set_localScale({s, s, s});
}

int WidthOf(const toolkit::Widget* w) { return w ? w->width() : 0; }
int HeightOf(const toolkit::Widget* w) { return w ? w->height() : 0; }

void SetDepth(toolkit::Widget* w, int32_t depth) {
    if (w) w->set_depth(depth);
}

void SetLocal(toolkit::Widget* w, float x, float y) {
    // z is written as 0 as well, so any earlier offset along the view axis is dropped.
    if (w) w->transform()->set_localPosition({x, y, 0});
}

}  // namespace

// Rebuilds the whole view from the bound record: reset, then ShowKind for the kind's look, then
// the visibility of the three sprites, then the values that depend only on the record. The record
// is read without a null test, so one has to be bound before the call.
void BubbleWidget::DoDataExchange() {
    // A sprite hidden by the reset and shown again by the view would be switched off and
    // on, which costs more than the rest of the rebuild; the rebuild decides first and
    // switches once at its end.
    mRebuilding = true;
    // The three Init steps run ahead of ShowKind, because ShowKind sets sprites, mBubbleEtc and
    // animator anew and a later reset would work on the new state.
    InitSprite();
    InitBubbleEtc();
    InitAnimator();
    // Held here: a kind object's set-up may rebind this view.
    const BubblePtr record = mBubbleInfo;
    ShowKind(*record);
    // The flag has to drop before the three ShowSprite calls, since these are the ones meant to do
    // the switching. Slot 0 holds the wish for the inner sprite, slot 1 for the main one and slot
    // 2 for the second one.
    mRebuilding = false;
    ShowSprite(mBubbleInSpr.get(), mShownAfterRebuild[0]);
    ShowSprite(mBubbleSprite.get(), mShownAfterRebuild[1]);
    ShowSprite(mBubbleSprite2.get(), mShownAfterRebuild[2]);
    // This uses the held record, as do the scores and the colour below, so that they all describe
    // the same bubble that ShowKind drew even if the view was bound to another one meanwhile.
    if (record->t == BubbleType::Leaves) ArrangeLeavesDepth(*record);
    mMatchScore = BubbleScore::GetMatchScore(record->t);
    mDropScore = BubbleScore::GetDropScore(record->t);
    effectTime = 0;
    // Only the plain colours 0 to 9 are kept; all other codes become -1. A record with c = 7 gives
    // 7, one with c = 10 or c = -3 gives -1.
    matchedColor = record->c >= 0 && record->c <= 9 ? record->c : -1;
}

// Sets the name and asks for the sprite to be shown, but leaves size, position and depth to the
// caller, which is why the sprite is returned. The result is null when the view has no main
// sprite, so callers test it before sizing.
toolkit::Sprite* BubbleWidget::ShowMain(std::string_view name) {
    toolkit::Sprite* main = mBubbleSprite.get();
    if (!main) return nullptr;
    main->set_spriteName(name);
    ShowSprite(main, true);
    return main;
}

// Gives the kind object a neutral pose and records it in mBubbleEtc. It overwrites position,
// rotation and scale, so ScaleObject or an offset must come after it, or their effect is lost. The
// object must not be null; callers test the result of Create first.
void BubbleWidget::Attach(engine::Behaviour* kind, std::string_view name) {
    engine::GameObject* go = kind->gameObject();
    go->set_name(name);
    engine::Transform* t = go->transform();
    t->set_localPosition(engine::Vector3::zero());
    t->set_localRotation(engine::Quaternion::identity());
    t->set_localScale(engine::Vector3::one());
    mBubbleEtc = go;
}

void BubbleWidget::ShowColor(int32_t c) {
    const float S = BubblesFooter::PixelSizeF;
    // The random code is tested before the two-colour test and the table lookup, so it is never
    // split into two halves or used as an index.
    if (c == kRandomColor) {
        ShowMain(BubbleSprite::mBubbleName[BubbleSprite::cRandomIndex]);
        SetColorBubbleSize(S);
        return;
    }
    // A two-colour bubble is drawn with two sprites: the first colour on the main sprite from the
    // ordinary table, the second on mBubbleSprite2 from the fusion table. A half whose name is
    // empty is skipped without affecting the other one, and the common size is set in either case.
    if (CrossBoard::IsTwoColor(c)) {
        const std::string_view first = BubbleSprite::Name(BubbleSprite::mBubbleName, CrossBoard::FirstColor(c), c);
        const std::string_view second =
            BubbleSprite::Name(BubbleSprite::mBubbleFusionName, CrossBoard::SecondColor(c), c);
        if (!first.empty()) ShowMain(first);
        if (!second.empty()) {
            if (toolkit::Sprite* sprite2 = mBubbleSprite2.get()) {
                sprite2->set_spriteName(second);
                ShowSprite(sprite2, true);
            }
        }
        SetUnifiedBubbleSize(S);
        return;
    }
    // 0 to 9 name a colour sprite or none; anything else (100 and up, negatives) is no colour.
    const std::string_view name = BubbleSprite::Name(BubbleSprite::mBubbleName, c, c);
    // Without a name the method leaves before ShowMain and the size call, so the main sprite stays
    // as the reset left it.
    if (name.empty()) return;
    ShowMain(name);
    SetColorBubbleSize(S);
}

void BubbleWidget::ShowWood(int32_t c) {
    const std::string_view name = BubbleSprite::Name(BubbleSprite::mWoodName, c, c);
    if (name.empty()) return;
    toolkit::Sprite* wood = ShowMain(name);
    if (!wood) return;
    // Size, position and scale all go back to neutral, because the cases below divide by the
    // natural width and only some of them set a position.
    wood->MakePixelPerfect();
    wood->transform()->set_localPosition(engine::Vector3::zero());
    wood->transform()->set_localScale(engine::Vector3::one());
    const float S = BubblesFooter::PixelSizeF;
    const float P = BubblesFooter::PixelF;
    switch (c) {
        // Two cells wide: the centre moves half a pitch to the right, so the piece lies over its
        // own cell and the next one, the pair that GetWoodTwoPoints describes. The shift is
        // floored to whole pixels: a pitch of 75 gives a shift of 37 and a width of 150.
        case 2:
            SetLocal(wood, std::floor(P * 0.5f), 0);
            Scale(wood, 2.0 * P / wood->width(), Round::Down);
            break;
        // The sprite rises by half a row, 0.433 of the pitch, which puts its centre between its
        // own row and the row above, where GetWoodTriPoints finds the other two cells. A pitch of
        // 75 gives 32 after flooring.
        case 3:
            SetLocal(wood, 0, std::floor(P * kWoodTriRise));
            Scale(wood, 2.0 * P / wood->width(), Round::Down);
            break;
        // The piece stays centred on its own cell, so only its size changes.
        case 4:
            Scale(wood, 3.0 * Coordinate::SizeY() / wood->width(), Round::Down);
            break;
        default:  // one cell
            FitWidth(wood, S);
            break;
    }
}

void BubbleWidget::ArrangeLeavesDepth(const BubbleData::Bubble& info) {
    // Neighbouring leaves overlap; this fixes which one lies on top.
    const int32_t odd = (info.x & 1) + (info.y & 1);
    // Both coordinates even gives 3, one odd gives 2, both odd gives 0. Leaves next to each other
    // in a row therefore never share a depth: even rows alternate 3 and 2, odd rows 2 and 0.
    const int32_t extra = odd == 0 ? 3 : (odd == 1 ? 2 : 0);
    SetDepth(mBubbleSprite.get(), Dm() + extra);
}

// The switch only picks the handler and the width wanted on screen; the set-up after it is shared.
// A new monster kind needs a case here, since the default leaves without showing anything.
void BubbleWidget::ShowMonster(const BubbleData::Bubble& info) {
    const float S = BubblesFooter::PixelSizeF;
    EntityAIHandler* monster = nullptr;
    double size = 0;
    switch (info.t) {
        case BubbleType::BlackCat:
            monster = CatAIHandler::Create(gameObject());
            size = 1.8 * S;
            break;
        case BubbleType::Dog:
            monster = DogAIHandler::Create(gameObject());
            size = 2.0 * S;
            break;
        case BubbleType::Worm:
            monster = WormAIHandler::Create(gameObject());
            size = 3.0 * S;
            break;
        case BubbleType::Sparrow:
            monster = SparrowAIHandler::Create(gameObject());
            size = 2.0 * S;
            break;
        case BubbleType::Tree:
            monster = TreeDemonAIHandler::Create(gameObject());
            size = 3.0 * S - 10;
            break;
        case BubbleType::Owl:
            monster = OwlAIHandler::Create(gameObject());
            size = 3.0 * S;
            break;
        case BubbleType::Glowworm:
            monster = FireflyAIHandler::Create(gameObject());
            size = 2.0 * S + 16;
            break;
        case BubbleType::Snake:
            monster = SnakeAIHandler::Create(gameObject());
            size = 3.0 * S;
            break;
        case BubbleType::Spider:
            monster = SpiderAIHandler::Create(gameObject());
            size = 2.0 * S + 16;
            break;
        default:
            return;
    }
    if (!monster) return;
    monster->SetSpriteDepth(Dm() + 6);
    Attach(monster, "bossai");
    monster->mBubbleParent = this;
    // The size is measured against the monster's main sprite, and the whole object is scaled. With
    // S at 80 a BlackCat is to be 144 wide, so a sprite 288 wide gives a scale of 0.5.
    ScaleObject(monster, size, WidthOf(monster->mSprite.get()));
    // Reset comes last, when depth, pose, parent and scale are all in place for it.
    monster->Reset();
}

// Each kind is drawn either with the view's own sprites through ShowMain or with a handler object
// obtained from a Create call and hung on through Attach. A null handler skips its block, so
// nothing is shown for it. Sizes are given relative to S, the bubble size, or P, the cell pitch.
void BubbleWidget::ShowKind(const BubbleData::Bubble& info) {
    const float S = BubblesFooter::PixelSizeF;
    const float P = BubblesFooter::PixelF;
    const int32_t t = info.t;
    const int32_t c = info.c;
    engine::GameObject* self = gameObject();
    switch (t) {
        case BubbleType::Normal:
            ShowColor(c);
            return;
        case BubbleType::IceCube:
            if (IceCubeBubbleHandler* ice = IceCubeBubbleHandler::Create(self)) {
                Attach(ice, "icecube");
                ice->SetSprite(info);
                SetDepth(ice->mIceCube.get(), Dm());
            }
            return;
        case BubbleType::Copy:
            if (CopyBubbleHandler* copy = CopyBubbleHandler::Create(self)) {
                Attach(copy, "copybubble");
                SetDepth(copy->mBalloon.get(), Dm());
                SetDepth(copy->mShine.get(), Dm() + 2);
                ScaleObject(copy, S, HeightOf(copy->mBalloon.get()));
                copy->Play();
            }
            return;
        case BubbleType::Spike:
            if (SpikePinkHandler* spike = SpikePinkHandler::Create(self)) {
                Attach(spike, "spikepink");
                spike->SetSprite(BubbleSprite::GetUri(t));
                spike->SetSpriteDepth(Dm());
                ScaleObject(spike, S, WidthOf(spike->mSpike.get()));
            }
            return;
        case BubbleType::Morph: {
            ShowMain(BubbleSprite::GetUri(t));
            // The random code takes the first entry of the colour table here, not the random
            // sprite that ShowColor uses. If the name is empty, only the outer sprite is shown.
            const std::string_view inner =
                c == kRandomColor ? BubbleSprite::mBubbleName[0] : BubbleSprite::Name(BubbleSprite::mBubbleName, c, c);
            if (toolkit::Sprite* in = mBubbleInSpr.get(); in && !inner.empty()) {
                in->set_spriteName(inner);
                ShowSprite(in, true);
            }
            return;
        }
        case BubbleType::Lightning:
            if (LightningBubbleHandler* lightning = LightningBubbleHandler::Create(self)) {
                Attach(lightning, "lightning");
                SetDepth(lightning->mLightning.get(), Ds() + 2);
                SetDepth(lightning->mBalloon.get(), Dm());
                ScaleObject(lightning, S + 12, HeightOf(lightning->mBalloon.get()));
                lightning->Play();
            }
            return;
        case BubbleType::FruitPackItem:
            if (GoldBubbleHandler* box = GoldBubbleHandler::CreateFruitPackbox(self)) {
                Attach(box, "fruitpack");
                SetDepth(box->mBalloon.get(), Dm() + 4);
                FitWidth(box->mBalloon.get(), S + 8);
            }
            return;
        case BubbleType::Bomb:
            if (ItemBubbleHandler* bomb = ItemBubbleHandler::CreateFireBomb(self)) {
                Attach(bomb, "firebomb");
                toolkit::Sprite* balloon = bomb->mBalloon.get();
                SetDepth(balloon, Ds() + 2);
                // Attach neutralises only the handler's own transform. The balloon below it has a
                // position and rotation of its own, which are set here separately.
                SetLocal(balloon, 0, 0);
                if (balloon) balloon->transform()->set_localRotation(engine::Quaternion::identity());
                ScaleObject(bomb, S + 8, HeightOf(balloon));
            }
            return;
        case BubbleType::Rainbow:
            if (toolkit::Sprite* rainbow = ShowMain(BubbleSprite::GetUri(t))) {
                FitWidth(rainbow, S);
                SetLocal(rainbow, 0, 0);
            }
            return;
        case BubbleType::Cloud:
            if (CloudBubbleHandler* cloud = CloudBubbleHandler::Create(self)) {
                Attach(cloud, "cloudbubble");
                cloud->SetSprite(info);
                SetDepth(cloud->mCloudSprite.get(), Dm());
                FitWidth(cloud->mCloudSprite.get(), S - 8);
                cloud->Play();
            }
            return;
        case BubbleType::Wood:
            ShowWood(c);
            return;
        case BubbleType::Rocket:
            if (ItemBubbleHandler* rocket = ItemBubbleHandler::CreateFireRocket(self)) {
                Attach(rocket, "firerocket");
                toolkit::Sprite* balloon = rocket->mBalloon.get();
                SetDepth(balloon, Ds() + 2);
                // The turn is put on the balloon and not on the handler, whose rotation Attach has
                // just set to identity.
                if (balloon) balloon->transform()->set_localRotation(engine::Quaternion::Euler(0, 0, kRocketTurn));
                ScaleObject(rocket, S + 4, HeightOf(balloon));
            }
            return;
        case BubbleType::GoldCoin:
            if (GoldBubbleHandler* coin = GoldBubbleHandler::CreateCoin(self)) {
                Attach(coin, "goldcoin");
                coin->SetSprite(BubbleSprite::GetUri(t));
                SetDepth(coin->mGoldkey.get(), Di());
                SetDepth(coin->mBalloon.get(), Dm());
                FitWidth(coin->mBalloon.get(), S - 8);
                coin->Play();
            }
            return;
        case BubbleType::LargeBalloon: {
            const std::string_view name = BubbleSprite::Name(BubbleSprite::mBubbleName, c, c);
            if (name.empty()) return;
            if (toolkit::Sprite* balloon = ShowMain(name)) {
                balloon->MakePixelPerfect();
                // The factor is kept because the offset needs it too and Scale changes the width
                // it comes from. A natural width of 300 and a target of 210 give 0.7; four natural
                // pixels down are then -2.8, which Ceil turns into -2.
                const double f = 3.0 * Coordinate::SizeY() / balloon->width();
                Scale(balloon, f, Round::Down);
                SetLocal(balloon, 0, static_cast<float>(Ceil(-4.0 * f)));
            }
            return;
        }
        case BubbleType::Rope:
            if (toolkit::Sprite* rope = ShowMain(BubbleSprite::GetUri(t))) {
                SetDepth(rope, Dm() + 8);
                FitWidth(rope, kRopeWidth * P, Round::Down);
            }
            return;
        case BubbleType::ColorBottle:
            if (toolkit::Sprite* bottle = ShowMain(BubbleSprite::GetUri(t))) {
                SetDepth(bottle, Ds());
                FitWidth(bottle, S + 4);
            }
            return;
        case BubbleType::ColorMine:
            if (ColorMineHandler* mine = ColorMineHandler::Create(self)) {
                Attach(mine, "colormine");
                mine->SetSprite(BubbleSprite::Name(BubbleSprite::mColorMineName, c, c));
                SetDepth(mine->mColorMine.get(), Dm());
                SetDepth(mine->mGlow.get(), Ds() + 2);
                FitWidth(mine->mColorMine.get(), S, Round::Down);
            }
            return;
        case BubbleType::Leaves:
            if (toolkit::Sprite* leaves = ShowMain(BubbleSprite::GetUri(t))) FitWidth(leaves, S + 8);
            return;
        case BubbleType::GhostEnable:
        case BubbleType::GhostDisable:
            if (toolkit::Sprite* ghost = ShowMain(BubbleSprite::GetUri(t))) {
                // The enabled ghost writes full alpha explicitly, so its look does not depend on
                // the colour the sprite had before.
                ghost->set_color({1, 1, 1, t == BubbleType::GhostDisable ? kGhostDisableAlpha : 1.0f});
                FitWidth(ghost, S - 4);
            }
            return;
        case BubbleType::WaterBomb:
            if (WaterBalloonHandler* bomb = WaterBalloonHandler::CreateWaterBomb(self)) {
                Attach(bomb, "waterbomb");
                bomb->SetSprite(BubbleSprite::GetUri(t));
                SetDepth(bomb->mBalloon.get(), Dm());
                FitWidth(bomb->mBalloon.get(), S);
            }
            return;
        case BubbleType::Wing:
            if (WingBalloonHandler* wing = WingBalloonHandler::CreateWing(self)) {
                // Attach is not used here: it would record the wing in mBubbleEtc, while a wing
                // with a controller is held through animator. Position and rotation are therefore
                // left as they came from CreateWing, and only the scale is set.
                wing->gameObject()->set_name("wing");
                wing->SetSprite(BubbleSprite::Name(BubbleSprite::mBubbleName, c, c));
                wing->SetWingDepth(Dm() + 4);
                ScaleObject(wing, S, WidthOf(wing->mBalloon.get()));
                // The wing goes back to its pool through its controller; a wing without
                // one is kept as the kind object instead, so that it goes back all the same.
                if (auto* controller = wing->GetComponent<engine::Animator>()) {
                    animator = controller;
                    controller->Play("wingIdle");
                } else {
                    mBubbleEtc = wing->gameObject();
                }
            }
            return;
        case BubbleType::JuiceCupItem:
            if (GoldBubbleHandler* cup = GoldBubbleHandler::CreateJuiceCup(self)) {
                Attach(cup, "juicecup");
                SetDepth(cup->mBalloon.get(), Dm() + 4);
                FitHeight(cup->mBalloon.get(), S + 8);
            }
            return;
        case BubbleType::RotaryWheel:
            if (toolkit::Sprite* wheel = ShowMain(BubbleSprite::GetUri(t))) {
                SetDepth(wheel, Dm() + 8);
                wheel->MakePixelPerfect();
                // As with the large balloon, one factor serves both size and offset. With S at 80
                // and a natural width of 200 it is 0.8, so the wheel becomes 160 wide and moves up
                // by 2, from 1.6 rounded up.
                const double f = 2.0 * S / wheel->width();
                Scale(wheel, f, Round::Down);
                SetLocal(wheel, 0, static_cast<float>(Ceil(2.0 * f)));
            }
            return;
        case BubbleType::PaperPlane:
            if (PaperPlaneHandler* plane = PaperPlaneHandler::Create(self)) {
                Attach(plane, "paperplane");
                plane->SetSprite(BubbleSprite::GetUri(t));
                SetDepth(plane->mBalloon.get(), Dm());
                FitHeight(plane->mBalloon.get(), S - 4);
            }
            return;
        case BubbleType::SpikeEnable:
        case BubbleType::SpikeDisable:
            if (SpikeSleepyHandler* spike = SpikeSleepyHandler::Create(self)) {
                Attach(spike, "spikesleepy");
                spike->SetSprite(BubbleSprite::GetUri(t));
                spike->SetSleepyDepth(Dm());
                ScaleObject(spike, S, HeightOf(spike->mSpike.get()));
                // Both kinds share one handler, so the animation is stated either way: it runs for
                // the enabled spike and is stopped explicitly for the disabled one.
                if (t == BubbleType::SpikeEnable) {
                    spike->Play();
                } else {
                    spike->StopAnimation();
                }
            }
            return;
        case BubbleType::Waterballoon:
            if (WaterBalloonHandler* balloon = WaterBalloonHandler::Create(self)) {
                Attach(balloon, "waterballoon");
                balloon->SetSprite(BubbleSprite::GetUri(t));
                SetDepth(balloon->mBalloon.get(), Dm());
                FitWidth(balloon->mBalloon.get(), S - 8);
            }
            return;
        case BubbleType::BalloonBomb:
        case BubbleType::BalloonRocket:
        case BubbleType::BalloonRainbow: {
            ItemBubbleHandler* item = t == BubbleType::BalloonBomb     ? ItemBubbleHandler::CreateBomb(self)
                                      : t == BubbleType::BalloonRocket ? ItemBubbleHandler::CreateRocket(self)
                                                                       : ItemBubbleHandler::CreateRainbow(self);
            if (item) {
                Attach(item, "itemballoon");
                // All three kinds pass the sprite name of GoldCoin rather than their own; what
                // tells them apart is the Create call above.
                item->SetSprite(BubbleSprite::GetUri(BubbleType::GoldCoin));
                SetDepth(item->mItem.get(), Di());
                SetDepth(item->mBalloon.get(), Dm());
                FitWidth(item->mBalloon.get(), S - 8);
            }
            return;
        }
        case BubbleType::WaterFog:
            if (WaterBalloonHandler* fog = WaterBalloonHandler::CreateWaterFog(self)) {
                Attach(fog, "waterfog");
                fog->SetSprite(BubbleSprite::GetUri(t));
                SetDepth(fog->mBalloon.get(), Dm());
                FitHeight(fog->mBalloon.get(), S + 10);
                // The offset has to follow Attach, which sets the position to zero.
                fog->transform()->set_localPosition({kFogOffset, kFogOffset, 0});
            }
            return;
        case BubbleType::Fusion:
        case BubbleType::Pinata:
        case BubbleType::Bee:
        case BubbleType::Ladybird:
        case BubbleType::BoxingLargeBalloon:  // the owner cell draws the piece
        case BubbleType::BoxingWood:
        case BubbleType::BoxingIceCube:
            // These kinds set neither a sprite nor a kind object, so the view stays as the reset
            // left it. They are listed so that they do not reach the default, which would show a
            // sprite.
            return;
        default:
            // Monsters are recognised here by the board's own test instead of by cases. Every
            // other kind without a case gets the plain sprite for its type, with no size or depth
            // set here.
            if (CrossBoard::IsBossAIBubble(&info)) {
                ShowMonster(info);
                return;
            }
            ShowMain(BubbleSprite::GetUri(t));
            return;
    }
}

}  // namespace quillon

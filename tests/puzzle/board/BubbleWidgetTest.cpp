// The bubble view object on the sample's templates: binding, the views per kind (names,
// depths, sizes, points, kind objects and monsters), the burst parents without a
// controller, and what a view drops when it goes back to the pool.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "content/PrefabPoolExtensions.h"
#include "engine/Animator.h"
#include "puzzle/board/BrokenState.h"
#include "puzzle/board/BubbleState.h"
#include "puzzle/board/BubbleType.h"
#include "puzzle/board/BubbleWidget.h"
#include "puzzle/board/BubblesFooter.h"
#include "puzzle/board/CatAIHandler.h"
#include "puzzle/board/CloudBubbleHandler.h"
#include "puzzle/board/CopyCrackerHandler.h"
#include "puzzle/board/PlaceholderLog.h"
#include "support/BoardScope.h"
#include "support/SoundLog.h"
#include "toolkit/ToolkitAtlas.h"
#include "tween/Tweens.h"

namespace {

using quillon::BrokenState;
using quillon::BubblesFooter;
using quillon::BubbleState;
using quillon::BubbleType;
using quillon::BubbleWidget;
using quillon::PlaceholderLog;
using quillon::PrefabPoolExtensions;

// A null sprite counts as hidden. The sprite's own active flag is read, so an inactive parent
// makes no difference.
bool Shown(const toolkit::Sprite* sprite) { return sprite && sprite->gameObject()->activeSelf(); }

// What a sprite shows, for comparing two bindings.
struct Look {
    std::string name;
    bool shown = false;
    int width = 0, height = 0, depth = 0;
    engine::Color color;
    engine::Vector3 position, scale;
    // Compares the fields exactly, floats included, and takes in a field added later without
    // further work.
    bool operator==(const Look&) const = default;
};

Look LookOf(const toolkit::Sprite* s) {
    // Filled by position, so the order here has to follow the order of the fields in Look.
    return {s->spriteName(),
            Shown(s),
            s->width(),
            s->height(),
            s->depth(),
            s->color(),
            s->transform()->localPosition(),
            s->transform()->localScale()};
}

// The atlas of `sprite` gives the sprite `name` a rect of its own.
void GiveRect(toolkit::Sprite* sprite, std::string_view name, int w, int h) {
    toolkit::ToolkitAtlas* atlas = sprite->atlas();
    ASSERT_NE(atlas, nullptr);
    // The list is copied first, because ClearSprites empties the atlas before the entries are
    // added back. Entries other than the named one return unchanged, and an unknown name leaves
    // the atlas as it was.
    const std::vector<toolkit::SpriteData> sprites = atlas->spriteList();
    atlas->ClearSprites();
    for (toolkit::SpriteData data : sprites) {
        if (data.name == name) {
            data.width = w;
            data.height = h;
        }
        atlas->AddSprite(data);
    }
}

class BubbleWidgetTest : public testsupport::BoardScope {
protected:
    BubbleWidget* View() {
        BubbleWidget* view = BubbleWidget::Create(board->drawBoard.get());
        // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns
        // a value. Callers therefore check for null themselves.
        EXPECT_NE(view, nullptr) << log.Dump();
        return view;
    }
    BubbleWidget* Bound(int32_t t, int32_t c, int32_t depth = 0, int32_t x = 0, int32_t y = 0) {
        BubbleWidget* view = View();
        // Binds a fresh record at rest. The depth passed here feeds the view's own depth, which
        // tests read back through Dm.
        if (view) view->SetData(Record(t, c, x, y), BubbleState::Stay, depth);
        return view;
    }
    // The view's base depth. Expected sprite depths are written as an offset from it, so they hold
    // for whatever depth the view was bound at.
    int Dm(const BubbleWidget* view) const { return view->mDepthSprite + view->mDepthOffset; }
};

TEST_F(BubbleWidgetTest, BindingTwiceGivesTheSameViewAndOnlyCopyActs) {
    BubbleWidget* view = View();
    ASSERT_NE(view, nullptr);
    const auto rope = Record(BubbleType::Rope, 0);
    // Stale values put in on purpose, so that the checks after the binding show a reset and not
    // merely the defaults of a new view.
    view->mBubbleState = BubbleState::Match;
    view->mBrokenState = BrokenState::Damage;
    view->effectTime = 1.5f;
    view->SetData(Record(BubbleType::Cloud, 0), BubbleState::Match, 4);
    // SetData was handed Match, yet the view rests in Stay: the state argument selects an effect
    // for the binding and is not what the view is left in.
    EXPECT_EQ(view->mBubbleState, BubbleState::Stay);
    EXPECT_EQ(view->mBrokenState, BrokenState::Full);
    EXPECT_EQ(view->effectTime, 0);
    engine::GameObject* cloud = view->mBubbleEtc.get();
    ASSERT_NE(cloud, nullptr);
    ASSERT_NE(cloud->GetComponent<quillon::CloudBubbleHandler>(), nullptr);

    view->effectTime = 0.7f;
    view->SetData(rope, BubbleState::Drop, 4);
    EXPECT_EQ(view->effectTime, 0);
    // The raw pointer can still be read because a recycled object is switched off and kept, not
    // destroyed.
    EXPECT_FALSE(cloud->activeSelf()) << "the cloud went back to the pool";
    EXPECT_EQ(view->mBubbleEtc.get(), nullptr);
    const quillon::PrefabPoolCounts clouds = Counts(quillon::CloudBubbleHandler::kTemplate);
    EXPECT_EQ(clouds.spawns, 1);
    EXPECT_EQ(clouds.recycles, 1);

    const Look first = LookOf(view->mBubbleSprite.get());
    view->SetData(rope, BubbleState::Stay, 4);
    // Same record and depth but a different state argument, Drop before and Stay now. The look
    // must match in full, so nothing may add up from one binding to the next.
    EXPECT_EQ(LookOf(view->mBubbleSprite.get()), first);
    EXPECT_FALSE(Shown(view->mBubbleSprite2.get()));
    EXPECT_FALSE(Shown(view->mBubbleInSpr.get()));

    // The copy effect: its sound and a crack burst.
    testsupport::SoundLog sounds;
    // Goes through the states from Stay to PaperPlane except Copy; none of them may play the copy
    // sound or spawn a burst, so the counts of 1 below come from the Copy binding alone.
    for (int32_t state = BubbleState::Stay; state <= BubbleState::PaperPlane; ++state) {
        if (state != BubbleState::Copy) view->SetData(rope, state, 0);
    }
    EXPECT_EQ(sounds.Count(681), 0);
    EXPECT_EQ(Counts(quillon::CopyCrackerHandler::kTemplate).spawns, 0);
    view->SetData(rope, BubbleState::Copy, 0);
    EXPECT_EQ(sounds.Count(681), 1);
    EXPECT_EQ(Counts(quillon::CopyCrackerHandler::kTemplate).spawns, 1);
}

TEST_F(BubbleWidgetTest, ColoursAndTheirTables) {
    struct Case {
        int32_t t, c;
        const char* main;    // null: hidden
        const char* second;  // null: hidden
        const char* inner;   // null: hidden
        int32_t matchedColor;
        bool error;
    };
    // Below 10, c is a single colour. From 10 on, the units digit is the main colour and the tens
    // digit less one the second: 13 gives colour 3, yellow, with second colour 0, red. 99 shows
    // the random sprite on a plain bubble and the red inner sprite on a Morph. matchedColor keeps
    // c for a single colour, even for the invalid 8, and is -1 for the other rows.
    const Case cases[] = {
        {BubbleType::Normal, 5, "BBL-ORANGE", nullptr, nullptr, 5, false},
        {BubbleType::Normal, 13, "BBL-YELLOW", "FUSION-RED", nullptr, -1, false},
        {BubbleType::Normal, 53, "BBL-YELLOW", "FUSION-PINK", nullptr, -1, false},
        {BubbleType::Normal, 10, "BBL-RED", "FUSION-RED", nullptr, -1, false},
        {BubbleType::Normal, 7, "BBL-RANDOM", nullptr, nullptr, 7, false},
        {BubbleType::Normal, 99, "BBL-RANDOM", nullptr, nullptr, -1, false},
        {BubbleType::Morph, 99, "BBL-MORPH", nullptr, "BBL-RED", -1, false},
        {BubbleType::Morph, 2, "BBL-MORPH", nullptr, "BBL-BLUE", 2, false},
        {BubbleType::Normal, 100, nullptr, nullptr, nullptr, -1, true},
        {BubbleType::Normal, 8, nullptr, nullptr, nullptr, 8, true},
        {BubbleType::Normal, -3, nullptr, nullptr, nullptr, -1, true},
        {BubbleType::Normal, 85, "BBL-ORANGE", nullptr, nullptr, -1, true},  // second colour 7
        {BubbleType::Morph, 100, "BBL-MORPH", nullptr, nullptr, -1, true},
    };
    // One view serves the whole table, so a sprite shown for one row has to be hidden again by the
    // next: after colour 10, colour 7 must switch the second sprite off.
    BubbleWidget* view = View();
    ASSERT_NE(view, nullptr);
    for (const Case& k : cases) {
        // Cleared for each row, because the error is expected exactly once for a bad colour and
        // not at all for a good one.
        log.Clear();
        view->SetData(Record(k.t, k.c), BubbleState::Stay, 0);
        const std::string what = "t " + std::to_string(k.t) + " c " + std::to_string(k.c);
        EXPECT_EQ(Shown(view->mBubbleSprite.get()), k.main != nullptr) << what;
        if (k.main) {
            EXPECT_EQ(view->mBubbleSprite->spriteName(), k.main) << what;
        }
        EXPECT_EQ(Shown(view->mBubbleSprite2.get()), k.second != nullptr) << what;
        if (k.second) {
            EXPECT_EQ(view->mBubbleSprite2->spriteName(), k.second) << what;
        }
        EXPECT_EQ(Shown(view->mBubbleInSpr.get()), k.inner != nullptr) << what;
        if (k.inner) {
            EXPECT_EQ(view->mBubbleInSpr->spriteName(), k.inner) << what;
        }
        EXPECT_EQ(view->matchedColor, k.matchedColor) << what;
        // An invalid colour is logged, not fatal. What can still be drawn is drawn: 85 keeps its
        // orange main sprite and Morph 100 its own sprite, while the missing part stays hidden.
        EXPECT_EQ(log.Count("bubble color is not match - " + std::to_string(k.c)), k.error ? 1 : 0) << what << "\n"
                                                                                                    << log.Dump();
    }
}

TEST_F(BubbleWidgetTest, LeavesStackByCellGhostsFadeAtOnceWingsGoBackThroughTheirController) {
    struct Leaf {
        int32_t x, y, extra;
    };
    // The extra depth depends on the cell, which keeps neighbouring leaves apart. Cell 4,7 gets
    // the same 2 as cell 0,1; both have an even x and an odd y.
    for (const Leaf& leaf : {Leaf{0, 0, 3}, Leaf{1, 0, 2}, Leaf{0, 1, 2}, Leaf{1, 1, 0}, Leaf{4, 7, 2}}) {
        BubbleWidget* view = Bound(BubbleType::Leaves, 0, 4, leaf.x, leaf.y);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->mBubbleSprite->depth(), Dm(view) + leaf.extra) << leaf.x << "," << leaf.y;
    }

    BubbleWidget* ghost = Bound(BubbleType::GhostDisable, 0);
    ASSERT_NE(ghost, nullptr);
    EXPECT_FLOAT_EQ(ghost->mBubbleSprite->alpha(), 120.0f / 255.0f);
    // The alpha is right straight after the binding and has not moved 20 frames later, so no tween
    // is working on it.
    Frames(20);
    EXPECT_FLOAT_EQ(ghost->mBubbleSprite->alpha(), 120.0f / 255.0f) << "no fade";
    // Rebinding has to put the alpha back, or the sprite would stay at 120 / 255, about 0.47,
    // under its new kind.
    ghost->SetData(Record(BubbleType::GhostEnable, 0), BubbleState::Stay, 0);
    EXPECT_FLOAT_EQ(ghost->mBubbleSprite->alpha(), 1.0f);

    BubbleWidget* wing = Bound(BubbleType::Wing, 3);
    ASSERT_NE(wing, nullptr);
    engine::Animator* first = wing->animator.get();
    ASSERT_NE(first, nullptr);
    // A wing is held through the animator slot instead of mBubbleEtc, so the release on rebinding
    // has to look in both places.
    EXPECT_EQ(wing->mBubbleEtc.get(), nullptr) << "the wing is not the attached object";
    EXPECT_TRUE(first->GetCurrentAnimatorStateInfo(0).IsName("wingIdle"));
    EXPECT_EQ(first->transform()->parent(), wing->transform());
    wing->SetData(Record(BubbleType::Wing, 1), BubbleState::Stay, 0);
    const quillon::PrefabPoolCounts wings = Counts("addons/briskos/WingBalloon");
    // Two spawns against one recycle: the old wing was handed back and the new one is in use.
    // Counts are compared rather than pointers, since a pool can hand the same object out again.
    EXPECT_EQ(wings.spawns, 2);
    EXPECT_EQ(wings.recycles, 1) << "the first wing went back through the controller slot";
    ASSERT_NE(wing->animator.get(), nullptr);
    EXPECT_TRUE(wing->animator->gameObject()->activeSelf());
    EXPECT_EQ(wing->mBubbleEtc.get(), nullptr);
    // A kind without a wing must empty the animator slot too, which brings the recycles level with
    // the spawns.
    wing->SetData(Record(BubbleType::Normal, 1), BubbleState::Stay, 0);
    EXPECT_EQ(wing->animator.get(), nullptr);
    EXPECT_EQ(Counts("addons/briskos/WingBalloon").recycles, 2);
}

TEST_F(BubbleWidgetTest, SizesFollowTheCellSizeAndTheSpriteAtlas) {
    // The two sizes differ, so a kind that is sized from the wrong one shows up in the table
    // below.
    BubblesFooter::PixelSizeF = 64;
    BubblesFooter::PixelF = 60;
    struct Case {
        int32_t t, c;
        const char* sprite;
        int width, height, depthAbove;
        engine::Vector3 position;
    };
    // The sprites get a rect of 100 by 80, and the sizes follow its proportions: wood is 120 wide,
    // two cells of 60, hence 120 * 80 / 100 = 96 high, and sits 30 to the side, half a cell. The
    // plain bubble ignores the rect and stays 64 by 64.
    const Case cases[] = {
        {BubbleType::Rainbow, 0, "BBL-ITEM-RAINBOW", 64, 52, 0, {0, 0, 0}},
        {BubbleType::Rope, 0, "BBL-ROPE", 111, 89, 8, {0, 0, 0}},
        {BubbleType::LargeBalloon, 0, "BBL-RED", 155, 124, 0, {0, -6, 0}},
        {BubbleType::Wood, 2, "WOOD-BLOCK-LARGE-1", 120, 96, 0, {30, 0, 0}},
        {BubbleType::Normal, 3, "BBL-YELLOW", 64, 64, 0, {0, 0, 0}},
    };
    for (const Case& k : cases) {
        BubbleWidget* view = View();
        ASSERT_NE(view, nullptr);
        // The rect has to be in the atlas before SetData, which works out the size while binding.
        GiveRect(view->mBubbleSprite.get(), k.sprite, 100, 80);
        view->SetData(Record(k.t, k.c), BubbleState::Stay, 0);
        const toolkit::Sprite* main = view->mBubbleSprite.get();
        EXPECT_EQ(main->spriteName(), k.sprite);
        EXPECT_EQ(main->width(), k.width) << k.sprite;
        EXPECT_EQ(main->height(), k.height) << k.sprite;
        EXPECT_EQ(main->depth(), Dm(view) + k.depthAbove) << k.sprite;
        EXPECT_EQ(main->transform()->localPosition(), k.position) << k.sprite;
    }
    // Back to a plain bubble: the reset size, at rest.
    BubbleWidget* view = Bound(BubbleType::Wood, 2);
    // Wood leaves a width and a sideways offset of its own behind, and the plain binding has to
    // undo both.
    view->SetData(Record(BubbleType::Normal, 0), BubbleState::Stay, 0);
    EXPECT_EQ(view->mBubbleSprite->width(), 64);
    EXPECT_EQ(view->mBubbleSprite->transform()->localPosition(), engine::Vector3::zero());
}

TEST_F(BubbleWidgetTest, PointsFollowTheKindOfEveryRebuild) {
    struct Case {
        int32_t t;
        int32_t pop, drop;
    };
    // The plain kind comes first and last, so points left over from the kinds in between, 50 or 0,
    // would be noticed on the final row.
    const Case cases[] = {{BubbleType::Normal, 10, 20}, {BubbleType::IceCube, 50, 50},  {BubbleType::Cloud, 50, 10},
                          {BubbleType::GoldCoin, 0, 0}, {BubbleType::PaperPlane, 0, 0}, {BubbleType::BlackCat, 0, 0},
                          {BubbleType::Normal, 10, 20}};
    BubbleWidget* view = View();
    ASSERT_NE(view, nullptr);
    for (const Case& k : cases) {
        view->SetData(Record(k.t, 0), BubbleState::Stay, 0);
        EXPECT_EQ(view->GetPopScore(), k.pop) << k.t;
        EXPECT_EQ(view->GetDropScore(), k.drop) << k.t;
    }
    // The animations rebuild after changing the kind in place.
    view->mBubbleInfo->t = BubbleType::Cloud;
    // The record's kind was changed without a new SetData, so DoDataExchange alone has to refresh
    // the points. A drop score of 20 here would still be the plain bubble's.
    view->DoDataExchange();
    EXPECT_EQ(view->GetDropScore(), 10);
    view->mBubbleInfo->t = BubbleType::Normal;
    view->DoDataExchange();
    EXPECT_EQ(view->GetPopScore(), 10);
    EXPECT_EQ(view->GetDropScore(), 20);
}

TEST_F(BubbleWidgetTest, AMonsterCellCarriesItsMonster) {
    const float S = BubblesFooter::PixelSizeF;
    BubbleWidget* view = Bound(BubbleType::BlackCat, 0, 0, 3, 2);
    ASSERT_NE(view, nullptr);
    engine::GameObject* go = view->mBubbleEtc.get();
    ASSERT_NE(go, nullptr);
    auto* cat = go->GetComponent<quillon::CatAIHandler>();
    ASSERT_NE(cat, nullptr);
    EXPECT_EQ(go->transform()->parent(), view->transform());
    EXPECT_EQ(cat->mBubbleParent.get(), view);
    EXPECT_EQ(cat->GetIsBubbleType(), BubbleType::BlackCat);
    ASSERT_NE(cat->mSprite.get(), nullptr);
    // The body and the two parts of the life bar take rising depths, 6, 9 and 10 above the view,
    // so the order among them holds at whatever depth the view is bound.
    EXPECT_EQ(cat->mSprite->depth(), Dm(view) + 6);
    ASSERT_NE(cat->mLifeBar.get(), nullptr);
    EXPECT_EQ(cat->mLifeBar->backgroundWidget->depth(), Dm(view) + 9);
    EXPECT_EQ(cat->mLifeBar->foregroundWidget->depth(), Dm(view) + 10);
    // The monster is scaled to 1.8 cells wide whatever the width of its sprite. With a cell of 64
    // and a sprite 100 wide the factor would be 1.8 * 64 / 100 = 1.152.
    EXPECT_FLOAT_EQ(go->transform()->localScale().x, 1.8f * S / static_cast<float>(cat->mSprite->width()));
    EXPECT_EQ(go->transform()->localPosition(), engine::Vector3::zero());
    // Reset: the body at rest, the bar shown full, the frames locked.
    EXPECT_EQ(cat->mSprite->transform()->localPosition(), cat->mRelOffset);
    EXPECT_TRUE(cat->mLifeBar->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(cat->mLifeBar->value(), 1);
    EXPECT_FALSE(cat->mAnimCtrl->isPlaying());

    // A hit lowers the bar; a killing one hides it and asks for the death routine.
    cat->Hitted(25);
    // A hit of 25 takes a quarter off the bar, so full life is 100.
    EXPECT_FLOAT_EQ(cat->mLifeBar->value(), 0.75f);
    EXPECT_TRUE(cat->mBeHit);
    // Far more than the 75 left: the life stops at 0 and does not go down to -425.
    cat->Hitted(500);
    EXPECT_TRUE(cat->IsDead());
    EXPECT_EQ(cat->mLifeValue, 0);
    EXPECT_FALSE(cat->mLifeBar->gameObject()->activeSelf());
    // No frame has run since the hit, so the death routine is started by Hitted itself.
    EXPECT_TRUE(cat->IsCoroutineRunning("CoDead"));

    // Rebound as a bubble, the monster goes back to its pool.
    view->SetData(Record(BubbleType::Normal, 0), BubbleState::Stay, 0);
    // The monster is let go by the rebinding even though it is dead and its death routine was
    // still running.
    EXPECT_EQ(Counts(quillon::CatAIHandler::kTemplate).recycles, 1);
}

TEST_F(BubbleWidgetTest, WithoutAControllerBurstsAndLabelsGoUnderTheViewsParent) {
    BubbleWidget* view = Bound(BubbleType::Normal, 2);
    ASSERT_NE(view, nullptr);
    // With no controller to supply the effect layers, both fall back to the object the view was
    // created under.
    EXPECT_EQ(view->mEffectBoard.get(), board->drawBoard.get());
    EXPECT_EQ(view->mGoodJobEtc.get(), board->drawBoard.get());
}

TEST_F(BubbleWidgetTest, ADisabledViewFinishesItsTweensResetsItsSpritesAndLetsGoOfItsMonster) {
    BubbleWidget* holder = Bound(BubbleType::BlackCat, 0);
    BubbleWidget* view = Bound(BubbleType::Normal, 53);
    ASSERT_TRUE(holder && view);
    // The view merely points at a monster that belongs to the holder; the holder stays bound, so
    // what is tested is the letting go of the pointer and not a recycled monster.
    view->mBossAIObj = holder->mBubbleEtc->GetComponent<quillon::CatAIHandler>();
    ASSERT_TRUE(view->mBossAIObj);
    // The tweens of a view are tagged with this string, the instance id as text, and that tag is
    // how the disabled view finds them.
    EXPECT_EQ(view->GameObjectUniqueIDStr, std::to_string(view->gameObject()->GetInstanceID()));

    int completed = 0;
    // Ten seconds long, so after two frames it is hardly under way. Reaching 500 below can then
    // come only from completing the tween early.
    tween::Tweens::MoveLocal(view->transform(), {0, 500, 0}, 10)
        .SetId(view->GameObjectUniqueIDStr)
        .OnComplete([&completed] { ++completed; });
    // An odd colour, so that the reset to the default on recycling can be told from a sprite that
    // was not touched.
    view->mBubbleSprite->set_color({1, 0, 0, 0.5f});
    Frames(2);
    EXPECT_TRUE(tween::Tweens::IsTweening(view->GameObjectUniqueIDStr));

    // Completing has to come before killing: a killed tween would stop where it was, and its
    // callback would not run.
    PrefabPoolExtensions::GreenRecycle(view->gameObject());
    EXPECT_EQ(completed, 1) << "completed first";
    EXPECT_FALSE(tween::Tweens::IsTweening(view->GameObjectUniqueIDStr)) << "then killed";
    // The end value of the tween, applied when it was completed and left in place by the
    // recycling.
    EXPECT_EQ(view->transform()->localPosition().y, 500);
    EXPECT_FALSE(Shown(view->mBubbleSprite.get()));
    EXPECT_EQ(view->mBubbleSprite->color(), engine::Color{});
    EXPECT_FALSE(view->mBossAIObj);
    EXPECT_EQ(PlaceholderLog::Count(view, "StopTail"), 1);
    const quillon::PrefabPoolCounts views = Counts(BubbleWidget::kTemplate);
    // The holder and the view were both spawned, and just the view has gone back.
    EXPECT_EQ(views.spawns, 2);
    EXPECT_EQ(views.recycles, 1);
}

TEST_F(BubbleWidgetTest, TheWaterShellAndTheRestPosition) {
    engine::GameObject* shell = BubbleWidget::CreateShell(board->drawBoard.get());
    ASSERT_NE(shell, nullptr) << log.Dump();
    EXPECT_EQ(shell->transform()->parent(), board->drawBoard->transform());

    BubbleWidget* view = Bound(BubbleType::Normal, 1, 0, 3, 2);
    // State and position are both put out of order, so that SetReStayPosition has something to
    // correct in each.
    view->mBubbleState = BubbleState::Fly;
    view->transform()->set_localPosition({5, 5, 5});
    view->SetReStayPosition();
    EXPECT_EQ(view->mBubbleState, BubbleState::Stay);
    // The rest position is worked out from the cell in the bound record, 3,2, and not from a
    // position remembered earlier.
    EXPECT_EQ(view->transform()->localPosition(), BubblesFooter::coordinate.PuzzleToWorld(3, 2, true));
}

}  // namespace

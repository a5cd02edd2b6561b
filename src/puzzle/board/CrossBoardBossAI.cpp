// The board's services for monsters: calls into the behaviour on a monster cell, the hit
// check after a shot lands, frame animations and portraits, cells made or changed on a
// monster's behalf, and the candidate cells of spells.
#include <array>
#include <memory>

#include "app/FWDebugUtil.h"
#include "app/GameDefine.h"
#include "content/AssetBundleManager.h"
#include "engine/ObjectTemplate.h"
#include "engine/Random.h"
#include "puzzle/board/BubbleState.h"
#include "puzzle/board/BubbleType.h"
#include "puzzle/board/BubblesFooter.h"
#include "puzzle/board/CrossBoard.h"
#include "puzzle/board/EntityAIHandler.h"
#include "puzzle/loop/BubblePuzzle.h"
#include "toolkit/SpriteAnimation.h"
#include "toolkit/ToolkitAtlas.h"
#include "ui/PooledList.h"

namespace quillon {
namespace {

constexpr std::string_view kPortraitSprite = "idle-01";
constexpr std::string_view kPortraitPrefix = "idle-";
constexpr int32_t kPortraitFps = 4;
// These two bounds guard the subtraction that turns a kind into an index of ATLAS_BossAI, so they
// must keep matching the first and last entries of that table.
constexpr int32_t kFirstPortraitKind = BubbleType::BlackCat;
constexpr int32_t kLastPortraitKind = BubbleType::Eagle;

// The behaviour on a monster cell's kind object, or none.
EntityAIHandler* MonsterOf(const BubbleWidget* bubble) {
    // A view without a kind object and a kind object without the behaviour both give none, so
    // callers test only the result.
    const engine::GameObject* etc = bubble ? bubble->mBubbleEtc.get() : nullptr;
    return etc ? etc->GetComponent<EntityAIHandler>() : nullptr;
}

// One atlas instance per portrait name (the kinds without portraits of their own share
// the cat's), parked inactive at the top of the scene; it goes with the scene.
std::array<engine::Ref<toolkit::ToolkitAtlas>, CrossBoard::ATLAS_BossAI.size()> sPortraits;

// Loads a portrait on first use and keeps it under the lowest index with the same name. A failed
// load is not remembered, so the next call tries again.
toolkit::ToolkitAtlas* PortraitAtlas(size_t index) {
    const std::string_view name = CrossBoard::ATLAS_BossAI[index];
    size_t slot = index;
    // Entries 0, 9 and 10 name the same atlas: index 10 stops at i = 0 and takes slot 0, so the
    // three share one instance.
    for (size_t i = 0; i < index; ++i) {
        if (CrossBoard::ATLAS_BossAI[i] == name) {
            slot = i;
            break;
        }
    }
    if (toolkit::ToolkitAtlas* kept = sPortraits[slot].get()) return kept;
    const engine::ObjectTemplate* tpl = AssetBundleManager::Load<engine::ObjectTemplate>(name);
    engine::GameObject* go = tpl ? tpl->Instantiate(nullptr) : nullptr;
    if (!go) return nullptr;
    toolkit::ToolkitAtlas* atlas = go->GetComponent<toolkit::ToolkitAtlas>();
    if (!atlas) {
        FWDebugUtil::LogWarning("[CrossBoard] the portrait template {0} carries no atlas", name);
        // Without this the useless instance would stay in the scene, and each further call would
        // add another.
        engine::Object::Destroy(go);
        return nullptr;
    }
    go->set_name(name);
    go->SetActive(false);
    sPortraits[slot] = atlas;
    return atlas;
}

// A new record of kind `t` and colour `c` at the view's own cell, bound in `Stay` at its
// depth offset.
void Rebind(BubbleWidget* bubbleItem, int32_t t, int32_t c) {
    // The view must already hold a record, since the cell is read from it. A fresh record is bound
    // instead of changing the old one, which others may still share. The layers are not touched:
    // the view keeps its place in them.
    if (!bubbleItem) return;
    auto record = std::make_shared<BubbleData::Bubble>();
    record->x = bubbleItem->mBubbleInfo->x;
    record->y = bubbleItem->mBubbleInfo->y;
    record->c = c;
    record->t = t;
    bubbleItem->SetData(record, BubbleState::Stay, bubbleItem->mDepthOffset);
}

}  // namespace

BubblePuzzle* CrossBoard::PC() { return BubblePuzzle::main; }

void CrossBoard::BossAIBubble_SpellCast(BubbleWidget* bubble) {
    // Held as a Ref because the round step may destroy the behaviour; it is tested again before
    // the mark is cleared. Clearing comes last, so the step still runs with the mark the last
    // landed shot left.
    const engine::Ref<EntityAIHandler> ai = MonsterOf(bubble);
    if (!ai) return;
    ai->SpellCast();
    if (ai) ai->SetNeighborPark(false);
}

void CrossBoard::BossAIBubble_SkipCast(BubbleWidget* bubble) {
    if (EntityAIHandler* ai = MonsterOf(bubble)) ai->SkipCast();
}

void CrossBoard::BossAIBubble_InitBoard(BubbleWidget* bubble) {
    if (EntityAIHandler* ai = MonsterOf(bubble)) ai->InitBoard();
}

void CrossBoard::BossAIBubble_HideLifeBar(BubbleWidget* bubble) {
    const EntityAIHandler* ai = MonsterOf(bubble);
    if (toolkit::ProgressBar* bar = ai ? ai->mLifeBar.get() : nullptr) bar->gameObject()->SetActive(false);
}

bool CrossBoard::BossAIBubble_Hitted(BubbleWidget* bubble) {
    const engine::Ref<EntityAIHandler> ai = MonsterOf(bubble);
    if (!ai) return false;
    // A monster already dead takes no second hit but still answers true. If the hit destroys the
    // behaviour the answer is false, so false does not prove that the monster lives.
    if (!ai->IsDead()) ai->Hitted(GameDefine::attackSpin());
    return ai && ai->IsDead();
}

bool CrossBoard::BossAIBubble_IsDead(BubbleWidget* bubble) {
    const EntityAIHandler* ai = MonsterOf(bubble);
    return ai && ai->IsDead();
}

// Works in two passes: it first collects the views around the landing cell, then hits the monsters
// among them, because a death handled in the second pass can change the cells the first one reads.
void CrossBoard::BossAIBubble_CheckHitted(BubbleWidget* shooter) {
    // Bombs and rockets hit monsters through their own areas.
    if (!shooter || IsItemAVE(shooter->mBubbleInfo.get())) return;
    const BlockPoint at = shooter->GetIsPoint();
    // A shot that is no cell of the board lies beside nothing.
    if (!IsValidPoint(at)) return;
    PooledList<BlockPoint> nextTo;
    BubblesFooter::GetNeighborPoints(at, *nextTo);
    PooledList<BlockPoint> rings;
    BubblesFooter::GetNeighbor2Points(*rings, at, 2);
    PooledList<engine::Ref<BubbleWidget>> found;
    // Get answers none for points off the lattice, so the ring points near an edge need no check
    // of their own.
    for (int i = 0; i < rings->Count(); ++i) {
        if (BubbleWidget* view = Get((*rings)[i])) found->Add(view);
    }
    // Only a monster's own cell counts, never the proxies of its body.
    for (int i = 0; i < found->Count(); ++i) {
        // Tested again for each entry, since handling an earlier monster in this loop may have
        // taken this view or its kind object away.
        BubbleWidget* monster = (*found)[i].get();
        if (!monster || !monster->mBubbleEtc || !IsBossAIBubble(monster->mBubbleInfo.get())) continue;
        const engine::Ref<EntityAIHandler> ai = MonsterOf(monster);
        if (!ai) continue;
        if (!ai->IsDead()) {
            const int32_t reach = ai->HitRound();
            // A reach of 2 accepts every monster found; a reach of 1 only one in a cell directly
            // beside the shot. A monster two cells away with reach 1 is therefore found but not
            // hit, and its mark is cleared.
            if (reach >= 2 || (reach == 1 && RoundAdjacent(*nextTo, monster->GetIsPoint()))) {
                // Set before the hit, so the behaviour already carries the mark while it handles
                // the hit.
                ai->SetNeighborPark(true);
                BossAIBubble_Hitted(monster);
            } else {
                ai->SetNeighborPark(false);
            }
        }
        // Asked outside the branch above, so a monster that was dead before this shot is handed
        // over too, whatever its reach.
        if (!ai || !ai->IsDead()) continue;
        if (BubblePuzzle* puzzle = PC()) puzzle->BossAIBubble_DeadGrid(monster);
    }
}

void CrossBoard::BossAIBubble_LockFrame(toolkit::SpriteAnimation* animCtrl) {
    if (!animCtrl) return;
    animCtrl->ResetToBeginning();
    animCtrl->Pause();
}

void CrossBoard::BossAIBubble_PlayAnimation(toolkit::SpriteAnimation* animCtrl, std::string_view prefix, bool isLoop,
                                            int32_t fps) {
    if (!animCtrl) return;
    animCtrl->framesPerSecond = fps;
    animCtrl->namePrefix = prefix;
    animCtrl->loop = isLoop;
    // The frames of this prefix in the sprite's atlas as it is now, which a portrait may
    // just have changed.
    animCtrl->RebuildSpriteList();
    animCtrl->ResetToBeginning();
    animCtrl->Play();
}

void CrossBoard::BossAIBubble_TutoFace(toolkit::Sprite* FACE, int32_t BossType) {
    if (!FACE) return;
    // Must come before the cast below: a kind under the first would wrap to a huge index. Kind
    // 2003, for example, gives index 3, the bird.
    if (BossType < kFirstPortraitKind || BossType > kLastPortraitKind) {
        FWDebugUtil::LogWarning("[CrossBoard] no portrait for the monster kind {0}", BossType);
        return;
    }
    if (toolkit::ToolkitAtlas* atlas = PortraitAtlas(static_cast<size_t>(BossType - kFirstPortraitKind))) {
        FACE->set_atlas(atlas);
        FACE->set_spriteName(kPortraitSprite);
    }
    // Runs after the atlas is set because the frame list is rebuilt from the sprite's current
    // atlas. It also runs when the portrait failed to load, then with the atlas the sprite had.
    if (auto* anim = FACE->GetComponent<toolkit::SpriteAnimation>()) {
        BossAIBubble_PlayAnimation(anim, kPortraitPrefix, true, kPortraitFps);
    }
}

BubbleWidget* CrossBoard::SpawnServiceCell(const BlockPoint& point, int32_t t, int32_t c, int32_t depth) {
    // Growing comes first because IsValidPoint rejects rows past the current height: on a board of
    // 100 rows, row 120 becomes valid only after 50 rows are added. Column 9 of a short row, which
    // has 9 cells, is still refused.
    if (!GrowTo(point.y) || !IsValidPoint(point)) {
        FWDebugUtil::LogWarning("[CrossBoard] no cell of kind {0} at ({1}, {2}): it is off the board", t, point.x,
                                point.y);
        return nullptr;
    }
    auto record = std::make_shared<BubbleData::Bubble>();
    record->x = point.x;
    record->y = point.y;
    record->c = c;
    record->t = t;
    // The view is not in any layer yet; the caller has to store it, or the board will not find it.
    return SpawnCell(record, depth);
}

BubbleWidget* CrossBoard::CreateFogCover(const BlockPoint& point, int32_t FogTypeCover, int32_t depth) {
    BubbleWidget* view = SpawnServiceCell(point, FogTypeCover, 0, depth);
    // Only the cover layer changes, so the bubble under the fog stays in its cell.
    if (view) Store(gridCover, point.x, point.y, view);
    return view;
}

BubbleWidget* CrossBoard::BossAIBubble_CreateNormal(const BlockPoint& pp, int32_t color) {
    BubbleWidget* view = SpawnServiceCell(pp, BubbleType::Normal, color, kBubbleDepth);
    if (view) Store(grid, pp.x, pp.y, view);
    return view;
}

void CrossBoard::CreateVaryBubble(BubbleWidget* bubbleItem, int32_t color) {
    Rebind(bubbleItem, BubbleType::Normal, color);
}

void CrossBoard::CreateCopyBubble(BubbleWidget* bubbleItem) { Rebind(bubbleItem, BubbleType::Copy, 0); }

void CrossBoard::GetRemainCoverableBubbles(ViewList& list, int32_t offset, bool isInScreen) const {
    // Rows above the last row mark are scanned even when empty: with a mark of 12, an empty row 5
    // is passed over, while an empty row 12 ends the scan.
    ScanRows(grid, ScreenStartRow(offset, isInScreen), mBoardLastCols,
             [this, &list](BubbleWidget* view, int32_t x, int32_t y) {
                 // Any cover rules a bubble out, a rope included.
                 if (!gridCover.Get(x, y) && IsCoverableColorType(view->mBubbleInfo->t)) list.Add(view);
             });
}

void CrossBoard::GetRemainNormalBubbles(ViewList& list, int32_t offset, int32_t excludeColor, bool isInScreen) const {
    ScanRows(grid, ScreenStartRow(offset, isInScreen), mBoardLastCols,
             [&list, excludeColor](BubbleWidget* view, int32_t, int32_t) {
                 // Covers are not looked at here, unlike in the other two candidate lists, so a
                 // roped or fogged bubble can be listed.
                 if (view->GetIsNormal() && view->mBubbleInfo->c != excludeColor) list.Add(view);
             });
}

void CrossBoard::GetRemainReplacementBubbles(ViewList& list, int32_t offset, bool isInScreen) const {
    ScanRows(grid, ScreenStartRow(offset, isInScreen), mBoardLastCols,
             [this, &list](BubbleWidget* view, int32_t x, int32_t y) {
                 if (!gridCover.Get(x, y) && IsReplacementType(view->mBubbleInfo->t) && !IsTreeGrabType(view)) {
                     list.Add(view);
                 }
             });
}

BubbleWidget* CrossBoard::GetBubbleBelowY(const ViewList& remainList, int32_t Y) {
    // Rows count downward, so below means a greater y; row Y itself does not qualify. Empty
    // entries are skipped.
    const auto below = [Y](const BubbleWidget* view) { return view && view->mBubbleInfo->y > Y; };
    int32_t n = 0;
    for (int i = 0; i < remainList.Count(); ++i) {
        if (below(remainList[i].get())) ++n;
    }
    // Returns before the draw, so a list without candidates leaves the random stream where it was.
    if (n == 0) return nullptr;
    int32_t pick = engine::Random::Range(0, n);
    for (int i = 0; i < remainList.Count(); ++i) {
        BubbleWidget* view = remainList[i].get();
        // The pick counts down only on views that qualify. With rows 3, 7, 5, 9 and Y = 4 there
        // are three; a pick of 1 passes row 7 and returns the view in row 5.
        if (below(view) && pick-- == 0) return view;
    }
    return nullptr;
}

}  // namespace quillon

// The resolution of a landed shot: the flood and the areas it sets off, the covers and
// creators of popped cells, the pops by kind and their completions.
//
// Completions:            leaves matchBubbles  scores  back to the pool
//   CoAnimationMatch...         yes              yes       yes
//   CoAnimationMatch2...        yes              yes       no (the bubble stays)
//   CoAnimationMatch3...        yes              no        yes
//   CoAnimationLeaves...        no               no        yes
// A completion of an older level (a pop still running when a level loads) only gives its
// view back, so the old pop's points never reach the new level's score.
#include <algorithm>
#include <cmath>

#include "app/AudioSourceMgr.h"
#include "app/CoroutineTool.h"
#include "app/CoroutineToolX.h"
#include "content/PrefabPoolExtensions.h"
#include "puzzle/board/BrokenState.h"
#include "puzzle/board/BubbleState.h"
#include "puzzle/board/BubbleType.h"
#include "puzzle/board/BubbleWidget.h"
#include "puzzle/board/BubblesFooter.h"
#include "puzzle/board/CrossBoard.h"
#include "puzzle/board/EntityAIHandler.h"
#include "puzzle/board/FrameMatrix.h"
#include "engine/Time.h"
#include "puzzle/board/PlaceholderLog.h"
#include "puzzle/loop/BubblePuzzle.h"
#include "puzzle/loop/BubbleSound.h"
#include "toolkit/Label.h"
#include "ui/PooledList.h"

namespace quillon {
namespace {

// Reads the record unchecked, as does CellOf below: callers must know the bubble is not null and
// has a record. IsKind is the variant for a bubble that may lack either.
int32_t KindOf(const BubbleWidget* bubble) { return bubble->mBubbleInfo->t; }
BlockPoint CellOf(const BubbleWidget* bubble) { return {bubble->mBubbleInfo->x, bubble->mBubbleInfo->y}; }
// True for a bubble caught by lightning, a bomb or a rocket rather than by a colour match.
// CoMatchEffect uses it to tell area hits on AI pieces from plain ones.
bool InAreaState(const BubbleWidget* bubble) {
    const int32_t s = bubble->mBubbleState;
    return s == BubbleState::LightningMatch || s == BubbleState::BombMatch || s == BubbleState::RocketMatch;
}
bool IsKind(const BubbleWidget* bubble, int32_t t) { return bubble && bubble->mBubbleInfo && KindOf(bubble) == t; }

// A proxy of `kind` that belongs to `owner`: a neighbouring piece's proxies stay.
bool IsProxyOf(const BubbleWidget* proxy, const BubbleWidget* owner, int32_t kind) {
    // The kind test comes first and also covers null, so the proxy is not read when there is none.
    return IsKind(proxy, kind) && proxy->mBoxingPoint == CellOf(owner);
}

}  // namespace

// Stamps the bubble before the routine starts, because a pop that completes in its first step
// already has CompletePop reading the stamp.
void BubblePuzzle::StartPop(std::string_view name, BubbleWidget* bubble, engine::Routine routine) {
    bubble->mPopGeneration = mLevelGeneration;
    CoroutineToolX::X_StartBoostCoroutine(this, name, std::move(routine));
}

// Adds a bubble to the running combo once; a second call returns false and adds no points. The
// first call decides: a bubble entered with `scored` false does not gain pop score from a later
// call with true. The score itself grows only when the pop completes.
bool BubblePuzzle::TrackPop(BubbleWidget* bubble, bool scored) {
    auto& tracked = mComboScore.matchBubbles;
    if (std::find(tracked.begin(), tracked.end(), bubble) != tracked.end()) return false;
    tracked.emplace_back(bubble);
    if (scored) {
        mComboScore.popScore += bubble->GetPopScore();
        // The pops of one resolution share their parent: one matrix to the world for them
        // all, where each world position would walk the whole chain of parents.
        const engine::Transform* t = bubble->transform();
        // Ten bubbles under one parent build the matrix once. The cached frame holds for one
        // resolution, and Match clears it at the start of the next.
        if (t->parent() != mTrackFrame) {
            mTrackFrame = t->parent();
            mTrackToWorld = LocalToAncestor(mTrackFrame, nullptr);
        }
        mComboScore.popComboPositions.push_back(mTrackToWorld.MultiplyPoint3x4(t->localPosition()));
    }
    return true;
}

// Takes the bubble off the tracked list and does nothing when it is not there. The pop score and
// position that TrackPop added stay.
void BubblePuzzle::Untrack(BubbleWidget* bubble) {
    auto& tracked = mComboScore.matchBubbles;
    tracked.erase(std::remove(tracked.begin(), tracked.end(), bubble), tracked.end());
}

// Common end of the pops; the four wrappers below differ only in their flags. For a pop of the
// current level the flags decide. For an older one they are ignored, and even a pop that would
// keep its bubble gives the view back.
void BubblePuzzle::CompletePop(BubbleWidget* bubble, int32_t points, bool tracked, bool scored, bool recycle) {
    if (!bubble) return;
    BubblePuzzle* pc = main;
    if (pc && bubble->mPopGeneration == pc->mLevelGeneration) {
        // Untracked before the score change is announced, so whoever reacts to it no longer finds
        // this bubble among the running pops.
        if (tracked) pc->Untrack(bubble);
        if (scored) {
            pc->mComboScore.score += points;
            pc->ScoreChanged();
        }
    } else {
        // Of an older level: the view goes back unless the new level has it on its board.
        const CrossBoard* board = pc ? pc->grid.get() : nullptr;
        // A pooled view may already serve the new level. If the new board holds this very view in
        // its cell, recycling it would pull a live bubble off the board.
        recycle = !(board && board->Get(CellOf(bubble)) == bubble);
    }
    if (recycle && bubble->gameObject()->activeSelf()) PrefabPoolExtensions::GreenRecycle(bubble->gameObject());
}

void BubblePuzzle::CoAnimationMatchCompleteFunc(BubbleWidget* b, int32_t points) {
    CompletePop(b, points, true, true, true);
}
void BubblePuzzle::CoAnimationMatch2CompleteFunc(BubbleWidget* b, int32_t points) {
    CompletePop(b, points, true, true, false);
}
void BubblePuzzle::CoAnimationMatch3CompleteFunc(BubbleWidget* b, int32_t points) {
    CompletePop(b, points, true, false, true);
}
void BubblePuzzle::CoAnimationLeavesCompleteFunc(BubbleWidget* b, int32_t points) {
    CompletePop(b, points, false, false, true);
}

// Orders by effect time, compared in thousandths of a second: 0.5 against 0.25 gives 250, so the
// left one goes later, and the reverse gives -250.
int32_t BubblePuzzle::CoEffectTimeArraySort(BubbleWidget* const& left, BubbleWidget* const& right) {
    return static_cast<int32_t>(std::ceil((left->effectTime - right->effectTime) * 1000.0f));
}

// Floods outward from the shot over neighbours that match its colour and stops as soon as three
// bubbles are counted. It changes nothing on the board. `visited` is both the list of cells still
// to expand and the record of those already seen.
bool BubblePuzzle::IsMatchable(BubbleWidget* shot) const {
    const CrossBoard* board = grid.get();
    if (!board || !shot || !shot->mBubbleInfo) return false;
    const int32_t color = shot->mBubbleInfo->c;
    PooledList<BubbleWidget*> visited;
    visited->Add(shot);
    // The shot counts as the first of the three.
    int32_t count = 1;
    BubblesFooter::NeighborArray cells{};
    // The list grows while it is walked, so the count is read again on each pass and no iterator
    // is kept.
    for (int i = 0; i < visited->Count(); ++i) {
        const int32_t n = BubblesFooter::GetNeighborPoints(CellOf((*visited)[i]), cells);
        for (int32_t k = 0; k < n; ++k) {
            BubbleWidget* b = board->Get(cells[static_cast<size_t>(k)]);
            if (!b || visited->Contains(b)) continue;
            const BubbleWidget* cover = board->GetCover(cells[static_cast<size_t>(k)]);
            // Leaves and covers that cannot be destroyed block the flood: the bubble beneath is
            // neither counted nor passed through. Other covers let it through.
            if (cover && (KindOf(cover) == BubbleType::Leaves || !IsDestroyType(KindOf(cover)))) continue;
            const int32_t t = KindOf(b);
            if (!IsMatchTarget(b, color) || !IsDestroyType(t) || !CrossBoard::IsColorType(t)) continue;
            visited->Add(b);
            // A large balloon's proxies carry the flood on but add nothing to the count. The shot,
            // one normal bubble and two proxies make 2, which is no match; one more normal bubble
            // makes 3.
            if (t != BubbleType::BoxingLargeBalloon && ++count > 2) return true;
        }
    }
    return false;
}

// Resolves a landed shot in one go: collects the matched area, lets the shot act on its
// neighbours, runs the queue through CoMatchEffect, drops what is no longer linked, then plays
// sounds and prepares the next shooter. The order matters, as later steps read the board and the
// counts left by earlier ones.
void BubblePuzzle::Match() {
    CrossBoard* board = grid.get();
    BubbleWidget* shot = moveShooter.get();
    if (!board) return;
    // Without a usable shot the turn still has to end: the per-turn bubble changes run and a new
    // shooter is made, or the game would wait with nothing to fire.
    if (!shot || !shot->mBubbleInfo) {
        board->SetRemainGhost();
        ChangeMorphBubble(NonFunction);
        ChangeGhostBubble(NonFunction);
        ChangeSpikeBubble(NonFunction);
        mShooterState = ShooterState::Stay;
        GenerateShooter(false, true);
        return;
    }
    mTrackFrame = nullptr;  // the board may have moved since the last resolution
    PooledList<BubbleWidget*> processed, queue;
    // Begins with one empty wave, so without a match the loops over it simply do nothing.
    MatchWaves area(1);
    // Taken before anything is changed and used again below, where only a matchless shot can burst
    // on a spike.
    const bool matchable = IsMatchable(shot);
    // A shot of a kind that needs no colour opens its area even without three of a colour.
    if (matchable || IsMatchableWithoutColor(KindOf(shot))) {
        area = GetMatchArea(shot, shot->mBubbleInfo->c, 0, true, *queue);
        for (const MatchWave& wave : area) {
            for (BubbleWidget* b : wave) {
                // A rocket is left out of the tracked list and the pop score here, but is still
                // queued with its wave further down.
                if (KindOf(b) != BubbleType::Rocket) TrackPop(b, true);
            }
        }
    }
    // The shot's neighbours: leaves and fog go, kinds that a touch sets off join, a
    // matchless shot bursts on a spike.
    const BlockPoint at = CellOf(shot);
    // Borrowed from a pool and given back by PutList after the loop, so do not leave the function
    // in between.
    CrossBoard::ViewList* around = CrossBoard::ViewList::GetList();
    board->GetNeighborBubbles(*around, at.x, at.y);
    for (int i = 0; i < around->Count(); ++i) {
        BubbleWidget* n = (*around)[i].get();
        if (!n) continue;
        const BlockPoint cell = CellOf(n);
        BubbleWidget* cover = board->GetCover(cell);
        // An indestructible cover shields its cell fully: neither the cover nor the bubble under
        // it reacts to the touch.
        if (cover && !IsDestroyType(KindOf(cover))) continue;
        if (IsKind(cover, BubbleType::Leaves)) {
            // The cover leaves the board's data at once, while its view plays on and returns to
            // the pool when the animation completes.
            board->DestroyCover(cell.x, cell.y);
            StartPop("CoAnimationLeaves", cover, cover->CoAnimationLeaves(0, 1, true, CoAnimationLeavesCompleteFunc));
        } else if (IsKind(cover, BubbleType::WaterFog)) {
            board->DestroyCover(cell.x, cell.y);
            StartPop("CoAnimationWaterFog", cover, cover->CoAnimationOvergo(1, false, CoAnimationLeavesCompleteFunc));
        }
        const int32_t t = KindOf(n);
        if (IsMatchableWithoutColor(t)) {
            // CoMatchEffect reads the kind and colour of the hitter from here to choose the pop.
            n->mHitBubble = shot;
            // Time 0 puts a touched water bomb at the front when the queue is sorted.
            if (t == BubbleType::WaterBomb) n->effectTime = 0;
            // A touch on any proxy cell of a large ice cube is passed to the owning piece. Two
            // touched cells of one cube then queue the owner once, so it loses one layer and not
            // two.
            if (t == BubbleType::BoxingIceCube) {
                if (BubbleWidget* owner = board->Get(n->mBoxingPoint)) {
                    n = owner;
                    n->mHitBubble = shot;
                }
            }
            if (!queue->Contains(n)) queue->Add(n);
            // Tracked without score, so a touched piece is listed in the combo but adds nothing to
            // the pop score at this point.
            TrackPop(n, false);
        }
        // The state changes to Spike with the first spike found, so a shot touching two of them
        // bursts once.
        if (!matchable && shot->mBubbleState == BubbleState::Stay && IsAroundMatchBubble(t)) {
            shot->mBubbleState = BubbleState::Spike;
            CoroutineToolX::X_StartBoostCoroutine(this, "CoSpikeBubble", CoSpikeBubble(shot));
        }
    }
    CrossBoard::ViewList::PutList(around);
    for (const MatchWave& wave : area) {
        for (BubbleWidget* b : wave) {
            b->mHitBubble = shot;
            // Added without a duplicate check, as a neighbour may be queued already; CoMatchEffect
            // passes over a bubble that is in its processed list.
            queue->Add(b);
        }
    }
    if (queue->Count() > 0) {
        queue->Sort(CoEffectTimeArraySort);
        // The routine gets pointers to lists that live in this function, and the count is read
        // right after the start. This works because CoMatchEffect empties the queue before its
        // only yield. A wait added inside its loop would leave it using lists that are gone.
        CoroutineToolX::X_StartBoostCoroutine(this, "CoMatchEffect", CoMatchEffect(&*queue, 1, &*processed));
    }
    // Run after the pops have cleared their cells, so the search for unlinked bubbles sees the
    // board without them.
    board->SetRemainGhost();
    SetUnlinkBubbles();
    mMatchPump.matchCount = processed->Count();
    const int32_t count = mMatchPump.matchCount;
    // Counts of 12 and more, 7 to 11, and 3 to 6 each have their own sound; 1 and 2 have none.
    const int32_t sound = count > 11 ? 604 : count > 6 ? 603 : count > 2 ? 601 : 0;
    if (sound) AudioSourceMgr::PlaySound(sound, false, -1, -1, 0);
    // Anything processed breaks the row of misses that leads to the award board.
    if (count != 0) {
        mShooterAwardCount = 0;
    } else {
        if (shot->mBubbleState == BubbleState::Spike) {
            AudioSourceMgr::PlaySound(BubbleSound::SPIKE_POP, false, -1, -1, 0);
        } else {
            BubbleSound::RandomParking();
        }
        // The counter rises only once the award tick has passed. The fourth counted miss in a row
        // opens the board, and it stays above the limit until a shot hits something.
        if (mRadishAwardTick < engine::Time::tickMs() && ++mShooterAwardCount > 3) ShowAwardRadishBoard(true);
    }
    ChangeMorphBubble(NonFunction);
    ChangeGhostBubble(NonFunction);
    ChangeSpikeBubble(NonFunction);
    GenerateShooter(false, true);
}

// Pops the shot without score and frees its cell. It never waits, so the cell is already empty
// when Match looks for unlinked bubbles.
engine::Routine BubblePuzzle::CoSpikeBubble(BubbleWidget* shot) {
    StartPop("CoAnimationSpike", shot, shot->CoAnimationMatch(0, false, shot->mBubbleInfo->c, CoAnimationMatch3CompleteFunc));
    const BlockPoint at = CellOf(shot);
    if (CrossBoard* board = grid.get()) board->Destroy(at.x, at.y, false);
    co_return;
}

// Decides what happens to the cover over a bubble about to pop. False means the cover holds and
// the bubble stays; true lets the bubble go on to its pop, whether or not the cover went too.
bool BubblePuzzle::MatchCover(BubbleWidget* bubble, int32_t x, int32_t y) {
    CrossBoard* board = grid.get();
    BubbleWidget* cover = board->GetCover(x, y);
    if (!cover) return true;
    if (!IsDestroyType(KindOf(cover))) {
        // The bubble will not pop, so no completion would ever take it off the tracked list.
        Untrack(bubble);
        return false;
    }
    const BubbleWidget* hit = bubble->mHitBubble.get();
    const int32_t hitKind = hit && hit->mBubbleInfo ? KindOf(hit) : -1;
    const bool area = hitKind == BubbleType::Lightning || hitKind == BubbleType::Bomb ||
                      hitKind == BubbleType::Rainbow || hitKind == BubbleType::Rocket;
    // Lightning, bomb, rainbow and rocket hits remove the cover outright. Other hits need
    // IsDeleteCover to agree, and a colour bottle or a paper plane never removes it.
    if (!area && (!IsDeleteCover(cover, bubble) || hitKind == BubbleType::ColorBottle ||
                  hitKind == BubbleType::PaperPlane)) {
        return true;
    }
    board->DestroyCover(x, y);
    // Started with the bubble's own effect time, so cover and bubble go together.
    StartPop("CoAnimationCoverMatch", cover,
             cover->CoAnimationCoverMatch(bubble->effectTime, true, CoAnimationMatchCompleteFunc));
    return true;
}

// Removes a cover at once, testing neither its kind nor what hit it, so the caller must already
// know that it may go.
void BubblePuzzle::MatchCoverEffect(int32_t x, int32_t y) {
    CrossBoard* board = grid.get();
    BubbleWidget* cover = board ? board->GetCover(x, y) : nullptr;
    if (!cover) return;
    board->DestroyCover(x, y);
    StartPop("CoAnimationCoverMatch", cover, cover->CoAnimationCoverMatch(0, true, CoAnimationMatchCompleteFunc));
}

// Only a bee or a ladybird is removed with its bubble; other creators stay. CoMatchEffect calls
// this before MatchCover, so the creator goes even when a cover then saves the bubble.
void BubblePuzzle::MatchCreator(BubbleWidget* bubble, int32_t x, int32_t y) {
    CrossBoard* board = grid.get();
    BubbleWidget* creator = board->GetCreator(x, y);
    if (!IsKind(creator, BubbleType::Bee) && !IsKind(creator, BubbleType::Ladybird)) return;
    board->DestroyCreator(x, y);
    StartPop("CoAnimationEtc", creator, creator->CoAnimationEtc(bubble->effectTime, true, CoAnimationMatchCompleteFunc));
}

// Works through the queue from the front, earliest effect first, and picks one pop per bubble by
// kind, state and hitter. Special bubbles add their own area to the queue, which is how chain
// reactions spread. `matchBubbles` collects what was handled, and Match takes its count for the
// sound and the award. The loop must stay free of waits.
engine::Routine BubblePuzzle::CoMatchEffect(BubbleQueue* waveMatchBubbles, int32_t efxSoundIndex,
                                            BubbleQueue* matchBubbles) {
    CrossBoard* board = grid.get();
    BubbleWidget* shot = moveShooter.get();
    CrossBoard::ViewList* around = CrossBoard::ViewList::GetList();
    BubbleQueue& queue = *waveMatchBubbles;
    BubbleQueue& processed = *matchBubbles;
    while (queue.Count() > 0) {
        BubbleWidget* bubble = queue[0];
        queue.RemoveAt(0);
        if (processed.Contains(bubble)) continue;
        // Entered before the kind is known. Several branches for bubbles that stay on the board
        // take it out again, so those do not count as popped.
        processed.Add(bubble);
        const BlockPoint cell = CellOf(bubble);
        MatchCreator(bubble, cell.x, cell.y);
        if (!MatchCover(bubble, cell.x, cell.y)) continue;
        around->Clear();
        board->GetNeighborBubbles(*around, cell.x, cell.y);
        for (int i = 0; i < around->Count(); ++i) {
            const BubbleWidget* n = (*around)[i].get();
            if (!n) continue;
            const BlockPoint nc = CellOf(n);
            BubbleWidget* leaves = board->GetCover(nc);
            // A pop blows the leaves off the cells around it, while the bubbles under them stay.
            if (!IsKind(leaves, BubbleType::Leaves)) continue;
            board->DestroyCover(nc.x, nc.y);
            StartPop("CoAnimationLeaves", leaves,
                     leaves->CoAnimationLeaves(n->effectTime, efxSoundIndex, true, CoAnimationLeavesCompleteFunc));
        }
        const int32_t t = KindOf(bubble);
        const float delay = bubble->effectTime;
        const BubbleWidget* hit = bubble->mHitBubble.get();
        const int32_t hitKind = hit && hit->mBubbleInfo ? KindOf(hit) : -1;
        // For bubbles that leave the board: frees the cell, then starts the pop. Branches that
        // call StartPop directly keep the bubble in its cell or handle the cell themselves.
        auto pop = [&](std::string_view name, engine::Routine routine) {
            board->Destroy(cell.x, cell.y, false);
            StartPop(name, bubble, std::move(routine));
        };
        if (IsSpecialBubble(t)) {
            if (t != BubbleType::Rocket) board->Destroy(cell.x, cell.y, false);
            StartPop("CoAnimationSpecialMatch", bubble,
                     bubble->CoAnimationSpecialMatch(delay, true, CoAnimationMatchCompleteFunc));
            // Match has already collected the shot's own area, so it is not gathered a second
            // time.
            if (bubble == shot) continue;
            // What a water bomb catches starts one EffectSpace after the bomb itself; other
            // specials set off their area at their own time.
            const float offset = delay + (t == BubbleType::WaterBomb ? EffectSpace : 0);
            const MatchWaves area = GetMatchArea(bubble, -1, offset, true, queue);
            for (const MatchWave& wave : area) {
                for (BubbleWidget* b : wave) {
                    // Skipping bubbles already queued or handled also ends the chain when two
                    // specials lie in each other's area.
                    if (b == bubble || queue.Contains(b) || processed.Contains(b)) continue;
                    b->mHitBubble = bubble;
                    queue.Add(b);
                    TrackPop(b, true);
                }
            }
            // The new bubbles may be due before ones already waiting, so the order has to be
            // restored before the next is taken.
            queue.Sort(CoEffectTimeArraySort);
        } else if (!IsAroundMatchState(bubble)) {
            // A bubble in a state that cannot be matched stays where it is and counts for nothing.
            Untrack(bubble);
            processed.Remove(bubble);
        } else if (IsItemPlusBubble(t)) {
            pop("CoAnimationPlusOvergo", bubble->CoAnimationOvergo(1, false, CoAnimationMatchCompleteFunc));
        } else if (t == BubbleType::BoxingAI) {
            // An AI piece's cell is not popped here. A plain hit remains in the processed count,
            // while one from lightning, a bomb or a rocket does not.
            Untrack(bubble);
            if (InAreaState(bubble)) processed.Remove(bubble);
        } else if (CrossBoard::IsBossAIBubble(bubble->mBubbleInfo.get())) {
            Untrack(bubble);
            if (InAreaState(bubble)) {
                processed.Remove(bubble);
                // Bosses take damage here only from area hits; when the hit call returns true, the
                // boss's cells are cleared as well.
                if (CrossBoard::BossAIBubble_Hitted(bubble)) BossAIBubble_DeadGrid(bubble);
            }
        } else if (t == BubbleType::FruitPackItem) {
            pop("CoAnimationGoldKey", bubble->CoAnimationOvergo(1, false, CoAnimationMatchCompleteFunc));
        } else if (t == BubbleType::IceCube) {
            AudioSourceMgr::PlaySound(BubbleSound::ICE_CUBE, false, -1, -1, 0);
            // Each hit takes one layer and leaves the cube on the board. At a state of 2, two hits
            // wear it down and the third pops it.
            if (bubble->mBrokenState > 0) {
                Untrack(bubble);
                --bubble->mBrokenState;
                bubble->SetIceLongstop();
                bubble->AnimationStorm();
            } else {
                // The proxies go first, while the owner is still on the board with the hitter and
                // state they copy.
                if (bubble->mBubbleInfo->c > 0) SetGridUnlinkIceCube(bubble);
                pop("CoAnimationIceCube",
                    bubble->CoAnimationIceCube(delay, efxSoundIndex, true, CoAnimationMatchCompleteFunc));
            }
        } else if (t == BubbleType::Cloud) {
            pop("CoAnimationCloud", bubble->CoAnimationCloud(delay, efxSoundIndex, true, CoAnimationMatchCompleteFunc));
        } else if (t == BubbleType::Copy &&
                   (bubble->mBubbleState == BubbleState::Stay || bubble->mBubbleState == BubbleState::Match)) {
            // A copy bubble turns into a normal one instead of popping, so it is neither tracked
            // nor counted.
            Untrack(bubble);
            processed.Remove(bubble);
            AnimationMatchCopyBubble(bubble);
        } else if (CrossBoard::IsColorType(t) && hitKind == BubbleType::ColorBottle &&
                   bubble->mBubbleState == BubbleState::ColorBottleMatch) {
            if (CrossBoard::IsLargeGridBalloon(bubble->mBubbleInfo.get())) {
                // A large balloon covers several cells, so its proxies must take the new colour
                // too, or later floods would read the old one there.
                SetGridDyeingLargeBalloon(bubble, hit->matchedColor);
            }
            bubble->matchedColor = hit->matchedColor;
            // No Destroy here: the bubble is recoloured in place, and the chosen completion scores
            // without recycling it.
            StartPop("CoAnimationColorBottleMatch", bubble,
                     bubble->CoAnimationMatch(delay, false, bubble->matchedColor, CoAnimationMatch2CompleteFunc));
        } else if (CrossBoard::IsColorType(t) && hitKind == BubbleType::ColorMine &&
                   bubble->mBubbleState == BubbleState::ColorMineMatch) {
            bubble->matchedColor = hit->mBubbleInfo->c;
            // Normal bubbles with a colour value of 10 or more stay on the board after a colour
            // mine; the other colour bubbles it reaches are popped.
            if (t == BubbleType::Normal && bubble->mBubbleInfo->c >= 10) {
                StartPop("CoAnimationColorMineMatch", bubble,
                         bubble->CoAnimationMatch(delay, true, bubble->matchedColor, CoAnimationMatch2CompleteFunc));
            } else {
                pop("CoAnimationColorMineSpecialMatch",
                    bubble->CoAnimationMatch(delay, true, bubble->matchedColor, CoAnimationMatchCompleteFunc));
            }
        } else if (t == BubbleType::Normal && bubble->mBubbleInfo->c >= 10 &&
                   bubble->mBubbleState != BubbleState::Match && !(hit && hit->GetIsItemSpecial())) {
            // Takes the hitter's colour only when no colour was set earlier.
            if (bubble->matchedColor == -1 && hit) bubble->matchedColor = hit->mBubbleInfo->c;
            // Lightning removes the bubble, while the other hits that reach this branch leave it
            // in its cell.
            if (bubble->mBubbleState == BubbleState::LightningMatch) {
                pop("CoAnimationLightningMatch",
                    bubble->CoAnimationMatch(delay, true, bubble->matchedColor, CoAnimationMatchCompleteFunc));
            } else {
                StartPop("CoAnimationColorMatch", bubble,
                         bubble->CoAnimationMatch(delay, true, bubble->matchedColor, CoAnimationMatch2CompleteFunc));
            }
        } else {
            // Pieces spanning several cells release their proxies before their own cell is
            // cleared.
            if (t == BubbleType::Wood) SetGridUnlinkWood(bubble);
            if (t == BubbleType::LargeBalloon) SetGridUnlinkLargeBalloon(bubble);
            // A colour of -1 stands for no hitter, as in a bubble reached without `mHitBubble`.
            const int32_t color = hit && hit->mBubbleInfo ? hit->mBubbleInfo->c : -1;
            pop("CoAnimationMatch", bubble->CoAnimationMatch(delay, true, color, CoAnimationMatchCompleteFunc));
        }
    }
    CrossBoard::ViewList::PutList(around);
    // The only suspension, placed after the last use of the queue and the processed list, which
    // belong to the caller.
    co_yield nullptr;
}

// Rewrites the kind in the existing record and applies it again, so the bubble keeps its cell and
// colour and can be matched as a normal one from then on.
void BubblePuzzle::AnimationMatchCopyBubble(BubbleWidget* bubble) {
    bubble->mBubbleInfo->t = BubbleType::Normal;
    bubble->SetData(bubble->mBubbleInfo, BubbleState::Copy, 0);
    EntityAIHandler* holder = bubble->mBossAIObj.get();
    if (holder && holder->GetIsBubbleType() == BubbleType::Glowworm) {
        // The link is cleared before the glowworm is told, so its handler finds the bubble already
        // released.
        bubble->mBossAIObj.reset();
        holder->OnMatchHitted(bubble);
    }
}

// Pops one proxy of a larger piece. An ice cube's proxy ends in the completion that adds points,
// other kinds in the one that does not.
void BubblePuzzle::PopProxy(BubbleWidget* proxy) {
    if (KindOf(proxy) == BubbleType::BoxingIceCube) {
        StartPop("CoAnimationIceCube", proxy,
                 proxy->CoAnimationIceCube(proxy->effectTime, 0, false, CoAnimationMatchCompleteFunc));
    } else {
        StartPop("CoAnimationMatch", proxy,
                 proxy->CoAnimationMatch(proxy->effectTime, false, 0, CoAnimationMatch3CompleteFunc));
    }
}

// Takes a piece's proxies off the board together with their owner. They normally pop at once with
// the owner's hitter and state. When a paper plane hit a large balloon, they are only stored in
// `mPlaneProxies` for PaperPlaneCrashWithGridUnlinkLargeBalloon to pop later.
void BubblePuzzle::UnlinkPieceProxies(BubbleWidget* owner) {
    CrossBoard* board = grid.get();
    if (!board || !owner || !owner->mBubbleInfo) return;
    PooledList<BlockPoint> cells;
    const int32_t proxyKind = board->GetPieceProxyPoints(*owner->mBubbleInfo, *cells);
    // A paper plane's target keeps its proxies until the plane crashes.
    const bool byPlane =
        KindOf(owner) == BubbleType::LargeBalloon && IsKind(owner->mHitBubble.get(), BubbleType::PaperPlane);
    size_t kept = 0;
    for (int i = 0; i < cells->Count(); ++i) {
        const BlockPoint cell = (*cells)[i];
        BubbleWidget* proxy = board->Get(cell);
        // Neighbouring cells may hold proxies of another piece of the same kind, which must stay.
        if (!IsProxyOf(proxy, owner, proxyKind)) continue;
        proxy->mBrokenState = BrokenState::Damage;
        if (byPlane) {
            proxy->mHitBubble = nullptr;
            proxy->mBubbleState = BubbleState::Match;
            // The bound keeps the write inside the owner's fixed set of slots.
            if (kept < owner->mPlaneProxies.size()) owner->mPlaneProxies[kept++] = proxy;
        } else {
            // Hitter and state are copied before the pop starts, so the proxy's animation can go
            // by the same cause as its owner's.
            proxy->mHitBubble = owner->mHitBubble;
            proxy->mBubbleState = owner->mBubbleState;
            PopProxy(proxy);
        }
        // The cell is freed in both cases, so a stored proxy is still a view but no longer part of
        // the board.
        board->Destroy(cell.x, cell.y, false);
    }
}

// The three names share one routine, which finds the piece's cells and proxy kind from the owner's
// record.
void BubblePuzzle::SetGridUnlinkIceCube(BubbleWidget* bubble) { UnlinkPieceProxies(bubble); }
void BubblePuzzle::SetGridUnlinkWood(BubbleWidget* bubble) { UnlinkPieceProxies(bubble); }
void BubblePuzzle::SetGridUnlinkLargeBalloon(BubbleWidget* bubble) { UnlinkPieceProxies(bubble); }

// Changes the colour in the records of this balloon's proxies and starts no animation for them.
// Proxies of a balloon next to it keep theirs.
void BubblePuzzle::SetGridDyeingLargeBalloon(BubbleWidget* bubble, int32_t color) {
    CrossBoard* board = grid.get();
    if (!board || !bubble || !bubble->mBubbleInfo) return;
    BubblesFooter::NeighborArray cells{};
    const int32_t n = BubblesFooter::GetNeighborPoints(CellOf(bubble), cells);
    for (int32_t k = 0; k < n; ++k) {
        BubbleWidget* proxy = board->Get(cells[static_cast<size_t>(k)]);
        if (IsProxyOf(proxy, bubble, BubbleType::BoxingLargeBalloon)) proxy->mBubbleInfo->c = color;
    }
}

// Second half of a paper plane's hit on a large balloon: pops the proxies that UnlinkPieceProxies
// held back. It does nothing for any other kind of bubble.
void BubblePuzzle::PaperPlaneCrashWithGridUnlinkLargeBalloon(BubbleWidget* bubble) {
    CrossBoard* board = grid.get();
    if (!CrossBoard::PC() || !board || !bubble || !CrossBoard::IsLargeGridBalloon(bubble->mBubbleInfo.get())) return;
    const auto crash = [this](BubbleWidget* proxy) {
        proxy->mBrokenState = BrokenState::Damage;
        // The hitter is cleared and the state set to Match, so the proxy pops as part of a plain
        // match.
        proxy->mHitBubble = nullptr;
        proxy->mBubbleState = BubbleState::Match;
        PopProxy(proxy);
    };
    // Those a resolution marked and took off the board, then any still in their cells.
    for (engine::Ref<BubbleWidget>& kept : bubble->mPlaneProxies) {
        if (BubbleWidget* proxy = kept.get()) crash(proxy);
        // The slot is emptied so a second crash cannot pop the same proxy again.
        kept = nullptr;
    }
    BubblesFooter::NeighborArray cells{};
    const int32_t n = BubblesFooter::GetNeighborPoints(CellOf(bubble), cells);
    for (int32_t k = 0; k < n; ++k) {
        const BlockPoint cell = cells[static_cast<size_t>(k)];
        BubbleWidget* proxy = board->Get(cell);
        if (!IsProxyOf(proxy, bubble, BubbleType::BoxingLargeBalloon)) continue;
        crash(proxy);
        // Needed only for proxies found in their cells; the stored ones were taken off the board
        // when they were set aside.
        board->Destroy(cell.x, cell.y, false);
    }
}

}  // namespace quillon

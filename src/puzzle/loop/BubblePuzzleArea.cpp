// The match areas: the colour flood in waves and the area of each special kind, which
// also marks its bubbles with the states the resolution reads.
#include <cmath>
#include <cstdlib>

#include "engine/Random.h"
#include "engine/Transform.h"
#include "puzzle/board/BubbleState.h"
#include "puzzle/board/BubbleType.h"
#include "puzzle/board/BubbleWidget.h"
#include "puzzle/board/BubblesFooter.h"
#include "puzzle/board/CrossBoard.h"
#include "puzzle/loop/BubblePuzzle.h"
#include "ui/PooledList.h"

namespace quillon {
namespace {

using MatchWaves = BubblePuzzle::MatchWaves;

// The small readers below go straight through mBubbleInfo, so a bubble passed to them must be
// non-null and carry its info.
BlockPoint CellOf(const BubbleWidget* bubble) { return {bubble->mBubbleInfo->x, bubble->mBubbleInfo->y}; }
int32_t KindOf(const BubbleWidget* bubble) { return bubble->mBubbleInfo->t; }
int32_t ColorOf(const BubbleWidget* bubble) { return bubble->mBubbleInfo->c; }

// Only a Normal bubble can carry two colours, packed in one number from 10 up; below 10 the number
// is the colour itself.
bool IsTwoColor(const BubbleWidget* bubble) {
    return KindOf(bubble) == BubbleType::Normal && ColorOf(bubble) >= 10;
}
int32_t FirstColor(int32_t c) { return c % 10; }
// The tens digit holds the second colour plus one, so that colour 0 can still be packed into a
// number of at least 10. For c = 23 the first colour is 3 and the second 2 - 1 = 1; for c = 15
// they are 5 and 0.
int32_t SecondColor(int32_t c) { return std::max(0, c / 10 - 1); }
// A two-colour bubble answers to either half, so 23 has colours 3 and 1. For the rest the raw
// number must be equal.
bool HasColor(const BubbleWidget* bubble, int32_t color) {
    const int32_t c = ColorOf(bubble);
    if (!IsTwoColor(bubble)) return c == color;
    return FirstColor(c) == color || SecondColor(c) == color;
}

bool IsLeaves(const BubbleWidget* cover) { return cover && KindOf(cover) == BubbleType::Leaves; }
// A cover that lets no flood through.
bool StopsFlood(const BubbleWidget* cover) {
    // Leaves stop the flood whatever IsDestroyType says of them; no cover at all lets it pass.
    return cover && (KindOf(cover) == BubbleType::Leaves || !BubblePuzzle::IsDestroyType(KindOf(cover)));
}
bool IsPieceProxy(int32_t t) {
    return t == BubbleType::BoxingLargeBalloon || t == BubbleType::BoxingWood || t == BubbleType::BoxingIceCube;
}

// The bubble a special area takes at `point`: none for an empty cell or a monster body
// proxy; a piece's proxy stands for its owner (none when that cell is empty).
BubbleWidget* AreaBubble(const CrossBoard& grid, const BlockPoint& point) {
    BubbleWidget* bubble = grid.Get(point);
    if (!bubble || KindOf(bubble) == BubbleType::BoxingAI) return nullptr;
    // Several cells of one large piece lead to the same owner here, which is why callers test Seen
    // before they take the result.
    if (IsPieceProxy(KindOf(bubble))) return grid.Get(bubble->mBoxingPoint);
    return bubble;
}

// One special area under construction: wave 0 and its seen-list.
class SpecialArea {
public:
    // The special goes in first and counts as seen, so when the area later runs over its own cell
    // it is neither listed twice nor given a match state in place of ownState.
    SpecialArea(BubbleWidget* special, int32_t ownState, float offsetTime) : mWaves(1) {
        special->mBubbleState = ownState;
        special->effectTime = offsetTime;
        mWaves[0].push_back(special);
        mSeen->Add(special);
    }
    bool Seen(BubbleWidget* bubble) const { return mSeen->Contains(bubble); }
    // Makes no duplicate check of its own: callers ask Seen first, or the bubble would stand in
    // wave 0 twice.
    void Take(BubbleWidget* bubble, int32_t state, float delay) {
        mSeen->Add(bubble);
        mWaves[0].push_back(bubble);
        bubble->mBubbleState = state;
        bubble->effectTime = delay;
    }
    // Takes it unless queued, where it keeps its delay.
    void TakeKeepingQueued(BubbleWidget* bubble, int32_t state, float delay, const BubblePuzzle::BubbleQueue& queue) {
        // Only the delay is spared; the state is overwritten either way. The old effectTime is
        // read as an argument, before Take writes the field.
        Take(bubble, state, queue.Contains(bubble) ? bubble->effectTime : delay);
    }
    const BubblePuzzle::BubbleQueue& seen() const { return *mSeen; }
    // Moves the waves out, so it has to be the last call on an area.
    MatchWaves Result() { return std::move(mWaves); }

private:
    MatchWaves mWaves;
    PooledList<BubbleWidget*> mSeen;
};

}  // namespace

// Accepts null and bubbles without info, so callers can pass a raw lookup. Only Normal bubbles are
// compared by halves; the other coloured kinds need the exact number, and a kind not listed, Copy
// among them, never matches by colour.
bool BubblePuzzle::IsMatchTarget(const BubbleWidget* bubble, int32_t matchColor) {
    if (!bubble || !bubble->mBubbleInfo) return false;
    switch (KindOf(bubble)) {
        case BubbleType::Normal:
            return HasColor(bubble, matchColor);
        case BubbleType::Morph:
        case BubbleType::LargeBalloon:
        case BubbleType::Wing:
        case BubbleType::BoxingLargeBalloon:
            return ColorOf(bubble) == matchColor;
        default:
            return false;
    }
}

// Breadth-first flood from the start bubble. Pass w looks at the neighbours of the current
// frontier and puts those that join into wave w, so the direct neighbours share wave 0 with the
// start. The start is returned even when nothing joins it, and its own cover and colour are not
// tested. Delays are written into the bubbles, but their states are left alone.
BubblePuzzle::MatchWaves BubblePuzzle::GetWaveMatchBubble(BubbleWidget* bubble, int32_t matchColor,
                                                          bool isContainCopyBubble) {
    MatchWaves waves(1);
    waves[0].push_back(bubble);
    bubble->effectTime = 0;
    // A start of a kind without colour forms a wave by itself. This exit comes before the view
    // list is borrowed, so there is nothing to hand back.
    if (!CrossBoard::IsColorType(KindOf(bubble))) return waves;
    PooledList<BubbleWidget*> frontier, next, visited;
    CrossBoard::ViewList* around = CrossBoard::ViewList::GetList();
    frontier->Add(bubble);
    visited->Add(bubble);
    for (size_t w = 0; frontier->Count() > 0; ++w) {
        next->Clear();
        for (int i = 0; i < frontier->Count(); ++i) {
            const BlockPoint at = CellOf((*frontier)[i]);
            // Counts the finds of this one frontier bubble, so bubbles reached from different
            // frontier bubbles in the same pass can share a delay.
            int32_t k = 0;
            around->Clear();
            grid->GetNeighborBubbles(*around, at.x, at.y);
            for (int n = 0; n < around->Count(); ++n) {
                BubbleWidget* neighbor = (*around)[n].get();
                if (!neighbor || visited->Contains(neighbor)) continue;
                const BlockPoint cell = CellOf(neighbor);
                // A refused neighbour is not put in visited; it is simply tested again if another
                // frontier bubble touches it.
                if (StopsFlood(grid->GetCover(cell))) continue;
                const int32_t t = KindOf(neighbor);
                const bool joins = IsDestroyType(t) && CrossBoard::IsColorType(t) && IsMatchTarget(neighbor, matchColor);
                const bool copy = !joins && isContainCopyBubble && t == BubbleType::Copy;
                if (!joins && !copy) continue;
                visited->Add(neighbor);
                // Grows only when a bubble is about to go in, so the last pass, which finds
                // nothing, leaves no empty wave at the end.
                if (waves.size() <= w) waves.resize(w + 1);
                waves[w].push_back(neighbor);
                ++k;
                // k is already raised, so the first find of a pass gets 1: the third find in pass
                // 2 waits 2 * EffectSpace + 3 * P_EffectSpace2.
                neighbor->effectTime = static_cast<float>(w) * EffectSpace + static_cast<float>(k) * P_EffectSpace2;
                if (joins) {
                    // Only bubbles that match by colour carry the flood on. A Copy bubble is
                    // listed in the wave but is not expanded, so the flood ends at it.
                    next->Add(neighbor);
                } else {
                    neighbor->mBubbleInfo->c = ColorOf(bubble);
                }
            }
        }
        // The finds become the next frontier only after the whole pass; adding them during it
        // would mix two distances in one wave.
        frontier->Clear();
        for (int i = 0; i < next->Count(); ++i) frontier->Add((*next)[i]);
    }
    CrossBoard::ViewList::PutList(around);
    return waves;
}

// Floods once for each colour of the target and merges the results wave by wave, listing each
// bubble once, at the wave where it was first met. With isMatch the floods also take in Copy
// bubbles, and states and matched colours are written; without it only the delays change.
BubblePuzzle::MatchWaves BubblePuzzle::GetColorTypeWaveMatchBubbles(bool isMatch, BubbleWidget* targetBubble,
                                                                    float offsetTime) {
    MatchWaves result;
    const int32_t c = ColorOf(targetBubble);
    int32_t colors[2] = {c, -1};
    int32_t colorCount = 1;
    if (IsTwoColor(targetBubble)) {
        // The second colour is flooded first. A target of 23 runs colour 1, then colour 3, so a
        // bubble reached by both ends with matchedColor 3.
        colors[0] = SecondColor(c);
        colors[1] = FirstColor(c);
        colorCount = 2;
    }
    PooledList<BubbleWidget*> met;
    for (int32_t i = 0; i < colorCount; ++i) {
        const int32_t color = colors[i];
        MatchWaves flood = GetWaveMatchBubble(targetBubble, color, isMatch);
        // The two floods can differ in depth; the result grows to the deeper one, so result[w]
        // below is always in range.
        if (result.size() < flood.size()) result.resize(flood.size());
        for (size_t w = 0; w < flood.size(); ++w) {
            for (BubbleWidget* bubble : flood[w]) {
                if (!met->Contains(bubble)) {
                    met->Add(bubble);
                    result[w].push_back(bubble);
                    bubble->effectTime += offsetTime;
                    // The first meeting leaves the state at Stay with the colour noted. A
                    // two-colour bubble needs a second meeting, through its other colour, to reach
                    // Match: a target of 23 is Stay after colour 1 and Match after colour 3.
                    if (isMatch && (!IsTwoColor(bubble) || HasColor(bubble, color))) {
                        bubble->mBubbleState = BubbleState::Stay;
                        bubble->matchedColor = color;
                    }
                } else if (isMatch && IsTwoColor(bubble) && HasColor(bubble, color)) {
                    // Both its colours were matched.
                    bubble->mBubbleState = BubbleState::Match;
                    bubble->matchedColor = color;
                }
            }
        }
    }
    return result;
}

// Refills the list with the cells a paper plane may pick: coloured bubbles still in Stay, not
// under leaves, not in extraList and, with extraNoCover, under no cover at all.
void BubblePuzzle::GetPaperPlaneRemainPointsList(PointList& remainPointsList, const BubbleQueue* extraList,
                                                 bool extraNoCover) const {
    remainPointsList.Clear();
    CrossBoard::ViewList* remain = CrossBoard::ViewList::GetList();
    grid->GetRemainBubbles(*remain, -2, true);
    for (int i = 0; i < remain->Count(); ++i) {
        BubbleWidget* bubble = (*remain)[i].get();
        if (!bubble || !bubble->mBubbleInfo) continue;
        // From here on the owner stands for its proxies, so cell, cover and state are all the
        // owner's.
        bubble = AreaBubble(*grid, CellOf(bubble));
        if (!bubble) continue;
        const BlockPoint cell = CellOf(bubble);
        // A large piece comes up once for each of its cells; keeping one point for it gives it the
        // same chance as a single bubble in the random pick.
        if (remainPointsList.Contains(cell)) continue;
        const BubbleWidget* cover = grid->GetCover(cell);
        if (IsLeaves(cover) || (extraNoCover && cover)) continue;
        if (extraList && extraList->Contains(bubble)) continue;
        // A bubble that another area has already marked has left Stay, so it is not offered again.
        if (CrossBoard::IsColorType(KindOf(bubble)) && bubble->mBubbleState == BubbleState::Stay) {
            remainPointsList.Add(cell);
        }
    }
    CrossBoard::ViewList::PutList(remain);
}

// Collects the cells whose bubble centres lie near a line from the shooter along its direction. It
// adds to the list without clearing it and leaves proxies unresolved; GetMatchArea turns them into
// owners afterwards.
void BubblePuzzle::GetRocketArea(PointList& list) const {
    CrossBoard::ViewList* remain = CrossBoard::ViewList::GetList();
    grid->GetRemainBubbles(*remain, 2, true);
    // The shooter's world position is brought into this frame because the bubbles are compared by
    // their local positions. z is set to 0 on both sides, so depth does not count as distance.
    engine::Transform* frame = grid->drawBoard ? grid->drawBoard->transform() : grid->transform();
    engine::Vector3 a = kCurrentPosition ? frame->InverseTransformPoint(kCurrentPosition->transform()->position())
                                         : engine::Vector3::zero();
    a.z = 0;
    const engine::Vector3 b = a + mShooterDirection * 400.0f;
    // A little more than half a zoomed cell: with zoom 1 and a cell of 100 the reach would be 58.
    const float reach = BubblesFooter::zoom * BubblesFooter::PixelSizeF * 0.58f;
    for (int i = 0; i < remain->Count(); ++i) {
        BubbleWidget* bubble = (*remain)[i].get();
        if (!bubble || !bubble->mBubbleInfo) continue;
        engine::Vector3 centre = bubble->transform()->localPosition();
        centre.z = 0;
        if (CalcDistance(a, b, centre) <= reach) list.Add(CellOf(bubble));
    }
    CrossBoard::ViewList::PutList(remain);
}

// Each special kind marks itself with its own state, gathers its bubbles and gives them the
// matching state and delay. matchWaveBubbles names the bubbles whose delay is already set and must
// survive. matchColor and isContainCopyBubble matter only to the plain flood at the end.
BubblePuzzle::MatchWaves BubblePuzzle::GetMatchArea(BubbleWidget* bubble, int32_t matchColor, float offsetTime,
                                                    bool isContainCopyBubble, const BubbleQueue& matchWaveBubbles) {
    const int32_t t = KindOf(bubble);
    const BlockPoint at = CellOf(bubble);
    PooledList<BlockPoint> points;
    switch (t) {
        case BubbleType::Lightning: {
            SpecialArea area(bubble, BubbleState::Lightning, offsetTime);
            // Walks the full row, the special's own cell included. There is no test of state or
            // cover, so a bubble marked earlier takes the lightning's state and delay.
            for (int32_t x = 0; x < BubblesFooter::coordinate.width(); ++x) {
                BubbleWidget* b = AreaBubble(*grid, {x, at.y});
                if (b && !area.Seen(b)) area.Take(b, BubbleState::LightningMatch, offsetTime);
            }
            return area.Result();
        }
        case BubbleType::Bomb:
        case BubbleType::Rocket: {
            const bool bomb = t == BubbleType::Bomb;
            SpecialArea area(bubble, bomb ? BubbleState::Bomb : BubbleState::Rocket, offsetTime);
            if (bomb) {
                BubblesFooter::GetNeighbor2Points(*points, at, 2);
                // Adds the centre cell too; if the grid holds the bomb itself there, Seen skips
                // it.
                points->Add(at);
            } else {
                GetRocketArea(*points);
            }
            for (int i = 0; i < points->Count(); ++i) {
                BubbleWidget* b = AreaBubble(*grid, (*points)[i]);
                if (b && !area.Seen(b)) {
                    area.Take(b, bomb ? BubbleState::BombMatch : BubbleState::RocketMatch, offsetTime);
                }
            }
            return area.Result();
        }
        case BubbleType::Rainbow: {
            // Built without SpecialArea, because the neighbours' floods bring waves of their own.
            MatchWaves result(1);
            bubble->mBubbleState = BubbleState::Rainbow;
            bubble->effectTime = offsetTime;
            result[0].push_back(bubble);
            BubblesFooter::GetNeighborPoints(at, *points);
            for (int i = 0; i < points->Count(); ++i) {
                // Read straight from the grid, so a piece's proxy is judged by its own kind and
                // colour, not by its owner's.
                BubbleWidget* b = grid->Get((*points)[i]);
                if (!b || KindOf(b) == BubbleType::BoxingAI) continue;
                if (KindOf(b) == BubbleType::Copy) {
                    b->mBubbleState = BubbleState::RainbowMatch;
                    result[0].push_back(b);
                } else if (CrossBoard::IsColorType(KindOf(b))) {
                    // These bubbles get Stay or Match from the colour flood; only a Copy bubble
                    // next to the rainbow is marked RainbowMatch.
                    result.Append(GetColorTypeWaveMatchBubbles(true, b, offsetTime));
                }
            }
            return result;
        }
        case BubbleType::ColorBottle: {
            SpecialArea area(bubble, BubbleState::ColorBottle, offsetTime);
            const BubbleWidget* hit = bubble->mHitBubble.get();
            // Without a Normal bubble as the one hit there is no colour to use, and the area is
            // the bottle alone.
            if (!hit || !hit->mBubbleInfo || KindOf(hit) != BubbleType::Normal) return area.Result();
            bubble->matchedColor = ColorOf(hit);
            BubblesFooter::GetSameLinePoints(at, *points);
            for (int i = 0; i < points->Count(); ++i) {
                const BlockPoint cell = (*points)[i];
                BubbleWidget* b = AreaBubble(*grid, cell);
                if (!b || area.Seen(b) || IsLeaves(grid->GetCover(cell))) continue;
                if (!CrossBoard::IsColorType(KindOf(b)) || b->mBubbleState != BubbleState::Stay) continue;
                // The effect spreads sideways from the bottle: with the bottle at x = 3, a cell at
                // x = 7 and an offset of 0.1, the delay is 4 * 0.05 + 0.1 = 0.3.
                const float delay = static_cast<float>(std::abs(cell.x - at.x)) * 0.05f + offsetTime;
                area.TakeKeepingQueued(b, BubbleState::ColorBottleMatch, delay, matchWaveBubbles);
            }
            return area.Result();
        }
        case BubbleType::ColorMine: {
            SpecialArea area(bubble, BubbleState::ColorMine, offsetTime);
            const int32_t color = ColorOf(bubble);
            CrossBoard::ViewList* remain = CrossBoard::ViewList::GetList();
            grid->GetRemainBubbles(*remain, 0, true);
            for (int i = 0; i < remain->Count(); ++i) {
                const BubbleWidget* found = (*remain)[i].get();
                if (!found || !found->mBubbleInfo) continue;
                const BlockPoint cell = CellOf(found);
                BubbleWidget* b = AreaBubble(*grid, cell);
                // Two-colour bubbles count by either half: a mine of colour 3 takes 3, 23 and also
                // 43, whose second colour is 4 - 1 = 3.
                if (!b || area.Seen(b) || IsLeaves(grid->GetCover(cell)) || !HasColor(b, color)) continue;
                if (!CrossBoard::IsColorType(KindOf(b)) || b->mBubbleState != BubbleState::Stay) continue;
                area.TakeKeepingQueued(b, BubbleState::ColorMineMatch, offsetTime, matchWaveBubbles);
            }
            CrossBoard::ViewList::PutList(remain);
            return area.Result();
        }
        case BubbleType::WaterBomb: {
            SpecialArea area(bubble, BubbleState::WaterBomb, offsetTime);
            BubblesFooter::GetNeighbor2Points(*points, at, 1);
            for (int i = 0; i < points->Count(); ++i) {
                BubbleWidget* b = AreaBubble(*grid, (*points)[i]);
                // Colour is not asked for here, so bubbles without one are taken too, as long as
                // they are still in Stay.
                if (!b || area.Seen(b) || b->mBubbleState != BubbleState::Stay) continue;
                area.TakeKeepingQueued(b, BubbleState::WaterBombMatch, offsetTime, matchWaveBubbles);
            }
            return area.Result();
        }
        case BubbleType::PaperPlane: {
            SpecialArea area(bubble, BubbleState::PaperPlane, offsetTime);
            // At this point the seen-list holds only the plane, which keeps it from choosing
            // itself.
            GetPaperPlaneRemainPointsList(*points, &area.seen(), false);
            if (points->Count() > 0) {
                // The points are owners' cells already, so a plain Get is enough. The count check
                // above keeps the pick from running on an empty list.
                BubbleWidget* b = grid->Get((*points)[engine::Random::Range(0, points->Count())]);
                if (b && !area.Seen(b) && b->mBubbleState == BubbleState::Stay) {
                    b->mHitBubble = bubble;
                    // Taking the target moves it out of Stay, so another plane resolved after this
                    // one will not list it.
                    area.TakeKeepingQueued(b, BubbleState::PaperPlaneMatch, offsetTime, matchWaveBubbles);
                }
            }
            return area.Result();
        }
        default:
            // The plain flood takes no offsetTime: its delays count from 0 and no states are set.
            return GetWaveMatchBubble(bubble, matchColor, isContainCopyBubble);
    }
}

}  // namespace quillon

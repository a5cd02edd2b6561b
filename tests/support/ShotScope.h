// The playing screen with a level started and in play, for the tests of aiming, the
// shot and the shooter queue: the level laid out, slid in, started, the shooter loaded.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "engine/Camera.h"
#include "puzzle/board/BubbleType.h"
#include "puzzle/board/BubbleWidget.h"
#include "puzzle/board/PlaceholderLog.h"
#include "support/PuzzleScope.h"

namespace testsupport {

class ShotScope : public PuzzleScope {
protected:
    using GAME_STATE = quillon::BubblePuzzle::GAME_STATE;
    using ShooterState = quillon::BubblePuzzle::ShooterState;

    // `level` loaded, slid in and started at `fps`.
    void Start(const LevelPtr& level, float fps = 60) {
        SetPackage({level});
        puzzle->LoadLevel(0);
        ASSERT_TRUE(FramesUntil([&] { return !puzzle->mIsStart; }));
        puzzle->mIsGameState = GAME_STATE::PLAY;
        Frames(1, 1 / fps);
        ASSERT_EQ(puzzle->mShooterState, ShooterState::Stay);
        ASSERT_NE(puzzle->mShooter, nullptr);
    }
    // A level of `moves` moves whose only bubble is a red one at the top right.
    static LevelPtr SparseLevel(int32_t moves) {
        auto level = std::make_shared<quillon::BubbleData::LEVEL>();
        level->boardCondition.color = {0, 1, 2};
        level->boardCondition.starScore = {100, 200, 300};
        level->boardCondition.moveCount = moves;
        AddBubble(*level, quillon::BubbleType::Normal, 0, 9, 10);
        return level;
    }
    // The screen point of a point in the board's top frame.
    engine::Vector2 ScreenOfTop(const engine::Vector3& local) const {
        const engine::Vector3 world = topSticker->transform()->TransformPoint(local);
        const engine::Vector3 s = ui.engineCamera->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
    engine::Vector3 TopOf(const engine::Vector3& world) const {
        return topSticker->transform()->InverseTransformPoint(world);
    }
    engine::Vector3 Muzzle() const {
        engine::Vector3 m = TopOf(puzzle->kCurrentPosition->transform()->position());
        m.z = 0;
        return m;
    }
    // The touch point `reach` board units from the muzzle along `degrees`.
    engine::Vector2 AimPoint(float degrees, float reach = 300) const;
    int Shown() const {
        int n = 0;
        for (const auto& dot : puzzle->mLeadDirections) n += dot && dot->activeSelf() ? 1 : 0;
        return n;
    }
    int Count(std::string_view name) const { return quillon::PlaceholderLog::Count(puzzle, name); }
};

}  // namespace testsupport

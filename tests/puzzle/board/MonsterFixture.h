// The playing screen for the monster tests: the controller running with its board (the
// board initialised, no level loaded), the hit value 25 from the define rows, the list
// pools warm, monster table rows filled in code and a sound recorder.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "data/MBInfoMgr.h"
#include "engine/GameObject.h"
#include "puzzle/board/BubbleWidget.h"
#include "puzzle/board/CrossBoard.h"
#include "puzzle/board/EntityAIHandler.h"
#include "puzzle/loop/BubblePuzzle.h"
#include "support/ListPools.h"
#include "support/PuzzleScope.h"
#include "support/SoundLog.h"

namespace monstertest {

constexpr int32_t kAttack = 25;

class MonsterFixture : public testsupport::PuzzleScope {
protected:
    void SetUp() override {
        PuzzleScope::SetUp();
        board->Init();
        testsupport::BoardListPools::Warm();
        effects = puzzle->kEffectBoard.get();
    }
    void TearDown() override {
        quillon::mb_data_monster_list::GetView().Reset(0);
        PuzzleScope::TearDown();
    }

    // Rows of the monster table, in any order.
    struct Row {
        int32_t id, health, CastRound, JumpRound, CoverCount;
    };
    static void MonsterRows(std::vector<Row> rows) {
        std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.id < b.id; });
        auto& view = quillon::mb_data_monster_list::GetView();
        view.Reset(static_cast<int>(rows.size()));
        for (const Row& r : rows) {
            auto row = std::make_unique<quillon::mb_data_monster_list>();
            row->id = r.id;
            row->health = r.health;
            row->CastRound = r.CastRound;
            row->JumpRound = r.JumpRound;
            row->CoverCount = r.CoverCount;
            view.Add(std::move(row));
        }
    }

    // The behaviour T of a new monster cell of `kind` at column x, board row `row`.
    template <class T>
    T* Monster(int32_t kind, int32_t x, int32_t row) {
        quillon::BubbleWidget* cell = Cell(kind, 0, x, row);
        engine::GameObject* body = cell ? cell->mBubbleEtc.get() : nullptr;
        return body ? body->GetComponent<T>() : nullptr;
    }
    static quillon::BubbleWidget* CellOf(const quillon::EntityAIHandler* monster) {
        return monster ? monster->mBubbleParent.get() : nullptr;
    }

    engine::GameObject* effects = nullptr;  // the controller's effect layer
    testsupport::SoundLog sounds;
};

}  // namespace monstertest

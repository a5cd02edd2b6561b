// The playing screen with a recorder of the events raised to the scripts ("NAME:arg")
// and of the sounds asked for, for tests of the scores, the star gauge and the level end.
#pragma once

#include <memory>
#include <string_view>

#include "support/EventLog.h"
#include "support/PuzzleScope.h"
#include "support/SoundLog.h"

namespace testsupport {

class ScoreScope : public PuzzleScope {
protected:
    void SetUp() override {
        PuzzleScope::SetUp();
        events = std::make_unique<EventLog>();
        sounds = std::make_unique<SoundLog>();
    }
    void TearDown() override {
        sounds.reset();
        events.reset();
        PuzzleScope::TearDown();
    }
    int64_t Spawns(std::string_view name) const { return Counts(name).spawns; }

    std::unique_ptr<EventLog> events;
    std::unique_ptr<SoundLog> sounds;
};

}  // namespace testsupport

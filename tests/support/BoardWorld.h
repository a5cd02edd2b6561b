// A board scene for tests and fuzz targets, without GoogleTest: a temporary device (the
// application, persistent and built-in resource folders, the last holding the sample's
// templates and companions), the catalogue over those resources, the loader worker, the
// asset pools and the object pool, a player on the stepped clock, the tween library, a
// UI as screens build it (UiScene) and, under it, the board: a container with the
// screen-measuring sticker and the two markers of the playing area (y 640 and −640 on the
// 720 × 1280 screen), the top sticker frame, the board object with its draw parent, its
// editor parent and its left anchor. The random stream is seeded. The board lays itself
// out in the first frame, when the sticker measures the screen.
//
// Shutdown (also by the destructor) destroys the scene and the player, puts the board
// geometry back to its design values (row parity included), empties the placeholder log
// and removes the folders. A later board world grows from this one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "content/PrefabPool.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "puzzle/board/CrossBoard.h"
#include "support/LogCapture.h"
#include "support/SampleTemplates.h"
#include "support/UiScene.h"
#include "ui/StretchedSticker.h"

namespace testsupport {

class BoardWorld {
public:
    static constexpr float kFrame = 1.0f / 60;
    static constexpr float kMarkerY = 640;

    struct Options {
        int32_t seed = 20240601;
        // Run the first frame, in which the board lays itself out.
        bool layout = true;
        // Make the board scene; a world whose board comes from a template leaves it out.
        bool board = true;
    };

    BoardWorld() = default;
    ~BoardWorld() { Shutdown(); }
    BoardWorld(const BoardWorld&) = delete;
    BoardWorld& operator=(const BoardWorld&) = delete;

    // False, with `error` set, when the folders or the templates cannot be made.
    bool Build(const Options& options, std::string& error);
    void Shutdown();
    bool built() const { return mBuilt; }

    void Frames(int n = 1, float seconds = kFrame) { player->StepFrames(n, seconds); }
    // A board object laid out like the first one, under `parent` (the top sticker frame
    // when none), made inactive, given its scene objects, then woken.
    quillon::CrossBoard* MakeBoard(engine::GameObject* parent = nullptr);
    // A new cell record.
    static std::shared_ptr<quillon::BubbleData::Bubble> Record(int32_t t, int32_t c, int32_t x = 0, int32_t y = 0) {
        auto record = std::make_shared<quillon::BubbleData::Bubble>();
        record->x = x;
        record->y = y;
        record->c = c;
        record->t = t;
        return record;
    }
    // The cell of a new record of kind `t` and colour `c` at column `x` and board row
    // `row`, made by the board in the layer of its kind at that layer's depth offset
    // (colour 99 drawing from {0, 1, 2}); the view, or none.
    quillon::BubbleWidget* Cell(int32_t t, int32_t c, int32_t x, int32_t row);
    // What became of the instances of a template in the shared object pool.
    quillon::PrefabPoolCounts Counts(std::string_view name) const;
    std::filesystem::path resources() const { return mRoot / "res"; }
    // The world's temporary folder; a world that is never destroyed leaves it for its owner.
    const std::filesystem::path& folder() const { return mRoot; }

    LogCapture log;
    SampleTemplates samples;
    UiScene ui;
    std::unique_ptr<engine::Player> player;
    engine::GameObject* container = nullptr;
    quillon::StretchedSticker* sticker = nullptr;
    engine::GameObject* topMarker = nullptr;
    engine::GameObject* bottomMarker = nullptr;
    engine::GameObject* topSticker = nullptr;
    quillon::CrossBoard* board = nullptr;

private:
    std::filesystem::path mRoot;
    bool mBuilt = false;
};

}  // namespace testsupport

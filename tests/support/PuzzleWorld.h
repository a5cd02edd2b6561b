// The playing screen for tests and fuzz targets, without GoogleTest: the board world's
// device, pools, stepped player and UI, the script host started as the load sequence
// starts it (the root object `GameApp`, the start-up scripts, every library registered),
// the sample's playing-screen template "addons/briskos/PuzzleScreen" with its controller
// and board, a level package built in code, the define rows 521 = 5, 522 = 3, 529 = 30
// and 530 = 25 (so `radishSpin` is 30 000 and `attackSpin` 25), the touch dispatcher
// with the UI camera, and the seeded random stream. The board lays itself out in the
// first frame, as in the board world.
//
// Shutdown (also by the destructor) destroys the screen, leaves no running controller,
// puts the time scale back to 1, resets the package, the keys and stocks, the defines
// and the script host, then shuts the board world down.
#pragma once

#include <cstdint>
#include <lua.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "puzzle/board/BubbleData.h"
#include "puzzle/loop/BubblePuzzle.h"
#include "support/BoardWorld.h"

namespace quillon {
class GameApp;
}

namespace testsupport {

class PuzzleWorld : public BoardWorld {
public:
    static constexpr std::string_view kScreen = "addons/briskos/PuzzleScreen";
    static constexpr int32_t kWarning = 5;
    static constexpr int32_t kKeyCap = 3;

    struct PuzzleOptions {
        int32_t seed = 20240601;
        bool layout = true;
    };
    using LevelPtr = std::shared_ptr<quillon::BubbleData::LEVEL>;

    PuzzleWorld() = default;
    ~PuzzleWorld() { Shutdown(); }

    bool Build(const PuzzleOptions& options, std::string& error);
    void Shutdown();

    // A level of `moveCount` moves in the colours {0, 1, 2}, star scores 100, 200, 300,
    // and `rows` rows of nine colour bubbles (every row holds nine) from file row
    // `rows` − 1 down to 0.
    static LevelPtr ColorLevel(int32_t moveCount, int32_t rows);
    // The package of these levels becomes the loaded one.
    static void SetPackage(std::vector<LevelPtr> levels);
    // Adds a record {x, y, c, t} to the bubbles of `level`.
    static void AddBubble(quillon::BubbleData::LEVEL& level, int32_t t, int32_t c, int32_t x, int32_t y);

    // The distinct shooter views the controller holds (out of the pool while it holds them).
    static int64_t HeldShooters(const quillon::BubblePuzzle& puzzle);

    // Runs frames until `done` holds, at most `limit`; whether it held.
    template <class Done>
    bool FramesUntil(Done&& done, int limit = 600) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            Frames(1);
        }
        return done();
    }
    // Runs `code` on the main script state: "" on success, else the error text; the
    // value of `expr` as text, or "error: <message>".
    std::string RunScript(const std::string& code) const;
    std::string Eval(const std::string& expr) const;

    engine::GameObject* screen = nullptr;
    quillon::BubblePuzzle* puzzle = nullptr;
    lua_State* L = nullptr;

private:
    engine::GameObject* mAppRoot = nullptr;
};

}  // namespace testsupport

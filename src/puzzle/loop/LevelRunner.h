// Plays one level of a level package headless, as the scripts would: the package read
// through BubbleGlobal's loader, "LoadLevel", frames until "ZANTIVO_PUZZLE_READY", the
// start command, then each shot fired through a ShotFinger once the shooter is loaded
// and still. A "ZANTIVO_INIT_TUTORIAL" opens the finger overlay the next frame and starts
// its step ("StartTuto"); once the overlay is filled it is tapped, and it goes at
// "ZANTIVO_FINGER_CLOSE", as the scripts close their frame. It ends at "ZANTIVO_PUZZLE_CLEARED" or "ZANTIVO_PUZZLE_FAIL", when the
// shots have run out and the shooter waits for another, or after kFrameCap frames.
//
// Every event raised from "LoadLevel" on is kept as one line "<frame> <name>[ <value>]*"
// and the lines are hashed (SHA-256) so that a replay can be compared with one line of
// output. The caller steps the player and calls Step() after each frame. Main thread only.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/FWArg.h"
#include "engine/Object.h"
#include "puzzle/loop/ShotFinger.h"

namespace engine {
class GameObject;
}

namespace quillon {

class BubblePuzzle;
class FingerTutorial;

class LevelRunner {
public:
    static constexpr std::string_view kScreen = "addons/briskos/PuzzleScreen";
    static constexpr std::string_view kTutorial = "addons/briskos/FingerTutorial";
    static constexpr int kFrameCap = 36000;

    enum class Result : uint8_t { Unfinished, Cleared, Failed };

    struct Options {
        std::string package;
        int32_t level = 0;  // from 1, as the scripts number levels
        int32_t seed = 0;
        std::vector<float> shots;  // degrees, 90 straight up
        int fps = 60;
    };

    explicit LevelRunner(Options options);
    ~LevelRunner();
    LevelRunner(const LevelRunner&) = delete;
    LevelRunner& operator=(const LevelRunner&) = delete;

    // Puts the playing screen under the UI root (made as screens make it when the start
    // made none), then plays on its controller. False, with `error` set, when the screen
    // or the level cannot be had.
    bool Start(std::string& error);
    // Plays on a controller that is already on screen: reads the package and checks the
    // level now, loads the level after the next frame.
    bool Start(BubblePuzzle* puzzle, std::string& error);
    // Once after every frame.
    void Step();

    bool done() const { return mDone; }
    Result result() const { return mResult; }
    // The SHA-256 of the event lines, in lower-case hex.
    std::string hash() const;
    const std::string& lines() const { return mLines; }
    int32_t score() const;
    // The star thresholds of the level that the score has reached.
    int32_t stars() const;
    int frames() const { return mFrames; }
    // "result …", "events …", "score …", "stars …", "frames …", each on a line; the event
    // lines before them when `withLines`.
    std::string Report(bool withLines) const;

    // An event value as a line holds it.
    static void AppendValue(std::string& out, const FWArg& value);
    // "a,b,…" of whole or decimal degrees from 10 to 170; false when malformed.
    static bool ParseShots(std::string_view text, std::vector<float>& shots);
    static std::string_view ResultName(Result result);

private:
    void OnEvent(std::string_view name, std::span<const FWArg> args);
    bool ReadyToFire() const;
    void LoadLevel(BubblePuzzle* puzzle);
    // The tutorial step asked for: the overlay opened and started, then tapped once filled.
    void StepTutorial(BubblePuzzle* puzzle);
    void CloseTutorial();

    Options mOptions;
    engine::Ref<BubblePuzzle> mPuzzle;
    engine::Ref<engine::GameObject> mScreen;
    engine::Ref<FingerTutorial> mTutorial;
    int32_t mTutorialStep = -1;  // the step asked for and not yet opened; −1 for none
    ShotFinger mFinger{nullptr};
    int mObserver = 0;
    int mFrames = 0;
    int mFirstFrame = 0;  // the player's frame of "LoadLevel"
    size_t mNextShot = 0;
    bool mFingerDown = false;
    bool mLoaded = false;
    bool mReady = false;
    bool mPlaying = false;
    bool mDone = false;
    Result mResult = Result::Unfinished;
    std::string mLines;
};

}  // namespace quillon

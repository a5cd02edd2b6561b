/*
 * Plays one level unattended, firing a given list of shot angles with a simulated finger, and sums
 * up the outcome as text. Start must succeed first; then Step runs once a frame, loading the level
 * on its first call and afterwards serving tutorials, starting play and firing when the shooter is
 * ready. An observer writes every event it receives to mLines and turns some of them into flags
 * that later Steps act on. Report hashes those lines, so two runs can be compared by a single
 * value.
 */
#include "puzzle/loop/LevelRunner.h"

#include <openssl/evp.h>

#include <charconv>
#include <cstdio>
#include <exception>
#include <utility>

#include "content/AssetBundleManager.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/ObjectTemplate.h"
#include "engine/Player.h"
#include "engine/Random.h"
#include "puzzle/board/BubbleGlobal.h"
#include "puzzle/loop/BubblePuzzle.h"
#include "puzzle/loop/FingerTutorial.h"
#include "toolkit/EventListener.h"
#include "toolkit/Camera.h"
#include "toolkit/Panel.h"
#include "toolkit/Root.h"
#include "ui/OrlUI2DParent.h"

namespace quillon {
namespace {

constexpr std::string_view kReady = "ZANTIVO_PUZZLE_READY";
constexpr std::string_view kCleared = "ZANTIVO_PUZZLE_CLEARED";
constexpr std::string_view kFail = "ZANTIVO_PUZZLE_FAIL";
constexpr std::string_view kInitTutorial = "ZANTIVO_INIT_TUTORIAL";
constexpr float kMinAngle = 10;
constexpr float kMaxAngle = 170;

int CurrentFrame() {
    const engine::Player* player = engine::Player::Current();
    return player ? player->frame() : 0;
}

// A UI root as screens make it, when the start made none: the root, an orthographic
// camera that sees the plane z = 0, and a panel for the screen.
engine::GameObject* MakeUiRoot() {
    engine::GameObject* ui = engine::GameObject::Create("UI Root");
    ui->AddComponent<toolkit::Root>();
    engine::GameObject* cameraObject = engine::GameObject::Create("Camera", ui);
    auto* camera = cameraObject->AddComponent<engine::Camera>();
    camera->set_orthographic(true);
    camera->set_orthographicSize(1);
    camera->set_nearClipPlane(-10);
    camera->set_farClipPlane(10);
    OrlUI2DParent::UICamera = cameraObject->AddComponent<toolkit::Camera>();
    OrlUI2DParent::ParentCanvas = ui;
    return ui;
}

}  // namespace

LevelRunner::LevelRunner(Options options) : mOptions(std::move(options)) {}

LevelRunner::~LevelRunner() {
    if (mObserver) OrlUI2DParent::RemoveObserver(mObserver);
    CloseTutorial();
}

bool LevelRunner::Start(std::string& error) {
    engine::GameObject* root = OrlUI2DParent::ParentCanvas.get();
    if (!root) root = MakeUiRoot();
    // MakeUiRoot sets the camera itself, so this catches a root that was already there without
    // one.
    if (!OrlUI2DParent::UICamera) {
        error = "the UI root has no camera";
        return false;
    }
    auto* prefab = AssetBundleManager::Load<engine::ObjectTemplate>(kScreen);
    if (!prefab) {
        error = "no playing screen " + std::string(kScreen);
        return false;
    }
    engine::GameObject* panel = engine::GameObject::Create("Panel", root);
    panel->AddComponent<toolkit::Panel>();
    mScreen = OrlUI2DParent::AddChild(panel, prefab);
    BubblePuzzle* puzzle = mScreen ? mScreen->GetComponent<BubblePuzzle>() : nullptr;
    if (!puzzle) {
        error = "the playing screen " + std::string(kScreen) + " has no controller";
        return false;
    }
    return Start(puzzle, error);
}

bool LevelRunner::Start(BubblePuzzle* puzzle, std::string& error) {
    mPuzzle = puzzle;
    mFinger = ShotFinger(puzzle);
    const std::string& name = mOptions.package;
    BubbleGlobal::PreparePackage();
    try {
        BubbleGlobal::LoadPackage(name);
    } catch (const std::exception& e) {
        error = "package " + name + " does not load: " + e.what();
        return false;
    }
    const BubbleData::PACKAGE* package = BubbleGlobal::mPackage.get();
    if (!package || package->GetCount() == 0) {
        error = "no package " + name;
        return false;
    }
    // The option counts levels from 1 and the package from 0, so level 1 is index 0. LevelIndex
    // below keeps the count from 1.
    if (!package->IsValidLevel(mOptions.level - 1)) {
        error = "level " + std::to_string(mOptions.level) + " is not in package " + name;
        return false;
    }
    BubbleGlobal::LevelIndex = mOptions.level;
    return true;
}

void LevelRunner::LoadLevel(BubblePuzzle* puzzle) {
    // Seeded before the level loads, so that random draws made during loading repeat from run to
    // run as well.
    engine::Random::InitState(mOptions.seed);
    mFirstFrame = CurrentFrame();
    // Registered before LoadLevel so that events sent while loading are recorded too. Frames are
    // written relative to the load: an event at frame 125 after a load at frame 120 starts its
    // line with "5". The callback holds `this`, which is why the destructor removes the observer.
    mObserver = OrlUI2DParent::AddObserver([this](std::string_view event, std::span<const FWArg> args) {
        mLines += std::to_string(CurrentFrame() - mFirstFrame);
        mLines += ' ';
        mLines += event;
        for (const FWArg& arg : args) {
            mLines += ' ';
            AppendValue(mLines, arg);
        }
        mLines += '\n';
        // Runs after the line is closed, so an event sent while this one is handled gets a line of
        // its own.
        OnEvent(event, args);
    });
    puzzle->LoadLevel(mOptions.level - 1);
    mLoaded = true;
}

void LevelRunner::OnEvent(std::string_view name, std::span<const FWArg> args) {
    // Only notes the step, 0 if the event names none; StepTutorial opens the overlay in a later
    // part of the frame loop. A negative value means nothing is pending.
    if (name == kInitTutorial) mTutorialStep = args.empty() ? 0 : static_cast<int32_t>(args[0].asInt());
    else if (name == FingerTutorial::kCloseEvent) CloseTutorial();
    else if (name == kReady) mReady = true;
    else if (name == kCleared) mResult = Result::Cleared;
    else if (name == kFail) mResult = Result::Failed;
    if (mResult != Result::Unfinished) mDone = true;
}

// With no move left a touch fires nothing: the level waits for its end instead of using up
// the shots.
bool LevelRunner::ReadyToFire() const {
    const BubblePuzzle* pc = mPuzzle.get();
    // Stay is the state EndPump's callback sets once the board has scrolled, so a shot waits until
    // the turn before it is through.
    return pc && pc->mIsGameState == BubblePuzzle::GAME_STATE::PLAY && pc->remainCount > 0 && pc->mShooter &&
           pc->mShooterState == BubblePuzzle::ShooterState::Stay &&
           pc->mBallChangeState == BubblePuzzle::BallChangeState::None;
}

void LevelRunner::Step() {
    if (mDone) return;
    ++mFrames;
    BubblePuzzle* pc = mPuzzle.get();
    // The cap ends a level that never comes to rest. The result then stays unfinished, as it does
    // when the screen is gone.
    if (!pc || mFrames >= kFrameCap) {
        mDone = true;
        return;
    }
    if (!mLoaded) {
        // A frame after the screen came: the board has measured the screen and laid itself out.
        LoadLevel(pc);
        return;
    }
    // Runs before the ready check, so a tutorial that opens ahead of play is served as well and
    // cannot block the start.
    StepTutorial(pc);
    if (!mPlaying) {
        if (!mReady) return;
        // What "ClickGameStart" does, without the booster tutorial.
        pc->mIsGameState = BubblePuzzle::GAME_STATE::PLAY;
        mPlaying = true;
        return;
    }
    // A shot stretches over several frames, and no other shot begins until the finger is done.
    if (mFingerDown) {
        mFinger.Step();
        if (mFinger.done()) mFingerDown = false;
        return;
    }
    if (!ReadyToFire()) return;
    // Asked only when the shooter is ready again, so the turn of the last shot is played out and
    // can still clear or fail the level.
    if (mNextShot >= mOptions.shots.size()) {
        // The shots ran out and the shooter waits for another.
        mDone = true;
        return;
    }
    // The index moves on before Begin is called, so an angle is spent even if Begin returns false.
    const float angle = mOptions.shots[mNextShot++];
    mFingerDown = mFinger.Begin(angle, static_cast<float>(mOptions.fps));
}

// The scripts close their frame at once: its full-screen picture would catch the next touch.
void LevelRunner::CloseTutorial() {
    if (FingerTutorial* overlay = mTutorial.get()) engine::Object::Destroy(overlay->gameObject());
    mTutorial = nullptr;
}

void LevelRunner::StepTutorial(BubblePuzzle* puzzle) {
    if (FingerTutorial* overlay = mTutorial.get()) {
        // The player's tap on the filled overlay.
        if (overlay->IsFilled() && overlay->FullScreen) toolkit::EventListener::Get(overlay->FullScreen.get())->OnClick();
        // While an overlay is open a newly requested step stays in mTutorialStep and is taken up
        // after the close.
        return;
    }
    if (mTutorialStep < 0) return;
    // The request is cleared before StartTuto runs, so a further step asked for during that call
    // is not lost.
    const int32_t step = std::exchange(mTutorialStep, -1);
    auto* prefab = AssetBundleManager::Load<engine::ObjectTemplate>(kTutorial);
    // Beside the playing screen, as the scripts open their frames.
    engine::Transform* beside = puzzle->transform()->parent();
    engine::GameObject* parent = beside ? beside->gameObject() : puzzle->gameObject();
    engine::GameObject* go = prefab ? OrlUI2DParent::AddChild(parent, prefab) : nullptr;
    mTutorial = go ? go->GetComponent<FingerTutorial>() : nullptr;
    // Without an overlay the step still runs: the scripts would call "StartTuto" all the same.
    puzzle->StartTuto(mTutorial.get(), step);
}

// SHA-256 of the recorded lines as 64 lowercase hex digits, or an empty string if the digest
// fails. A change in an event's frame, order or arguments changes the result.
std::string LevelRunner::hash() const {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (!EVP_Digest(mLines.data(), mLines.size(), digest, &size, EVP_sha256(), nullptr)) return "";
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(size * 2);
    for (unsigned int i = 0; i < size; ++i) {
        // The high half of the byte goes first, so 0xa7 becomes "a7".
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 15];
    }
    return hex;
}

int32_t LevelRunner::score() const {
    const BubblePuzzle* pc = mPuzzle.get();
    return pc ? pc->mComboScore.score : 0;
}

int32_t LevelRunner::stars() const {
    const BubblePuzzle* pc = mPuzzle.get();
    if (!pc || !pc->mCurrentLevel) return 0;
    int32_t n = 0;
    // Reaching a threshold is enough: a score of 5000 against 3000, 5000 and 8000 earns two stars.
    for (const int32_t threshold : pc->mCurrentLevel->boardCondition.starScore) n += score() >= threshold ? 1 : 0;
    return n;
}

// The hash covers the event lines even when they are left out of the text.
std::string LevelRunner::Report(bool withLines) const {
    std::string out = withLines ? mLines : std::string();
    out += "result ";
    out += ResultName(mResult);
    out += "\nevents " + hash();
    out += "\nscore " + std::to_string(score());
    out += "\nstars " + std::to_string(stars());
    out += "\nframes " + std::to_string(mFrames) + "\n";
    return out;
}

// Floats get 9 significant digits and doubles 17, enough to tell any two different finite values
// apart, so a tiny drift still shows in the hash. 0.1 prints as 0.100000001 for a float and as
// 0.10000000000000001 for a double.
void LevelRunner::AppendValue(std::string& out, const FWArg& value) {
    char buffer[40];
    switch (value.kind()) {
        case FWArg::Kind::Null: out += "nil"; return;
        case FWArg::Kind::Bool: out += value.asInt() ? "true" : "false"; return;
        case FWArg::Kind::Int: out += std::to_string(value.asInt()); return;
        case FWArg::Kind::UInt: out += std::to_string(value.asUInt()); return;
        case FWArg::Kind::Float:
            std::snprintf(buffer, sizeof buffer, "%.9g", value.asDouble());
            out += buffer;
            return;
        case FWArg::Kind::Double:
            std::snprintf(buffer, sizeof buffer, "%.17g", value.asDouble());
            out += buffer;
            return;
        case FWArg::Kind::Text: out += value.asText(); return;
    }
}

// Reads angles separated by commas: "30,90.5" gives 30 and 90.5, while "30,", "30,,90", "90x" and
// "5" are refused. On failure `shots` keeps the angles read before the bad one, so the return
// value has to be checked first.
bool LevelRunner::ParseShots(std::string_view text, std::vector<float>& shots) {
    shots.clear();
    while (!text.empty()) {
        const size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        float angle = 0;
        const auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), angle);
        // The whole item must be used up by the number. The range tests are negated because
        // from_chars accepts "nan", which fails every comparison and is refused only in this form.
        if (item.empty() || ec != std::errc() || end != item.data() + item.size() || !(angle >= kMinAngle) ||
            !(angle <= kMaxAngle)) {
            return false;
        }
        shots.push_back(angle);
        if (comma == std::string_view::npos) return true;
        text = text.substr(comma + 1);
        if (text.empty()) return false;  // a trailing comma
    }
    // Reached only for an empty text, since a list needs at least one angle.
    return false;
}

std::string_view LevelRunner::ResultName(Result result) {
    switch (result) {
        case Result::Cleared: return "cleared";
        case Result::Failed: return "failed";
        // Leaves the switch for the shared return below, which also answers for a value outside
        // the enum.
        case Result::Unfinished: break;
    }
    return "unfinished";
}

}  // namespace quillon

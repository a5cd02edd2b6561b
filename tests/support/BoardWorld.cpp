/*
 * Builds and tears down a complete board environment for tests inside a temporary folder of its
 * own. Build lays out the folders, points the engine's paths at them, copies the sample data,
 * starts the player and the managers, and then optionally creates the scene objects and a board.
 * Shutdown undoes this by resetting the process-wide state and deleting the folder, so worlds can
 * follow one another in one process. MakeBoard and Cell then add further boards and cells to the
 * built world.
 */
#include "support/BoardWorld.h"

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <system_error>

#include "app/GameGlobal.h"
#include "content/AssetBundleManager.h"
#include "content/AssetBundleUri.h"
#include "content/AssetBundleWorker.h"
#include "content/AssetPoolManager.h"
#include "content/Lumo3Reader.h"
#include "content/PkgFunctions.h"
#include "content/PrefabManager.h"
#include "content/PrefabPool_ObjectsPool.h"
#include "content/SceneLoad.h"
#include "engine/Application.h"
#include "engine/AsyncOperation.h"
#include "engine/Debug.h"
#include "engine/PlayerPrefs.h"
#include "engine/Random.h"
#include "engine/Settings.h"
#include "platform/qv_gameware.h"
#include "puzzle/board/BubblesFooter.h"
#include "puzzle/board/PlaceholderLog.h"
#include "toolkit/Sprite.h"
#include "tween/Tweens.h"

namespace testsupport {
namespace fs = std::filesystem;

namespace {

// Tween capacity reserved up front by Build: this many single tweens, and the number below for
// sequences.
constexpr int kTweeners = 1000;
constexpr int kSequences = 400;
// The shaders the toolkit's widgets and materials ask for.
constexpr std::string_view kShaders =
    "Unlit/Transparent Colored\nUnlit/EffectFlowLight\nUnlit/Text\nUnlit/GrayShader\n";

// Creates a named object under the parent and moves it only vertically, with y in the parent's
// local space.
engine::GameObject* Child(std::string_view name, engine::GameObject* parent, float y = 0) {
    engine::GameObject* go = engine::GameObject::Create(name, parent);
    go->transform()->set_localPosition({0, y, 0});
    return go;
}

}  // namespace

// Returns false with a reason in error when a folder cannot be made or the samples are unusable.
// The paths are set before the managers start, and the managers before any scene object is made.
bool BoardWorld::Build(const Options& options, std::string& error) {
    // The process id separates programs running at the same time, and the counter separates worlds
    // within one program, as in quillon-board-812-0 and quillon-board-812-1.
    static std::atomic<int> counter{0};
    mRoot =
        fs::temp_directory_path() / ("quillon-board-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::error_code ec;
    // Process ids are reused, so a folder of the same name may remain from an earlier run. Failure
    // is ignored here because creating the folders reports real trouble.
    fs::remove_all(mRoot, ec);
    // Despite its file-like name this is a folder, with assets inside it.
    const fs::path apk = mRoot / "app" / "base.apk";
    for (const fs::path& folder : {apk / "assets", mRoot / "persist", resources()}) {
        fs::create_directories(folder, ec);
        if (ec) {
            error = "cannot make " + folder.string() + ": " + ec.message();
            return false;
        }
    }
    // Set before the first global is changed, so that Shutdown still cleans up when a later step
    // returns false.
    mBuilt = true;
    engine::Settings::Clear();
    engine::Application::set_dataPath((mRoot / "app" / "data").string());
    engine::Application::set_persistentDataPath((mRoot / "persist").string());
    engine::Application::set_resourcesPath(resources().string());
    engine::PlayerPrefs::Reload();
    quillon::qv_gameware::dataPath = apk.string();
    quillon::AssetBundleUri::Reset();
    {
        // The inner block closes the stream, so the shader list is fully written before anything
        // started below can read it.
        std::ofstream shaders(resources() / "builtin_shaders.txt", std::ios::binary);
        shaders << kShaders;
    }
    if (!samples.CopyTo(resources(), error)) return false;
    // Without templates a board test would fail later and less clearly, so the build stops here
    // and names the folder.
    if (samples.TemplateNames().empty()) {
        error = "no sample templates in " + samples.folder().string();
        return false;
    }

    player = std::make_unique<engine::Player>();
    quillon::AssetBundleManager::Init();
    quillon::AssetBundleWorker::Init();
    quillon::AssetPoolManager::Init();
    ui.BuildUi();
    quillon::PrefabManager::Init();
    tween::Tweens::Init(true, true, tween::LogBehaviour::ErrorsOnly);
    tween::Tweens::SetTweensCapacity(kTweeners, kSequences);
    // A fixed seed makes the random choices of a test repeatable.
    engine::Random::InitState(options.seed);

    // Tests that need only the managers stop here; container, markers and board are not created,
    // and Cell returns null.
    if (!options.board) return true;
    // Hangs under the UI panel if there is one, otherwise under the UI root.
    container = Child("Container", ui.panel ? ui.panel->gameObject() : ui.ui);
    sticker = container->AddComponent<quillon::StretchedSticker>();
    // The two markers lie at equal distances above and below the container's origin.
    topMarker = Child("TopPosition", container, kMarkerY);
    bottomMarker = Child("BottomPosition", container, -kMarkerY);
    topSticker = Child("TopSticker", container);
    // Comes after the container, markers and sticker because MakeBoard copies those pointers into
    // the new board.
    board = MakeBoard(topSticker);
    if (options.layout) Frames(1);
    return true;
}

// Falls back to topSticker when no parent is given. It can be called again for further boards,
// which then share the same container and markers; only Build stores its result in board.
quillon::CrossBoard* BoardWorld::MakeBoard(engine::GameObject* parent) {
    engine::GameObject* go = engine::GameObject::Create("CrossBoard", parent ? parent : topSticker);
    // Asleep until its scene objects are set, as a template instance wakes.
    go->SetActive(false);
    auto* made = go->AddComponent<quillon::CrossBoard>();
    made->Container = container;
    made->topPosition = topMarker;
    made->bottomPosition = bottomMarker;
    made->TopSticker = topSticker;
    made->drawBoard = Child("drawBoard", go);
    engine::GameObject* editor = Child("editorBoard", go);
    editor->AddComponent<toolkit::Sprite>();
    made->editorBoard = editor;
    made->leftPosition = Child("leftPosition", go);
    go->SetActive(true);
    return made;
}

quillon::BubbleWidget* BoardWorld::Cell(int32_t t, int32_t c, int32_t x, int32_t row) {
    using quillon::CrossBoard;
    static constexpr int32_t kColors[] = {0, 1, 2};
    // The cover test comes first, so a type that passed both tests would get the cover depth.
    // Types that pass neither get the bubble depth.
    const int32_t depth = CrossBoard::IsCoverType(t)     ? CrossBoard::kCoverDepth
                          : CrossBoard::IsCreatorType(t) ? CrossBoard::kCreatorDepth
                                                         : CrossBoard::kBubbleDepth;
    return board ? board->Create(Record(t, c, x), kColors, false, depth, row) : nullptr;
}

quillon::PrefabPoolCounts BoardWorld::Counts(std::string_view name) const {
    // The pool may not exist, before Build for instance, and then default counts are returned.
    const quillon::PrefabPool_ObjectsPool* pool = quillon::PrefabManager::objectsPool;
    return pool ? pool->Counts(name) : quillon::PrefabPoolCounts{};
}

// Does nothing unless a build got past creating its folders, and clears the flag at once, so a
// second call is harmless.
void BoardWorld::Shutdown() {
    if (!mBuilt) return;
    mBuilt = false;
    // These pointers do not own their objects. They are cleared before the player goes, so that
    // none is left pointing at a destroyed object.
    board = nullptr;
    container = topMarker = bottomMarker = topSticker = nullptr;
    sticker = nullptr;
    // Running tweens are dropped while the objects they may be moving still exist.
    tween::Tweens::Reset();
    quillon::SceneLoad::Reset();
    quillon::AssetBundleManager::mPostUnloadUnusedAssets = false;
    player.reset();
    ui = UiScene();
    engine::AsyncOperation::ClearAll();
    quillon::GameGlobal::Reset();
    engine::Screen::Reset();
    // The manager is freed first, and the asset tables it leaves behind are cleared after it.
    quillon::AssetBundleManager::Free();
    quillon::AssetBundleManager::mResAssetInfos.reset();
    quillon::AssetBundleManager::mPkgAssetInfosDic.reset();
    quillon::Lumo3Reader::clear();
    quillon::PkgFunctions::releaseAllPkg();
    // Messages still queued are delivered now, so they do not turn up in the log of a later test.
    engine::Debug::DeliverQueued();
    engine::Settings::Clear();
    engine::PlayerPrefs::Reload();
    quillon::AssetBundleUri::Reset();
    quillon::BubblesFooter::Reset();
    quillon::PlaceholderLog::Clear();
    std::error_code ec;
    // The folder is deleted last, once the player and managers that used it are gone. An error is
    // ignored, since the next world uses a new name.
    fs::remove_all(mRoot, ec);
}

}  // namespace testsupport

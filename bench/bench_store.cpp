// The store popup's two views on the sample's templates and store table: `ShowLess` and
// `ShowMore` over its 14 rows, each with the list's position reset. Reports the time per call
// and the heap allocations per iteration (`allocs`), counted by this program's operator new.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "BenchAllocations.h"
#include "BenchCatalogue.h"
#include "content/AssetBundleWorker.h"
#include "content/AssetPoolManager.h"
#include "content/PrefabManager.h"
#include "data/MBContext.h"
#include "data/MBInfoMgr.h"
#include "data/RawTable.h"
#include "engine/GameObject.h"
#include "engine/ObjectTemplate.h"
#include "meta/BubbleStoreHandler.h"
#include "support/SampleTemplates.h"
#include "support/SourceTree.h"
#include "support/UiScene.h"

namespace {

using benchalloc::gAllocations;
using benchalloc::ReportAllocations;
using quillon::BubbleStoreHandler;

constexpr float kFrame = 1.0f / 60.0f;

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The sample's templates and store table in a built-in resources folder, the pools over
// them, a UI, and one store popup whose rows are built.
class StoreBench : public benchcatalogue::BenchCatalogue, public testsupport::UiScene {
public:
    StoreBench() : BenchCatalogue("store") {
        std::string error;
        if (!samples.CopyTo(dir, error)) return;
        const std::filesystem::path tables = testsupport::SourceDir() / "samples" / "demo" / "content" / "mb";
        Write("mb/store_list.txt", ReadText(tables / "store_list.txt"));
        Write("mb/json/store_list.json", ReadText(tables / "json" / "store_list.json"));
        Start();
        quillon::AssetBundleWorker::Init();
        quillon::AssetPoolManager::Init();
        quillon::PrefabManager::Init();
        BuildUi(false);

        quillon::Zuzud::Sheet::RawTable table;
        if (!table.LoadJson("mb/json/store_list", "mb/")) return;
        quillon::MBContext::LoadEnter();
        quillon::MBContext context;
        const bool loaded = context.Load("store_list", table);
        quillon::MBContext::LoadLeave();
        if (!loaded) return;

        engine::ObjectTemplate* popup = samples.Template("addons/briskos/BubbleStorePopup");
        engine::GameObject* go = popup ? popup->Instantiate(ui) : nullptr;
        engine::Transform* list = go ? go->transform()->Find("View/Top/List") : nullptr;
        handler = list ? list->gameObject()->GetComponent<BubbleStoreHandler>() : nullptr;
        player->StepFrames(2, kFrame);
    }
    ~StoreBench() {
        quillon::mb_data_store_list::GetView().Reset(0);
        BubbleStoreHandler::mItemsDic.clear();
        engine::Screen::Reset();
    }

    testsupport::SampleTemplates samples;
    BubbleStoreHandler* handler = nullptr;
};

template <void (BubbleStoreHandler::*View)()>
void BM_StoreView(benchmark::State& state) {
    StoreBench bench;
    if (!bench.handler || BubbleStoreHandler::mItemsDic.size() != 14) {
        state.SkipWithError("the store popup did not build its 14 rows");
        return;
    }
    BubbleStoreHandler& handler = *bench.handler;
    (handler.*View)();  // warm
    size_t allocations = 0;
    for (auto _ : state) {
        const size_t before = gAllocations;
        (handler.*View)();
        allocations += gAllocations - before;
    }
    ReportAllocations(state, allocations);
}
BENCHMARK(BM_StoreView<&BubbleStoreHandler::ShowLess>)->Name("BM_StoreShowLess")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StoreView<&BubbleStoreHandler::ShowMore>)->Name("BM_StoreShowMore")->Unit(benchmark::kMicrosecond);

}  // namespace

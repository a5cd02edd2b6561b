/*
 * Steps coroutines by hand so that nesting, errors and long waits are dealt with before the engine
 * sees them. BoostCoroutine flattens a chain of routines with ParentStack, SafeCoroutine guards a
 * single one, and UpdateCoroutine lets a caller drive a routine without the engine. The wait
 * objects are shared: the fixed ones are built at start-up, the others are made on demand by
 * GetWaitForSeconds and kept in its map.
 */
#include "app/CoroutineTool.h"

#include <array>
#include <vector>

#include "app/FWDebugUtil.h"
#include "app/GCOptimize.h"
#include "content/AssetBundleManager.h"
#include "engine/Time.h"

namespace quillon {
namespace {
engine::WaitForSeconds* Fixed(float s) { return new engine::WaitForSeconds(s); }
constexpr uint32_t kLongWaitLogMs = 5000;

// The routines that wait for a nested one, innermost last. The first few are kept in
// the runner's own frame, so a chain of nested routines allocates nothing; deeper
// chains go on in a list.
class ParentStack {
public:
    bool empty() const { return mCount == 0; }
    // Slots 0 to 7 are filled first, and the list is used only while they are all taken. Popping
    // in the reverse order relies on this.
    void Push(engine::Routine routine) {
        if (mCount < kInline) {
            mInline[mCount] = std::move(routine);
        } else {
            mMore.push_back(std::move(routine));
        }
        ++mCount;
    }
    // Needs a non-empty stack, since mCount is unsigned and would wrap below 0. With 9 parents the
    // count drops to 8, so the last one comes from the list; the next pop takes inline slot 7.
    engine::Routine Pop() {
        --mCount;
        if (mCount < kInline) return std::move(mInline[mCount]);
        engine::Routine top = std::move(mMore.back());
        mMore.pop_back();
        return top;
    }

private:
    static constexpr size_t kInline = 8;
    std::array<engine::Routine, kInline> mInline;
    std::vector<engine::Routine> mMore;
    size_t mCount = 0;
};

}  // namespace

// Set during static initialization, so code run by another file's static initializer may still
// find these pointers null.
engine::WaitForEndOfFrame* const CoroutineTool::waitForEndOfFrame = new engine::WaitForEndOfFrame();
engine::WaitForFixedUpdate* const CoroutineTool::waitForFixedUpdate = new engine::WaitForFixedUpdate();
engine::WaitForSeconds* const CoroutineTool::waitForSeconds_0_6 = Fixed(0.6f);
engine::WaitForSeconds* const CoroutineTool::waitForSeconds_0_8 = Fixed(0.8f);
engine::WaitForSeconds* const CoroutineTool::waitForSeconds_0_5 = Fixed(0.5f);
engine::WaitForSeconds* const CoroutineTool::waitForSeconds_0_42 = Fixed(0.42f);
engine::WaitForSeconds* const CoroutineTool::waitForSeconds_0_2 = Fixed(0.2f);
engine::WaitForSeconds* const CoroutineTool::waitForSeconds_0_25 = Fixed(0.25f);
engine::WaitForSeconds* const CoroutineTool::waitForSeconds_0_35 = Fixed(0.35f);
engine::WaitForSeconds* const CoroutineTool::waitForSeconds_0_1 = Fixed(0.1f);
engine::WaitForSeconds* const CoroutineTool::waitForSeconds_0_05 = Fixed(0.05f);
engine::WaitForSeconds* const CoroutineTool::waitForSeconds_1 = Fixed(1.0f);
engine::WaitForSeconds* const CoroutineTool::waitForSeconds_1_2 = Fixed(1.2f);
engine::WaitForSeconds* const CoroutineTool::waitForSeconds_2 = Fixed(2.0f);
engine::WaitForSeconds* const CoroutineTool::waitForSeconds_3 = Fixed(3.0f);
engine::WaitForSeconds* const CoroutineTool::waitForSeconds_5 = Fixed(5.0f);
engine::WaitForSeconds* const CoroutineTool::waitForSeconds_6 = Fixed(6.0f);
engine::WaitForSeconds* const CoroutineTool::waitForSeconds_0_37 = Fixed(0.37f);
engine::WaitForSeconds* const CoroutineTool::waitForSeconds_0_15 = Fixed(0.15f);
engine::WaitForSeconds* const CoroutineTool::waitForSeconds_0_12 = Fixed(0.12f);
engine::WaitForSeconds* const CoroutineTool::waitForSeconds_0_001 = Fixed(0.001f);
engine::WaitForSeconds* const CoroutineTool::waitForSeconds_0_3 = Fixed(0.3f);
engine::WaitForSeconds* const CoroutineTool::waitForSeconds_60 = Fixed(60.0f);

std::unordered_map<float, engine::WaitForSeconds*>& CoroutineTool::waitForSecondsMap() {
    // Built on the first call and held through a pointer, so no destructor runs at exit while a
    // routine might still use a wait. No lock guards the lookups and inserts that follow, so
    // callers must stay on one thread.
    static auto* map = [] {
        auto* m = new std::unordered_map<float, engine::WaitForSeconds*>();
        m->reserve(10);
        return m;
    }();
    return *map;
}

engine::WaitForSeconds* CoroutineTool::GetWaitForSeconds(float secs) {
    auto& map = waitForSecondsMap();
    if (auto it = map.find(secs); it != map.end()) return it->second;
    // 0.03 gives the shared 0.05 s wait, while exactly 0.05f passes and gets its own map entry. A
    // NaN key never equals itself, so storing it would add a new entry on each call.
    if (!(secs >= 0.05f)) return waitForSeconds_0_05;  // also catches NaN
    auto* wait = new engine::WaitForSeconds(secs);
    map.emplace(secs, wait);
    return wait;
}

engine::Routine CoroutineTool::BoostCoroutine(std::string_view name, engine::Routine fn) {
    // p_routine is always the innermost routine and p_list holds the ones waiting for it. If A
    // yields B and B yields a wait, A is pushed and the wait goes out; when B later ends, A is
    // popped and stepped within the same call.
    engine::Routine p_routine = std::move(fn);
    ParentStack p_list;
    for (;;) {
        bool running = false;
        bool failed = false;
        try {
            running = p_routine.MoveNext();
        } catch (...) {
            FWDebugUtil::LogError("BoostCoroutine {0} Error : {1}", name, FWDebugUtil::ExceptionText(std::current_exception()));
            failed = true;
        }
        if (failed) co_return;  // the suspended parents are abandoned unstepped
        if (!running) {
            if (p_list.empty()) co_return;
            p_routine = p_list.Pop();
            // Goes straight back to stepping, without a yield, which is what lets the parent
            // resume in the same frame. Routines that finish without ever waiting therefore all
            // run inside one step.
            continue;
        }
        engine::YieldValue& value = p_routine.Current();
        if (value.isRoutine()) {
            // The value belongs to the routine that yielded it, so the nested routine is taken out
            // before that routine is moved onto the stack.
            engine::Routine nested = value.TakeRoutine();
            p_list.Push(std::move(p_routine));
            p_routine = std::move(nested);
            continue;
        }
        co_yield std::move(value);
    }
}

engine::Routine CoroutineTool::SafeCoroutine(std::string_view name, engine::Routine fn) {
    // Only the steps of fn itself run inside the try. A nested routine it yields is passed on as
    // it is, unlike in BoostCoroutine.
    for (;;) {
        bool running = false;
        bool failed = false;
        try {
            running = fn.MoveNext();
        } catch (...) {
            FWDebugUtil::LogError("SafeCoroutine {0} Error : {1}", name, FWDebugUtil::ExceptionText(std::current_exception()));
            failed = true;
        }
        if (failed || !running) co_return;
        co_yield std::move(fn.Current());
    }
}

engine::Routine CoroutineTool::WaitForUnloadUnusedAssets() {
    if (!AssetBundleManager::UnloadUnusedAssetsPosted()) co_return;
    FWDebugUtil::LogNote("[CoroutineTool]Waiting for UnloadUnusedAssets");
    uint32_t tick = engine::Time::TickCount();
    co_yield waitForEndOfFrame;
    for (;;) {
        const uint32_t now = engine::Time::TickCount();
        // Unsigned subtraction stays right when the counter wraps: from 4294967000 to 5000 it
        // gives 5296. Resetting tick afterwards repeats the log line once per long interval and
        // not on each frame.
        if (now - tick > kLongWaitLogMs) {
            tick = now;
            FWDebugUtil::LogNote("Waiting for UnloadUnusedAssets long time : activeRequests.Count={0}",
                                 GCOptimize::X_IntToString(AssetBundleManager::RequestCount()));
        }
        if (!AssetBundleManager::UnloadUnusedAssetsPosted()) co_return;
        co_yield waitForEndOfFrame;
    }
}

// The yielded value is not looked at, so a wait does not delay the next step; the caller's own
// rhythm sets the pace. If a step throws, the exception reaches the caller and fn stays set.
void CoroutineTool::UpdateCoroutine(engine::Routine& fn) {
    if (!fn.valid()) return;
    if (!fn.MoveNext()) fn.Reset();
}

}  // namespace quillon

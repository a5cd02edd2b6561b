// Manager of the per-frame call counters: hands out counters by slot index, keeps the
// list of counters entered in the current frame and dumps them as tab-separated lines.
// Its list, slots and frame step are guarded by the manager's lock. The counters it
// hands out live for the rest of the process: callers keep them across a release.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/ILPerf.h"

namespace quillon::Zuzud {

class ILPerfMgr {
public:
    static constexpr int32_t ILPerfMaxCount = 262144;

    static inline ILPerfMgr* instance = nullptr;
    static inline std::atomic<int32_t> Tick{1};  // frame number

    // Makes the manager when there is none and returns it.
    static ILPerfMgr* Create();
    // Forgets (and destroys) the manager; the counters it made stay valid.
    static void OnRelease();

    // Enters the counter of slot `idx` and returns it; null without a manager or for a
    // slot outside 0 .. ILPerfMaxCount-1.
    static ILPerf* GetILPerfNoneSymbol(int idx);
    // Leaves the counter's region; nothing without a manager or a counter.
    static void PostMark(ILPerf* p);

    // Starts a new frame.
    void OnUpdate();
    // Appends one line per counter entered in this frame and empties the list.
    void OnDump(std::string& builder, int64_t tick);

    int32_t ilPerfCount() const { return m_ilPerfCount; }

private:
    friend class ILPerf;

    ILPerfMgr();
    ILPerf* _GetILPerfNoneSymbol(int idx);
    void Link(ILPerf* p);

    std::mutex mLock;
    ILPerf* m_head = nullptr;  // newest first
    std::vector<std::unique_ptr<ILPerf>> m_noneSymbolILPerf;
    int32_t m_ilPerfCount = 0;

    // Counters of released managers, still held by their callers.
    static std::vector<std::unique_ptr<ILPerf>>& released();
};

}  // namespace quillon::Zuzud

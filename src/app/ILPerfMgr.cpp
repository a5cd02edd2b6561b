/*
 * Hands out counters by slot, made on first use, and chains those entered in the current frame
 * from m_head. Getting a counter also marks it, and the caller ends that entry with PostMark.
 * OnUpdate advances Tick, which makes a counter reset itself at its next Mark, and drops the list,
 * so OnDump has to run before the OnUpdate that ends the frame.
 */
#include "app/ILPerfMgr.h"

namespace quillon::Zuzud {

ILPerfMgr::ILPerfMgr() : m_noneSymbolILPerf(static_cast<size_t>(ILPerfMaxCount)) {}

ILPerfMgr* ILPerfMgr::Create() {
    if (instance == nullptr) instance = new ILPerfMgr();
    return instance;
}

std::vector<std::unique_ptr<ILPerf>>& ILPerfMgr::released() {
    static std::vector<std::unique_ptr<ILPerf>> counters;
    return counters;
}

void ILPerfMgr::OnRelease() {
    ILPerfMgr* mgr = instance;
    if (mgr == nullptr) return;
    instance = nullptr;
    {
        std::lock_guard<std::mutex> guard(mgr->mLock);
        for (auto& slot : mgr->m_noneSymbolILPerf) {
            if (slot) released().push_back(std::move(slot));
        }
    }
    delete mgr;
}

ILPerf* ILPerfMgr::GetILPerfNoneSymbol(int idx) {
    if (instance == nullptr || idx < 0 || idx >= ILPerfMaxCount) return nullptr;
    return instance->_GetILPerfNoneSymbol(idx);
}

void ILPerfMgr::PostMark(ILPerf* p) {
    if (instance == nullptr || p == nullptr) return;
    p->OnPostMark();
}

ILPerf* ILPerfMgr::_GetILPerfNoneSymbol(int idx) {
    ILPerf* p = nullptr;
    {
        std::lock_guard<std::mutex> guard(mLock);
        auto& slot = m_noneSymbolILPerf[static_cast<size_t>(idx)];
        if (!slot) {
            slot = std::make_unique<ILPerf>(std::to_string(idx));
            ++m_ilPerfCount;
        }
        p = slot.get();
    }
    // Called after the lock is released: the first Mark of a frame calls Link, which takes the
    // same non-recursive mutex.
    p->Mark();
    return p;
}

void ILPerfMgr::Link(ILPerf* p) {
    std::lock_guard<std::mutex> guard(mLock);
    p->perf_next = m_head;
    m_head = p;
}

void ILPerfMgr::OnUpdate() {
    std::lock_guard<std::mutex> guard(mLock);
    Tick.fetch_add(1, std::memory_order_relaxed);
    // The dropped counters keep their old perf_next; Mark clears it before linking them again.
    m_head = nullptr;
}

void ILPerfMgr::OnDump(std::string& builder, int64_t tick) {
    std::lock_guard<std::mutex> guard(mLock);
    while (m_head != nullptr) {
        ILPerf* p = m_head;
        p->Dump(builder, tick);
        m_head = p->perf_next;
        p->perf_next = nullptr;
    }
}

}  // namespace quillon::Zuzud

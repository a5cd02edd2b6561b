// The idle lists of the pools the board's queries borrow from, so a test can see that a
// query gave back every scratch list it took, and a query's appended items as a vector.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "app/SharedList.h"
#include "engine/Object.h"
#include "puzzle/board/BlockPoint.h"
#include "puzzle/board/BubbleWidget.h"
#include "ui/PooledList.h"

namespace quillon {

// Looks at the pool of idle lists.
template <class T>
struct SharedListProbe {
    static size_t PooledLists() { return SharedList<T>::Pools().lists.size(); }
};

}  // namespace quillon

namespace testsupport {

// A pool that is short of lists makes new ones, which go to the pool when they come
// back: compare the counts around a query only once the pools hold enough.
struct BoardListPools {
    static constexpr int kWarmLists = 16;

    size_t views = 0;
    size_t points = 0;
    size_t colors = 0;

    static BoardListPools Idle() {
        return {quillon::SharedListProbe<engine::Ref<quillon::BubbleWidget>>::PooledLists(),
                quillon::SharedListProbe<quillon::BlockPoint>::PooledLists(),
                quillon::SharedListProbe<int32_t>::PooledLists()};
    }
    bool operator==(const BoardListPools&) const = default;

    // Every pool holds at least kWarmLists idle lists.
    static void Warm() {
        WarmPool<engine::Ref<quillon::BubbleWidget>>();
        WarmPool<quillon::BlockPoint>();
        WarmPool<int32_t>();
    }

private:
    template <class T>
    static void WarmPool() {
        quillon::SharedList<T>* taken[kWarmLists];
        for (auto*& list : taken) list = quillon::SharedList<T>::GetList();
        for (auto* list : taken) quillon::SharedList<T>::PutList(list);
    }
};

// What `query` appends to a pooled list of T, every scratch list it took checked back
// in its pool.
template <class T>
std::vector<T> Appended(const std::function<void(quillon::SharedList<T>&)>& query) {
    quillon::PooledList<T> list;
    const BoardListPools idle = BoardListPools::Idle();
    query(*list);
    EXPECT_TRUE(BoardListPools::Idle() == idle) << "a scratch list was not given back";
    std::vector<T> items;
    for (int i = 0; i < list->Count(); ++i) items.push_back((*list)[i]);
    return items;
}

// The cells of views.
inline std::vector<quillon::BlockPoint> CellsOf(const std::vector<engine::Ref<quillon::BubbleWidget>>& views) {
    std::vector<quillon::BlockPoint> cells;
    for (const engine::Ref<quillon::BubbleWidget>& view : views) cells.push_back(view->GetIsPoint());
    return cells;
}

}  // namespace testsupport

// The lattice's point queries, asked many times a turn by the match flood, the drop
// search and the monsters: the six neighbours of a cell, and the two rings around one
// (19 cells, one borrowed scratch list). Each reports the heap allocations of an
// iteration (`allocs`) once the list pools are warm.
#include <benchmark/benchmark.h>

#include "BenchAllocations.h"
#include "app/SharedList.h"
#include "puzzle/board/BlockPoint.h"
#include "puzzle/board/BubblesFooter.h"

namespace {

using benchalloc::gAllocations;
using benchalloc::ReportAllocations;
using quillon::BlockPoint;
using quillon::BubblesFooter;
using quillon::SharedList;

// Cells of both row kinds, inside and at the edges.
constexpr BlockPoint kCells[] = {{4, 6}, {4, 5}, {0, 0}, {9, 4}, {8, 1}, {3, 12}, {7, 13}, {0, 9}};

void BM_GetNeighborPoints(benchmark::State& state) {
    SharedList<BlockPoint>* list = SharedList<BlockPoint>::GetList();
    size_t cell = 0;
    auto ask = [&] {
        BubblesFooter::GetNeighborPoints(kCells[cell++ % std::size(kCells)], *list);
        benchmark::DoNotOptimize(list->Count());
        list->Clear();
    };
    for (int i = 0; i < 100; ++i) ask();
    const size_t before = gAllocations;
    for (auto _ : state) ask();
    ReportAllocations(state, gAllocations - before);
    SharedList<BlockPoint>::PutList(list);
}
BENCHMARK(BM_GetNeighborPoints);

void BM_GetNeighbor2Points(benchmark::State& state) {
    SharedList<BlockPoint>* list = SharedList<BlockPoint>::GetList();
    size_t cell = 0;
    auto ask = [&] {
        BubblesFooter::GetNeighbor2Points(*list, kCells[cell++ % std::size(kCells)], 2);
        benchmark::DoNotOptimize(list->Count());
    };
    for (int i = 0; i < 100; ++i) ask();
    const size_t before = gAllocations;
    for (auto _ : state) ask();
    ReportAllocations(state, gAllocations - before);
    SharedList<BlockPoint>::PutList(list);
}
BENCHMARK(BM_GetNeighbor2Points);

}  // namespace

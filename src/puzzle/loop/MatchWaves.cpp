/*
 * Lends wave lists out of a shared pool of stores. The pool works as a stack: the store given back
 * last is the next handed out, and a new one is made only when the pool is empty.
 */
#include "puzzle/loop/MatchWaves.h"

namespace quillon {
namespace {

// Made on first use and kept to the end, so waves destroyed during static destruction
// still find it.
template <class Store>
std::vector<Store*>& Stores() {
    static auto* stores = new std::vector<Store*>();
    return *stores;
}

}  // namespace

MatchWaves::Store* MatchWaves::GetStore() {
    auto& stores = Stores<Store>();
    if (stores.empty()) return new Store();
    Store* store = stores.back();
    stores.pop_back();
    return store;
}

void MatchWaves::PutStore(Store* store) {
    if (!store) return;
    for (size_t i = 0; i < store->count; ++i) store->waves[i].clear();
    store->count = 0;
    Stores<Store>().push_back(store);
}

void MatchWaves::resize(size_t count) {
    if (!mStore) mStore = GetStore();
    if (count <= mStore->count) return;
    // A pooled store can already hold more lists than asked for: one that once had 5 waves serves
    // a count of 3 by raising `count` alone.
    if (mStore->waves.size() < count) mStore->waves.resize(count);
    mStore->count = count;
}

void MatchWaves::Append(const MatchWaves& other) {
    // Read before resize, which raises size().
    const size_t base = size();
    resize(base + other.size());
    for (size_t i = 0; i < other.size(); ++i) {
        mStore->waves[base + i].assign(other[i].begin(), other[i].end());
    }
}

}  // namespace quillon

// A last-in-first-out store of reusable instances: `Get` hands back the most recently
// returned one, or a new one when the store is empty. Main thread only.
#pragma once

#include <cstddef>
#include <vector>

namespace quillon {

template <class T>
class CacheList {
public:
    explicit CacheList(size_t capacity = 20) { mCacheItems.reserve(capacity); }
    CacheList(const CacheList&) = delete;
    CacheList& operator=(const CacheList&) = delete;
    ~CacheList() { Clear(); }

    T* Get() {
        if (mCacheItems.empty()) return new T();
        T* item = mCacheItems.back();
        mCacheItems.pop_back();
        return item;
    }
    void Put(T* item) {
        if (item) mCacheItems.push_back(item);
    }
    void Put(std::vector<T*>& SrcItems) {
        for (T* item : SrcItems) Put(item);
        SrcItems.clear();
    }
    void Clear() {
        for (T* item : mCacheItems) delete item;
        mCacheItems.clear();
    }
    size_t size() const { return mCacheItems.size(); }

private:
    std::vector<T*> mCacheItems;
};

}  // namespace quillon

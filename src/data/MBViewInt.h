// The rows of one row class in file order, found by binary search on the id. The data
// files are written in ascending id order; nothing checks it, and a row out of order may
// not be found. The view owns its rows: a static load (`Reset`) frees the old ones,
// a reload (`Update`) keeps every row object and changes its values in place.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/FWDebugUtil.h"
#include "data/MBTable.h"

namespace quillon {

template <class T>
class MBViewInt final : public MBTable {
public:
    int mCount = 0;
    // Its size is the capacity; the first mCount entries are the rows.
    std::vector<std::unique_ptr<T>> mData;

    void Add(std::unique_ptr<MBLine> item) override {
        if (!item) return;
        if (mCount >= static_cast<int>(mData.size())) {
            LogRejected(*item, "the view is full (" + std::to_string(mData.size()) + " rows)");
            return;
        }
        if (std::unique_ptr<T> row = Cast(std::move(item))) mData[static_cast<size_t>(mCount++)] = std::move(row);
    }

    void Reset(int count) override {
        mData = std::vector<std::unique_ptr<T>>(static_cast<size_t>(std::max(count, 0)));
        mCount = 0;
    }

    void AddCount(int count) override {
        if (count <= 0) return;
        if (mData.empty()) {
            Reset(count);
        } else if (static_cast<int>(mData.size()) < mCount + count) {
            mData.resize(static_cast<size_t>(mCount + count));
        }
    }

    int Count() const override { return mCount; }
    MBLine* operator[](int id) const override { return Find(id); }

    T* Find(int id) const {
        const int at = Search(id);
        return at >= 0 ? mData[static_cast<size_t>(at)].get() : nullptr;
    }

    // The row at `idx` in file order, or null.
    T* Get(int idx) const { return idx >= 0 && idx < mCount ? mData[static_cast<size_t>(idx)].get() : nullptr; }

    void Update(std::unique_ptr<MBLine> item) override {
        if (!item) return;
        int insertAt = 0;
        if (const int at = Search(item->id, &insertAt); at >= 0) {
            if (std::unique_ptr<T> row = Cast(std::move(item))) *mData[static_cast<size_t>(at)] = std::move(*row);
            return;
        }
        std::unique_ptr<T> row = Cast(std::move(item));
        if (!row) return;
        if (mCount >= static_cast<int>(mData.size())) mData.resize(static_cast<size_t>(mCount) + 1);
        std::move_backward(mData.begin() + insertAt, mData.begin() + mCount, mData.begin() + mCount + 1);
        mData[static_cast<size_t>(insertAt)] = std::move(row);
        ++mCount;
    }

private:
    // The position of `id`, or -1; `end` gets the position where the search ended, which
    // is where a new id belongs in an ordered view.
    int Search(int id, int* end = nullptr) const {
        int start = 0, length = mCount;
        while (length > 0) {
            const int probe = start + length / 2;
            const int probeId = mData[static_cast<size_t>(probe)]->id;
            if (probeId == id) return probe;
            if (probeId < id) {
                start = probe + 1;
                length = length - length / 2 - 1;
            } else {
                length = length / 2;
            }
        }
        if (end) *end = start;
        return -1;
    }

    std::unique_ptr<T> Cast(std::unique_ptr<MBLine> item) {
        if (auto* row = dynamic_cast<T*>(item.get())) {
            item.release();
            return std::unique_ptr<T>(row);
        }
        LogRejected(*item, "the row is not a " + std::string(T::kClassName));
        return nullptr;
    }

    static void LogRejected(const MBLine& item, const std::string& error) {
        FWDebugUtil::LogError("表格[{0}] id:{1}\n error:{2}", T::kClassName, item.id, error);
    }
};

}  // namespace quillon

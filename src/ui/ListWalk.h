// A walk by position over a list that callbacks may shorten while it runs: whoever
// removes an entry reports it (`Removed`), and every open walk of that list moves its
// position and its end, so no walk skips an entry, visits one twice or reads past the
// end. A walk with an end stops there (entries appended during the walk lie behind it);
// an open one (`kOpen`) runs to the list's current size, which its owner reads at every
// step. Walks live on the stack and link themselves, nested ones too; nothing allocates.
// Main thread only.
#pragma once

#include <cstddef>
#include <limits>

namespace quillon {

class ListWalk {
public:
    static constexpr size_t kOpen = std::numeric_limits<size_t>::max();

    ListWalk(const void* list, size_t end) : mList(list), mEnd(end), mOuter(sInnermost) { sInnermost = this; }
    ~ListWalk();
    ListWalk(const ListWalk&) = delete;
    ListWalk& operator=(const ListWalk&) = delete;

    // The position of the entry being visited.
    size_t index() const { return mIndex; }
    // False once the walk reached its end (or its list was abandoned).
    bool More() const { return mIndex < mEnd; }
    // True when the entry being visited was removed during the visit.
    bool currentGone() const { return mCurrentGone; }
    // On to the next entry: the one that moved into the place of a removed current one.
    void Next();

    // Entry `at` of `list` was removed.
    static void Removed(const void* list, size_t at);
    // `list` is going away: its walks end without touching it again.
    static void Abandoned(const void* list);

private:
    const void* mList;
    size_t mIndex = 0;
    size_t mEnd;
    bool mCurrentGone = false;
    ListWalk* mOuter;
    static inline ListWalk* sInnermost = nullptr;
};

}  // namespace quillon

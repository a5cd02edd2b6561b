/*
 * Removal reports travel the chain from the innermost walk outwards, and `Next` uses up the flag
 * they may leave.
 */
#include "ui/ListWalk.h"

namespace quillon {

ListWalk::~ListWalk() {
    // Walks end in the reverse order of their start, exceptions included.
    sInnermost = mOuter;
}

void ListWalk::Next() {
    if (mCurrentGone) {
        mCurrentGone = false;
    } else {
        ++mIndex;
    }
}

void ListWalk::Removed(const void* list, size_t at) {
    for (ListWalk* w = sInnermost; w; w = w->mOuter) {
        if (w->mList != list) continue;
        // Counting `kOpen` down would turn it into an ordinary end.
        if (w->mEnd != kOpen && at < w->mEnd) --w->mEnd;
        if (at < w->mIndex) {
            // Removing entry 1 while 3 is visited makes the index 2, still the same entry.
            --w->mIndex;
        } else if (at == w->mIndex && !w->mCurrentGone) {
            w->mCurrentGone = true;
        }
    }
}

void ListWalk::Abandoned(const void* list) {
    for (ListWalk* w = sInnermost; w; w = w->mOuter) {
        if (w->mList == list) w->mEnd = 0;
    }
}

}  // namespace quillon

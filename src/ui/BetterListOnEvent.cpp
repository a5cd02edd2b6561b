/*
 * Adds and removes frames by linear search; RemoveCheck removes through RemoveAt, so that ListWalk
 * hears of it.
 */
#include "ui/BetterListOnEvent.h"

#include <algorithm>

#include "ui/ListWalk.h"
#include "ui/LuaCSFrame.h"

namespace quillon {

void BetterListOnEvent::AddCheck(LuaCSFrame* target) {
    if (!target || std::find(list.begin(), list.end(), target) != list.end()) return;
    list.emplace_back(target);
}

void BetterListOnEvent::RemoveCheck(const LuaCSFrame* target) {
    if (!target) return;
    const auto it = std::find(list.begin(), list.end(), target);
    if (it != list.end()) RemoveAt(static_cast<size_t>(it - list.begin()));
}

void BetterListOnEvent::RemoveAt(size_t index) {
    // Not range-checked: `index` must be below the list size. ListWalk is told after the erase.
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
    ListWalk::Removed(&list, index);
}

}  // namespace quillon

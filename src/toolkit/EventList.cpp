/*
 * Keeps shared callback entries in insertion order and runs them in a way that tolerates a
 * callback editing the list or throwing.
 */
#include "toolkit/EventList.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/Debug.h"

namespace toolkit {

void EventList::Add(Entry entry) {
    // A null entry never gets in, so Execute can call through each pointer unchecked.
    if (entry) mEntries.push_back(std::move(entry));
}

bool EventList::Remove(const EventEntry* entry) {
    auto it = std::find_if(mEntries.begin(), mEntries.end(), [entry](const Entry& e) { return e.get() == entry; });
    if (it == mEntries.end()) return false;
    mEntries.erase(it);
    return true;
}

void EventList::Execute() const {
    // A callback may change the list: walk by position and keep the running entry alive.
    const size_t count = mEntries.size();
    // The second test ends the walk when callbacks have shrunk the list below its starting count.
    for (size_t i = 0; i < count && i < mEntries.size(); ++i) {
        const Entry entry = mEntries[i];
        try {
            entry->Execute();
        } catch (const std::exception& e) {
            engine::Debug::LogException(e.what());
        } catch (...) {
            engine::Debug::LogException("unknown exception");
        }
    }
}

}  // namespace toolkit

// A widget's event list: the callbacks a widget runs when something happens to it (a
// click, a change of value), in the order they were added. An entry carries one
// callback; game code derives its own entry kinds to find its entries again.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace toolkit {

class EventEntry {
public:
    using Callback = std::function<void()>;

    EventEntry() = default;
    explicit EventEntry(Callback callback) : callback(std::move(callback)) {}
    EventEntry(const EventEntry&) = delete;
    EventEntry& operator=(const EventEntry&) = delete;
    virtual ~EventEntry() = default;

    // Runs the callback; an entry without one does nothing.
    void Execute() const {
        if (callback) callback();
    }

    Callback callback;
};

class EventList {
public:
    using Entry = std::shared_ptr<EventEntry>;

    size_t size() const { return mEntries.size(); }
    bool empty() const { return mEntries.empty(); }
    const Entry& operator[](size_t i) const { return mEntries[i]; }
    std::vector<Entry>::const_iterator begin() const { return mEntries.begin(); }
    std::vector<Entry>::const_iterator end() const { return mEntries.end(); }

    // Appends `entry`; null is ignored.
    void Add(Entry entry);
    // Removes the first occurrence of `entry`; false when the list does not hold it.
    bool Remove(const EventEntry* entry);
    void Clear() { mEntries.clear(); }

    // The dispatch: runs the entries present when it starts, in order. An exception of
    // one callback is reported on the engine log and the later entries still run.
    void Execute() const;

private:
    std::vector<Entry> mEntries;
};

}  // namespace toolkit

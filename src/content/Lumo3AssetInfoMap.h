// Catalogue entries by logical name, ignoring ASCII case. The entries sit in one dense
// array in the order they were entered; an open-addressing index (linear probing,
// power-of-two size, at most three quarters full) of 8-byte slots, each a 32-bit hash
// and a position in that array, finds them. The index for 35000 names fits in 512 KiB,
// so the start-up build costs few cache misses per name. The key is the entry's own
// `name`, which must not change while the entry is in the map. Names are never removed
// one by one; an entry can only be replaced by one of the same name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "content/Lumo3AssetInfo.h"

namespace quillon {

class Lumo3AssetInfoMap {
public:
    Lumo3AssetInfoMap() = default;
    // Room for `count` names without growing.
    explicit Lumo3AssetInfoMap(size_t count) { reserve(count); }

    void reserve(size_t count);
    size_t size() const { return mEntries.size(); }
    bool empty() const { return mEntries.empty(); }
    void clear();

    // The entry of `name`, or null.
    const std::shared_ptr<Lumo3AssetInfo>* find(std::string_view name) const;
    // Enters `entry` unless its name is there already; the entry now in the map, and
    // whether it was `entry`.
    std::pair<const std::shared_ptr<Lumo3AssetInfo>*, bool> try_emplace(std::shared_ptr<Lumo3AssetInfo> entry);
    // The same with the name's `Hash` known.
    std::pair<const std::shared_ptr<Lumo3AssetInfo>*, bool> try_emplace(std::shared_ptr<Lumo3AssetInfo> entry,
                                                                        uint32_t hash);
    static uint32_t Hash(std::string_view name);
    // Starts fetching the slot a name of that hash goes to, so that a lookup soon after
    // does not wait for memory.
    void Prefetch(uint32_t hash) const {
        if (!mSlots.empty()) __builtin_prefetch(&mSlots[hash & (mSlots.size() - 1)]);
    }
    // Enters `entry`, replacing an entry of the same name.
    void insert_or_assign(std::shared_ptr<Lumo3AssetInfo> entry);

    // Every entry, in the order entered.
    const std::vector<std::shared_ptr<Lumo3AssetInfo>>& entries() const { return mEntries; }

private:
    struct Slot {
        uint32_t hash = 0;
        uint32_t position = 0;  // in `mEntries`, plus 1; 0 for an empty slot
    };

    // The slot holding `name`, or the empty slot where it would go.
    size_t Probe(std::string_view name, uint32_t hash) const;
    void Rebuild(size_t slots);

    std::vector<Slot> mSlots;
    std::vector<std::shared_ptr<Lumo3AssetInfo>> mEntries;
};

}  // namespace quillon

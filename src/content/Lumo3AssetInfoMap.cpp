/*
 * Finds and enters catalogue entries through a hash index over a dense array. Lookups and inserts
 * share Probe, which ends at the name's slot or at the empty one where it belongs. Growing
 * rebuilds only the index, so entries keep their positions. Pointers handed out lead into the
 * array and last until it reallocates or is cleared.
 */
#include "content/Lumo3AssetInfoMap.h"

#include "content/AssetNameComparer.h"

namespace quillon {
namespace {

constexpr size_t kMinSlots = 16;

// Slots for `count` names at most three quarters full.
size_t SlotsFor(size_t count) {
    // For 35000 names the doubling stops at 65536 slots, as 32768 * 3 = 98304 is still below
    // 140000.
    size_t slots = kMinSlots;
    while (slots * 3 < count * 4) slots *= 2;
    return slots;
}

}  // namespace

uint32_t Lumo3AssetInfoMap::Hash(std::string_view name) {
    const size_t h = AssetNameComparer::Hash(name);
    return static_cast<uint32_t>(h ^ (h >> 32));
}

void Lumo3AssetInfoMap::reserve(size_t count) {
    mEntries.reserve(count);
    const size_t slots = SlotsFor(count);
    if (slots > mSlots.size()) Rebuild(slots);
}

void Lumo3AssetInfoMap::clear() {
    mSlots.clear();
    mEntries.clear();
}

void Lumo3AssetInfoMap::Rebuild(size_t slots) {
    mSlots.assign(slots, Slot{});
    for (size_t i = 0; i < mEntries.size(); ++i) {
        const uint32_t hash = Hash(mEntries[i]->name);
        mSlots[Probe(mEntries[i]->name, hash)] = {hash, static_cast<uint32_t>(i + 1)};
    }
}

size_t Lumo3AssetInfoMap::Probe(std::string_view name, uint32_t hash) const {
    // The mask works only for a power-of-two size above zero, so callers deal with an empty index
    // first. The walk ends because at least a quarter of the slots stay empty.
    const size_t mask = mSlots.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
        const Slot& s = mSlots[at];
        if (s.position == 0) return at;
        if (s.hash == hash && AssetNameComparer::Equals(mEntries[s.position - 1]->name, name)) return at;
    }
}

const std::shared_ptr<Lumo3AssetInfo>* Lumo3AssetInfoMap::find(std::string_view name) const {
    if (mSlots.empty()) return nullptr;
    const Slot& s = mSlots[Probe(name, Hash(name))];
    return s.position ? &mEntries[s.position - 1] : nullptr;
}

std::pair<const std::shared_ptr<Lumo3AssetInfo>*, bool> Lumo3AssetInfoMap::try_emplace(
    std::shared_ptr<Lumo3AssetInfo> entry) {
    // Hashed before the move, which empties `entry`.
    const uint32_t hash = Hash(entry->name);
    return try_emplace(std::move(entry), hash);
}

std::pair<const std::shared_ptr<Lumo3AssetInfo>*, bool> Lumo3AssetInfoMap::try_emplace(
    std::shared_ptr<Lumo3AssetInfo> entry, uint32_t hash) {
    // Past three quarters full (or no slots yet): twice the slots the count needs.
    if ((mEntries.size() + 1) * 4 > mSlots.size() * 3) Rebuild(SlotsFor(mEntries.size() + 1) * 2);
    Slot& s = mSlots[Probe(entry->name, hash)];
    if (s.position) return {&mEntries[s.position - 1], false};
    mEntries.push_back(std::move(entry));
    // The size after the push is the new index plus 1, the form `position` needs.
    s = {hash, static_cast<uint32_t>(mEntries.size())};
    return {&mEntries.back(), true};
}

void Lumo3AssetInfoMap::insert_or_assign(std::shared_ptr<Lumo3AssetInfo> entry) {
    const auto [held, added] = try_emplace(entry);
    // The replacement takes over the old position, so the slot needs no change.
    if (!added) mEntries[static_cast<size_t>(held - mEntries.data())] = std::move(entry);
}

}  // namespace quillon

/*
 * Ties a table's name to the code that turns its rows into typed objects. Find looks in a map that
 * infos() builds on its first call, and each entry there holds a reader that copies the current
 * row's cells into a new object by slot number. GetCurve works later, on a curve row already
 * filled: it parses the row's key texts and keeps the result in the row.
 */
#include "data/MBInfoMgr.h"

#include <stdexcept>

namespace quillon {
namespace {

// Registers the address of T's own static view, the same one T::Find and T::Get read, so rows put
// into the registered table are what those lookups return.
template <class T>
MBInfo Info(std::vector<std::string> names, std::unique_ptr<MBLine> (*reader)(MBContext&)) {
    return MBInfo{typeid(T), &T::GetView(), std::move(names), reader};
}

// The slot numbers must match the order of the names given for "store_list" in infos(): "discount"
// is second there, so it is slot 1 here. A name added in the middle shifts every slot after it.
std::unique_ptr<MBLine> ReadStore(MBContext& c) {
    auto row = std::make_unique<mb_data_store_list>();
    row->addGold = c.GetInt32(0);
    row->discount = c.GetString(1);
    row->prop = c.GetString(2);
    row->cost = c.GetString(3);
    row->item = c.GetInt32(4);
    row->id = c.GetInt32(5);
    return row;
}

// Only the two columns are set; poolKey stays empty in a new row.
std::unique_ptr<MBLine> ReadSound(MBContext& c) {
    auto row = std::make_unique<mb_data_sound_list>();
    row->path = c.GetString(0);
    row->id = c.GetInt32(1);
    return row;
}

std::unique_ptr<MBLine> ReadSoundRandom(MBContext& c) {
    auto row = std::make_unique<mb_data_sound_random>();
    row->sounds = c.GetArrayInt32(0);
    row->id = c.GetInt32(1);
    return row;
}

std::unique_ptr<MBLine> ReadDefine(MBContext& c) {
    auto row = std::make_unique<mb_data_define>();
    row->value = c.GetString(0);
    row->id = c.GetInt32(1);
    return row;
}

std::unique_ptr<MBLine> ReadMonster(MBContext& c) {
    auto row = std::make_unique<mb_data_monster_list>();
    row->name = c.GetString(0);
    row->health = c.GetInt32(1);
    row->CastRound = c.GetInt32(2);
    row->JumpRound = c.GetInt32(3);
    row->CoverCount = c.GetInt32(4);
    row->id = c.GetInt32(5);
    return row;
}

std::unique_ptr<MBLine> ReadCurve(MBContext& c) {
    auto row = std::make_unique<mb_data_curve_list>();
    row->Values = c.GetArrayString(0);
    row->id = c.GetInt32(1);
    return row;
}

}  // namespace

std::unordered_map<std::string, MBInfo>& MBInfoMgr::infos() {
    static std::unordered_map<std::string, MBInfo> map = [] {
        std::unordered_map<std::string, MBInfo> m(6);
        m.emplace("store_list",
                  Info<mb_data_store_list>({"addGold", "discount", "prop", "cost", "item", "id"}, ReadStore));
        m.emplace("sound_list", Info<mb_data_sound_list>({"path", "id"}, ReadSound));
        m.emplace("sound_random", Info<mb_data_sound_random>({"sounds", "id"}, ReadSoundRandom));
        m.emplace("define", Info<mb_data_define>({"value", "id"}, ReadDefine));
        m.emplace("monster_list", Info<mb_data_monster_list>(
                                      {"name", "health", "CastRound", "JumpRound", "CoverCount", "id"}, ReadMonster));
        m.emplace("curve_list", Info<mb_data_curve_list>({"Values", "id"}, ReadCurve));
        return m;
    }();
    return map;
}

// The map is keyed by std::string, so the view is copied for the lookup. The result points into
// the static map and stays good while its entry is not erased; an unknown name gives null.
const MBInfo* MBInfoMgr::Find(std::string_view name) {
    auto& map = infos();
    const auto it = map.find(std::string(name));
    return it != map.end() ? &it->second : nullptr;
}

std::shared_ptr<const engine::AnimationCurve> mb_data_curve_list::GetCurve() {
    if (mCurve) return mCurve;
    // A null array counts as no elements and gives a curve without keys.
    const std::vector<MBString>& values = Values ? *Values : *MBEmptyArray<MBString>();
    std::vector<engine::Keyframe> keys;
    keys.reserve(values.size());
    for (const MBString& element : values) {
        std::string_view pieces[4];
        size_t count = 0;
        // Splits at the commas without copying; count ends as the index of the last piece.
        // "0,0,1,1" ends with 3, while "0,1" ends with 1. Pieces after the fourth are counted but
        // not kept.
        for (std::string_view rest = element;; ++count) {
            const size_t comma = rest.find(',');
            if (count < 4) pieces[count] = rest.substr(0, comma);
            if (comma == std::string_view::npos) break;
            rest.remove_prefix(comma + 1);
        }
        float v[4];
        for (size_t i = 0; i < 4; ++i) {
            // The count test comes first, so a piece that was never filled is not parsed: for
            // "0,1" the throw comes at i = 2.
            if (i > count || !MBContext::TryParseFloat(pieces[i], v[i])) {
                throw std::invalid_argument("bad curve key \"" + element.str() + "\" in curve " + std::to_string(id));
            }
        }
        keys.push_back({v[0], v[1], v[2], v[3]});
    }
    // Set only after every key has parsed, so a throw leaves mCurve empty and the next call parses
    // again.
    mCurve = std::make_shared<const engine::AnimationCurve>(std::move(keys));
    return mCurve;
}

}  // namespace quillon

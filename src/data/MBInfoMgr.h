// The registry of typed row tables: for each table name of the index, its row class, the
// class's row view, the column names its reader asks for (a name's position is the slot
// the reader passes to the getters) and the reader. Six tables have row classes, declared
// here; every other table exists only as packed script columns.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "data/MBContext.h"
#include "data/MBDefineInt.h"
#include "data/MBString.h"
#include "data/MBTable.h"
#include "engine/AnimationCurve.h"

namespace quillon {

struct MBInfo {
    std::type_index mType;
    MBTable* mTable;
    std::vector<std::string> mapping;
    // Makes a new row from the row the context stands on.
    std::unique_ptr<MBLine> (*fnLoad)(MBContext& context);
};

class MBInfoMgr {
public:
    // Table name to registration; made with the six registrations on first use.
    static std::unordered_map<std::string, MBInfo>& infos();
    static const MBInfo* Find(std::string_view name);
};

template <class T>
MBArray<T> MBEmptyArray() {
    return ParserArrayX<T>::parser().emptyArray;
}

// One store offer.
class mb_data_store_list : public MBDefineInt<mb_data_store_list> {
public:
    static constexpr std::string_view kClassName = "mb_data_store_list";
    int32_t addGold = 0;
    MBString discount;
    MBString prop;
    MBString cost;
    int32_t item = 0;
};

// The content path of a sound played by id.
class mb_data_sound_list : public MBDefineInt<mb_data_sound_list> {
public:
    static constexpr std::string_view kClassName = "mb_data_sound_list";
    MBString path;
    // The sound pool's key of the row's clip, made by the audio channels on the row's first
    // play so that later plays make no text; a reload gives the row new values without it.
    std::string poolKey;
};

// A random sound: pairs (weight, sound id).
class mb_data_sound_random : public MBDefineInt<mb_data_sound_random> {
public:
    static constexpr std::string_view kClassName = "mb_data_sound_random";
    MBArray<int32_t> sounds = MBEmptyArray<int32_t>();
};

// A numbered constant, read as text or number by the global defines.
class mb_data_define : public MBDefineInt<mb_data_define> {
public:
    static constexpr std::string_view kClassName = "mb_data_define";
    MBString value;
};

// A monster kind's name, health and round counters.
class mb_data_monster_list : public MBDefineInt<mb_data_monster_list> {
public:
    static constexpr std::string_view kClassName = "mb_data_monster_list";
    MBString name;
    int32_t health = 0;
    int32_t CastRound = 0;
    int32_t JumpRound = 0;
    int32_t CoverCount = 0;
};

// The keys of an ease curve, each "time,value,in-tangent,out-tangent".
class mb_data_curve_list : public MBDefineInt<mb_data_curve_list> {
public:
    static constexpr std::string_view kClassName = "mb_data_curve_list";
    MBArray<MBString> Values = MBEmptyArray<MBString>();
    // Made on first use; a reload of the row drops it, so the next use sees the new keys.
    std::shared_ptr<const engine::AnimationCurve> mCurve;

    // The keyframe curve of `Values`, made once. Throws std::invalid_argument for an
    // element without four numbers.
    std::shared_ptr<const engine::AnimationCurve> GetCurve();
};

}  // namespace quillon

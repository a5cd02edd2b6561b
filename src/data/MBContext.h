// Turns the rows of one loaded RawTable into the typed rows of its registered row class.
// The registration's name list is resolved to columns once per table (`Mapping`); then
// the row reader is handed the context once per row and pulls its values through the
// typed getters, which parse the cell spans in place. A load run, from `LoadEnter` to
// `LoadLeave`, covers every table loaded in it: during the run equal short strings (at
// most 16 units) and equal array cells become one shared object, and the caches' keys
// live in one chunk heap freed at the end of the run. Outside a run the getters still
// work but share nothing. Main thread only: the caches are static and unguarded.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "app/TinyNativeHeap.h"
#include "data/MBString.h"
#include "data/ParserArray.h"
#include "data/RawTable.h"
#include "data/RawTextComparer.h"

namespace quillon {

struct MBInfo;

class MBContext {
public:
    static constexpr int cSmallSize = 16;
    static constexpr int mStringCacheSize = 15000;
    static constexpr char16_t arraysep = u'#';
    // `mapping` value of the k-th shared name: cSharedBase + k, so 1000 for the first.
    static constexpr int cSharedBase = 999;

    using RawText = Zuzud::Sheet::RawText;
    using StringCache = std::unordered_map<RawText, MBString, RawTextComparer, RawTextComparer>;

    const MBInfo* info = nullptr;
    Zuzud::Sheet::RawTable* table = nullptr;
    // Per name slot: -1 (no column), the column's index, or cSharedBase + k for the k-th
    // name that several columns share, whose columns are mappingValue[k - 1].
    std::vector<int> mapping;
    int mappingCount = 0;
    std::vector<std::vector<int>> mappingValue;
    int mappingValueCount = 0;
    Zuzud::Sheet::RawLine* mRawLine = nullptr;

    // --- Load runs
    static void LoadEnter();
    static void LoadLeave();
    // Start-up path: the rows of `tb` into the table registered as `name`; false with a log
    // line for a name without registration.
    bool Load(std::string_view name, Zuzud::Sheet::RawTable& tb);
    // Reload path: finds the registration by the last path component of `uri` and reads
    // the table's description "mb/json/" + `uri` and its files under "mb/"; `Load()` then
    // converts it. False with a log line when either fails.
    bool Init(std::string_view uri);
    // Converts `table`: a fresh view at start, an in-place update once the loader has set
    // MBLoader::mIsForceDoReload. An error ends the table with a log line; rows added
    // before it stay.
    void Load();
    void Mapping(std::span<const std::string> names);

    // --- Getters for row readers; `m` is the slot of the wanted name
    const RawText& GetData(int m);
    int32_t GetInt32(int m) { return ParseInt(&GetData(m)); }
    uint32_t GetUInt32(int m) { return ParseUInt(&GetData(m)); }
    uint64_t GetUlong(int m) { return ParseUlong(&GetData(m)); }
    float GetSingle(int m) { return ParseFloatFull(&GetData(m)); }
    // With backslash-n turned into LF.
    MBString GetString(int m);
    MBArray<int32_t> GetArrayInt32(int m) { return GetArray<int32_t>(m); }
    MBArray<float> GetArraySingle(int m) { return GetArray<float>(m); }
    MBArray<MBString> GetArrayString(int m) { return GetArray<MBString>(m); }
    MBMultiArray<int32_t> GetMultiArrayInt32(int m) { return GetMultiArray<int32_t>(m); }
    MBMultiArray<float> GetMultiArraySingle(int m) { return GetMultiArray<float>(m); }
    MBMultiArray<MBString> GetMultiArrayString(int m) { return GetMultiArray<MBString>(m); }
    template <class T>
    MBArray<T> GetArray(int m);
    template <class T>
    MBMultiArray<T> GetMultiArray(int m);

    // --- Cell parsing
    // A four-unit cell starting with a letter is a code, first unit in the high byte;
    // otherwise an optional sign and decimal digits up to the first other unit, wrapping
    // in 32 bits. 0 for an empty cell.
    static int32_t ParseInt(const char16_t* p, int c);
    static int32_t ParseInt(const RawText* t) { return t ? ParseInt(t->mData, t->mSize) : 0; }
    // Digits from the first unit only, wrapping; no sign, no code.
    static uint32_t ParseUInt(const char16_t* p, int c);
    static uint32_t ParseUInt(const RawText* t) { return t ? ParseUInt(t->mData, t->mSize) : 0; }
    static uint64_t ParseUlong(const char16_t* p, int c);
    static uint64_t ParseUlong(const RawText* t) { return t ? ParseUlong(t->mData, t->mSize) : 0; }
    // The whole cell, blanks around it allowed, as a decimal number with '.' and an
    // optional exponent, whatever the process locale; 0 for anything else.
    static float ParseFloatFull(const char16_t* p, int c);
    static float ParseFloatFull(const RawText* t) { return t ? ParseFloatFull(t->mData, t->mSize) : 0; }
    // The same rule on UTF-8 text; false (and `value` untouched) when it is not such a number.
    static bool TryParseFloat(std::string_view text, float& value);
    // Interned during a run when at most cSmallSize units; the empty text for none.
    static MBString CacheString(char16_t* p, int c);
    // Backslash-n to LF in place, then CacheString.
    static MBString CacheStringLine(char16_t* p, int c);
    static int MakeStringNewline(char16_t* p, int c);
    // 1 + the number of '#' units.
    static int CountArray(const char16_t* p, int c);
    static constexpr int32_t CV_FOURCC(char16_t c1, char16_t c2, char16_t c3, char16_t c4) {
        return static_cast<int32_t>((uint32_t{c1} << 24) | (uint32_t{c2} << 16) | (uint32_t{c3} << 8) | uint32_t{c4});
    }
    // A Unicode letter (general category L*).
    static bool IsLetter(char16_t c);

    // The array parsers in registration order: Int32, Single, String.
    static std::span<IParserArray* const> parsers();

    // --- Run state
    static inline Zuzud::TinyNativeHeap mChunkHeap;
    static inline RawText mEmptyText;
    static inline RawText mTempText;
    static inline std::optional<StringCache> mStringCache;
    static inline const RawTextComparer mRawTextComparer{};

private:
    // Cell `column` of the current row, or the empty span.
    RawText& Cell(int column);
    template <class T>
    static MBArray<T> ParseArray(ParserArray<T>& parser, char16_t* p, int c);
    static void LogBadMultiArray();
    // The columns of a shared name's mapping value.
    const std::vector<int>& SharedColumns(int column) const {
        return mappingValue[static_cast<size_t>(column - cSharedBase - 1)];
    }

    std::unique_ptr<Zuzud::Sheet::RawTable> mReloadTable;
};

// The parser registered for element type T, found among MBContext::parsers() on first use.
template <class T>
struct ParserArrayX {
    static ParserArray<T>& parser() {
        static ParserArray<T>* const found = [] {
            for (IParserArray* p : MBContext::parsers()) {
                if (auto* typed = dynamic_cast<ParserArray<T>*>(p)) return typed;
            }
            return static_cast<ParserArray<T>*>(nullptr);
        }();
        return *found;
    }
};

template <class T>
MBArray<T> MBContext::ParseArray(ParserArray<T>& parser, char16_t* p, int c) {
    const int len = CountArray(p, c);
    std::shared_ptr<std::vector<T>> out = parser.New(len);
    int start = 0, k = 0;
    for (int i = 0; i <= c; ++i) {
        if (i == c || p[i] == arraysep) {
            (*out)[static_cast<size_t>(k++)] = parser.Parse(p + start, i - start);
            start = i + 1;
        }
    }
    return out;
}

template <class T>
MBArray<T> MBContext::GetArray(int m) {
    ParserArray<T>& parser = ParserArrayX<T>::parser();
    if (m < 0 || m >= mappingCount || mapping[static_cast<size_t>(m)] < 0) return parser.emptyArray;
    const int column = mapping[static_cast<size_t>(m)];
    if (column < cSharedBase) {
        RawText& t = Cell(column);
        if (t.mSize == 0) return parser.emptyArray;
        if (!parser.cache) return ParseArray(parser, t.mData, t.mSize);
        if (auto it = parser.cache->find(t); it != parser.cache->end()) return it->second;
        MBArray<T> out = ParseArray(parser, t.mData, t.mSize);
        auto* key = static_cast<char16_t*>(mChunkHeap.Allocate(t.mSize * static_cast<int>(sizeof(char16_t))));
        std::copy_n(t.mData, t.mSize, key);
        parser.cache->emplace(RawText{key, t.mSize}, out);
        return out;
    }
    // A shared name: one element per column, each from its whole cell.
    const std::vector<int>& columns = SharedColumns(column);
    std::shared_ptr<std::vector<T>> out = parser.New(static_cast<int>(columns.size()));
    for (size_t k = 0; k < columns.size(); ++k) {
        RawText& t = Cell(columns[k]);
        (*out)[k] = parser.Parse(t.mData, t.mSize);
    }
    return out;
}

template <class T>
MBMultiArray<T> MBContext::GetMultiArray(int m) {
    ParserArray<T>& parser = ParserArrayX<T>::parser();
    if (m < 0 || m >= mappingCount || mapping[static_cast<size_t>(m)] < 0) return parser.emptyMulti;
    const int column = mapping[static_cast<size_t>(m)];
    if (column < cSharedBase) {
        LogBadMultiArray();
        return nullptr;
    }
    const std::vector<int>& columns = SharedColumns(column);
    auto out = std::make_shared<std::vector<MBArray<T>>>(columns.size());
    for (size_t k = 0; k < columns.size(); ++k) {
        RawText& t = Cell(columns[k]);
        (*out)[k] = t.mSize == 0 ? parser.emptyArray : ParseArray(parser, t.mData, t.mSize);
    }
    return out;
}

}  // namespace quillon

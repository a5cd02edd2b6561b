// The build of a packed table (layouts in LuaToMB.h): a raw table reads the description
// and the text, then `Build` leaves the field table, the row list and the row count on
// the main script stack. Integer and float columns take the narrowest width and go
// sparse when fewer than a quarter of the rows have a value; strings and arrays live in
// script tables, and equal array cells share one array object for as long as the context
// lives. The context needs the library registered (its shared empty arrays). A failed
// build leaves the stack as it found it. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "data/LuaToMB.h"
#include "data/LuaToMBRawTable.h"

namespace quillon {

// Collects the elements of one array cell, then makes its script value on the main state.
class ArrayQueue {
public:
    virtual ~ArrayQueue() = default;
    virtual void Push(uint8_t* bytes, int length) = 0;
    // Pushes the array of the elements collected since the last `Reset`.
    virtual void Make() = 0;
    virtual void Reset() = 0;
};

template <class T>
class ArrayQueueX : public ArrayQueue {
public:
    static constexpr int cGrowth = 100;

    void Add(const T& v) {
        if (m_pos == m_end) {
            m_end += cGrowth;
            m_data.resize(static_cast<size_t>(m_end));
        }
        m_data[static_cast<size_t>(m_pos++)] = v;
    }
    void Reset() override { m_pos = 0; }

    std::vector<T> m_data;
    int m_pos = 0;
    int m_end = 0;
};

// Integers, made into an `MBArray` of the narrowest width.
class ArrayQueueInt final : public ArrayQueueX<int32_t> {
public:
    void Push(uint8_t* bytes, int length) override { Add(LuaToMB::ParseInt(bytes, length)); }
    void Make() override;
};

// Floats, made into an `MBArray` of type 4.
class ArrayQueueFloat final : public ArrayQueueX<float> {
public:
    void Push(uint8_t* bytes, int length) override { Add(LuaToMB::ParseFloat(bytes, length)); }
    void Make() override;
};

// Byte ranges, made into a script table [1..n] of strings.
class ArrayQueueString final : public ArrayQueueX<LuaToMB::RawText> {
public:
    void Push(uint8_t* bytes, int length) override { Add({bytes, length}); }
    void Make() override;
};

// The arrays of one kind: the cache of made arrays by cell text, the shared empty one.
struct ArrayStruct {
    int cache = LUA_NOREF;
    int empty = LUA_NOREF;
    LuaToMB::DataType type = LuaToMB::DataType::None;
    std::unique_ptr<ArrayQueue> queue;
};

class LuaToMB::Context {
public:
    static constexpr int cFieldMultiCapacity = 10;

    Context();
    ~Context() { Dispose(); }
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    // The loading pipeline's build from a parsed description and the contents it read.
    bool LoadConfig(std::string_view uri, const Zuzud::Sheet::RawConfig& cfg, std::span<RawAsset* const> files);
    // The description and its data files by name.
    bool LoadConfig(std::string_view uri);
    // The description as JSON text and the table text in `bytes`, which the build writes into.
    bool LoadData(std::string_view json, uint8_t* bytes, int length);
    // Builds the raw table's rows; on true the field table, the row list and the row
    // count are the three topmost values. On false the caller drops what it left.
    bool Build();
    // Releases the array caches and disposes the raw table.
    void Dispose();
    // Forgets the array caches without releasing them (their script state has gone) and
    // disposes the raw table.
    void Abandon();
    // The context's references belong to the script state of `state`.
    bool IsFor(lua_State* state) const { return state && lua_topointer(state, LUA_REGISTRYINDEX) == mRegistry; }

    RawTable rawTable;
    int32_t* cacheInt = nullptr;
    // Multi-array groups in order of first appearance: name, highest member index so far.
    std::vector<std::pair<std::string, int>> fieldMulti;
    ArrayStruct arrayInfoInt;
    ArrayStruct arrayInfoFloat;
    ArrayStruct arrayInfoString;
    std::array<ArrayStruct*, 3> arrayInfos{&arrayInfoInt, &arrayInfoFloat, &arrayInfoString};

private:
    // Build, then disposal of the raw table; a failure logs `what` and restores the stack.
    bool Finish(std::string_view what, std::string_view name);
    bool BuildField(int k);
    bool BuildGroups();
    void PushRows();
    // The cell of field position `k` (0-based) in row `i`, none when the row lacks it.
    const RawText* Cell(int i, int k) const { return mLines[i]->GetText(k); }
    void Column_Int(int k);
    void Column_Float(int k);
    void Column_String(int k);
    void Column_Array(int k, ArrayStruct& info);
    // A script table of the cells' strings, or of their arrays with `info`; sparse when
    // few rows have a value.
    void Column_Cells(int k, DataType type, ArrayStruct* info);
    // Pushes a full or sparse numeric column of the values in `cacheInt` (0 bits: none).
    void PushNumbers(DataType type, int width, int valued, int last);
    // Turns the full table on top into a sparse column when few rows have a value.
    void Compact(DataType type, int valued, int last);
    // Pushes a sparse column of `count` values (rows whose `cacheInt` word is not 0),
    // `last` the last of them, with its row indexes written; its value area.
    uint8_t* CreateIndexColumn(DataType type, int count, int last);
    // Pushes the array of a non-empty cell, made or found in the kind's cache.
    void MakeArray(ArrayStruct& info, uint8_t* p, int c);

    lua_State* L = nullptr;
    int mRows = 0;
    int mFieldTable = 0;
    int mRowList = 0;
    RawLine** mLines = nullptr;
    std::unordered_map<std::string, size_t> mMultiIndex;
    const void* mRegistry = nullptr;  // identity of the script state the references belong to
};

}  // namespace quillon

// The packed-column build of a 100000-row table of 20 mixed columns (the benchmark table's
// ints, codes read as ints, floats, strings, int and string arrays): the time of one build
// from the table's bytes, and the script memory it takes per row, against the same rows
// as one script table per row (field name to number, string or table of elements).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>

#include "BenchHost.h"
#include "TableText.h"
#include "data/LuaToMBContext.h"

namespace {

using quillon::LuaToMB;

constexpr int kRows = 100000;

const char* TypeOf(benchtable::Kind kind) {
    switch (kind) {
        case benchtable::Id:
        case benchtable::Int:
        case benchtable::Code:
            return "int";
        case benchtable::Float:
            return "float";
        case benchtable::IntArray:
            return "int[]";
        case benchtable::StringArray:
            return "string[]";
        default:
            return "string";
    }
}

struct Fixture {
    std::string text;
    std::string json;
    int rows = 0;

    Fixture() {
        benchtable::TableText t = benchtable::MakeTable(std::numeric_limits<size_t>::max(), kRows);
        text = std::move(t.text);
        rows = t.rows;
        nlohmann::json fields = nlohmann::json::array();
        for (int c = 0; c < benchtable::kColumns; ++c) {
            fields.push_back({{"name", benchtable::ColumnName(c)}, {"type", TypeOf(benchtable::kKinds[c])}});
        }
        json = nlohmann::json{{"fields", fields}, {"ignoreTitle", 1}}.dump();
    }
};

const Fixture& Data() {
    static const Fixture f;
    return f;
}

lua_State* State() {
    static benchhost::BenchHost host;
    return host.L;
}

int64_t ScriptBytes(lua_State* L) {
    lua_gc(L, LUA_GCCOLLECT, 0);
    return int64_t{lua_gc(L, LUA_GCCOUNT, 0)} * 1024 + lua_gc(L, LUA_GCCOUNTB, 0);
}

// One build in a fresh context; the three results stay on the stack.
void Build(lua_State* L, std::string& bytes) {
    LuaToMB::Context context;
    if (!context.LoadData(Data().json, reinterpret_cast<uint8_t*>(bytes.data()), static_cast<int>(bytes.size()))) {
        std::abort();
    }
}

void BM_BuildPackedTable(benchmark::State& state) {
    const Fixture& f = Data();
    lua_State* L = State();
    std::string bytes;
    for (auto _ : state) {
        state.PauseTiming();
        bytes = f.text;  // the build writes into its text
        state.ResumeTiming();
        Build(L, bytes);
        state.PauseTiming();
        if (lua_tointeger(L, -1) != f.rows) state.SkipWithError("rows lost");
        lua_settop(L, 0);
        lua_gc(L, LUA_GCCOLLECT, 0);
        state.ResumeTiming();
    }
    // Script memory held by one built table.
    const int64_t before = ScriptBytes(L);
    bytes = f.text;
    Build(L, bytes);
    const int64_t after = ScriptBytes(L);
    lua_settop(L, 0);
    state.counters["script_bytes/row"] = static_cast<double>(after - before) / f.rows;
}
BENCHMARK(BM_BuildPackedTable)->Unit(benchmark::kMillisecond);

// The same rows as one script table per row, made from the raw table's cells.
void BM_TablePerRow(benchmark::State& state) {
    const Fixture& f = Data();
    lua_State* L = State();
    LuaToMB::RawTable raw;
    std::string bytes = f.text;
    if (!raw.LoadData(f.json, reinterpret_cast<uint8_t*>(bytes.data()), static_cast<int>(bytes.size()))) std::abort();
    int64_t held = 0;
    for (auto _ : state) {
        const int64_t before = ScriptBytes(L);
        lua_createtable(L, raw.mCount, 0);
        int r = 0;
        for (const LuaToMB::RawLine* line = raw.mHead; line; line = line->mNext) {
            lua_createtable(L, 0, benchtable::kColumns);
            for (int c = 0; c < line->mCount; ++c) {
                const auto& field = raw.mFields[static_cast<size_t>(c)];
                const LuaToMB::RawText& t = line->mTexts[c];
                lua_pushlstring(L, field.name.data(), field.name.size());
                if (field.type == "int") {
                    lua_pushinteger(L, LuaToMB::ParseInt(t.mData, t.mSize));
                } else if (field.type == "float") {
                    lua_pushnumber(L, LuaToMB::ParseFloat(t.mData, t.mSize));
                } else if (field.type == "string") {
                    lua_pushlstring(L, reinterpret_cast<const char*>(t.mData), static_cast<size_t>(t.mSize));
                } else {
                    // Elements between '#', as numbers or strings.
                    lua_newtable(L);
                    int n = 0;
                    const uint8_t* start = t.mData;
                    for (const uint8_t* q = t.mData;; ++q) {
                        if (q != t.mData + t.mSize && *q != '#') continue;
                        if (field.type == "int[]") {
                            lua_pushinteger(L, LuaToMB::ParseInt(start, static_cast<int>(q - start)));
                        } else {
                            lua_pushlstring(L, reinterpret_cast<const char*>(start), static_cast<size_t>(q - start));
                        }
                        lua_rawseti(L, -2, ++n);
                        if (q == t.mData + t.mSize) break;
                        start = q + 1;
                    }
                }
                lua_rawset(L, -3);
            }
            lua_rawseti(L, -2, ++r);
        }
        held = ScriptBytes(L) - before;
        lua_settop(L, 0);
    }
    state.counters["script_bytes/row"] = static_cast<double>(held) / raw.mCount;
}
BENCHMARK(BM_TablePerRow)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

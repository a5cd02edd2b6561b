// Data tables as packed script values, and the script library `Quillon.MB` that reaches
// them. A build (`Context`, LuaToMBContext.h) turns a table's text, read in place by the
// byte-level `RawTable` (LuaToMBRawTable.h), into a field table of columns, a row list of
// row handles and the row count; a cell is decoded only when a script reads it
// (`MBColumn_Push`). The cell parsers here are shared with the script runtime. Main
// thread only, on the main script state.
//
// Layout of the script values: little-endian native words, always read and written with
// memcpy (a userdata's bytes are never cast to a record pointer); every size check follows
// the sizes below. No value holds a pointer: a script may drop or forge any of them.
//   row `MBLuaLine`      8 bytes: int32 -1, int32 0-based row index. Metatable: the field table.
//   column `MBColumn`    8-byte header {uint8 index kind, uint8 DataType, 2 reserved, int32 count}:
//     kind 0 (full):       count values of the type's width, not rounded;
//     kind 1, 2, 3 (sparse, row-index entries uint8, uint16, int32): count ascending row
//       indexes, rounded to 4, then count values rounded to 4; strings and arrays reserve
//       4 bytes a value and keep the values in the environment table [1..count].
//   view `MBArrayMulti` 16 bytes: int32 -1, int32 row, int32 position of the group's member
//     list in the field table (a full Int4 column), 4 reserved. Environment: the field
//     table. The list is looked up and checked at every access, so a view whose list is
//     gone or forged raises the column errors.
//   array `MBArray`      12-byte header {int32 -1, int32 element type 1..4, int32 count},
//     then count elements, not rounded. Metatable `Quillon.MB.Array`.
#pragma once

#include <cstdint>
#include <lua.hpp>

namespace quillon {

class LuaToMB {
public:
    // What a column or an array holds.
    enum class DataType : uint8_t {
        None = 0,
        Int1 = 1,
        Int2 = 2,
        Int4 = 3,
        Single = 4,
        Table = 5,  // never built; reads as nil
        Field = 6,  // never built; reads as nil
        String = 7,
        ArrayInt = 8,
        ArrayFloat = 9,
        ArrayString = 10,
    };

    struct MBLuaLine {
        int32_t udata;  // always -1
        int32_t index;
    };
    struct MBColumn {
        uint8_t index;  // index kind
        uint8_t value;  // DataType
        uint16_t reserved;
        int32_t count;
    };
    struct MBArrayMulti {
        int32_t udata;  // always -1
        int32_t index;
        int32_t group;  // field-table position of the member list
        int32_t reserved;
    };
    struct MBArray {
        int32_t udata;  // always -1
        int32_t type;   // 1 int8, 2 int16, 3 int32, 4 float32
        int32_t count;
    };
    static_assert(sizeof(MBLuaLine) == 8 && sizeof(MBColumn) == 8 && sizeof(MBArray) == 12);
    static_assert(sizeof(MBArrayMulti) == 16, "the view keeps its 16-byte layout");

    class Parser;
    struct RawText;
    struct RawLine;
    class RawTable;
    class Context;

    // The smallest value width and row-index width, in bytes.
    static constexpr int minDataSize = 1;
    // Columns with few values may be stored sparse.
    static constexpr bool useSparse = true;

    // Identities and registry references of the three metatables, and the shared empty
    // arrays; set by `Register`.
    static inline const void* IdColumnMetaPtr = nullptr;
    static inline int IdColumnMetaRef = LUA_NOREF;
    static inline const void* MBArrayMetaPtr = nullptr;
    static inline int MBArrayMetaRef = LUA_NOREF;
    static inline const void* MBArrayMultiMetaPtr = nullptr;
    static inline int MBArrayMultiMetaRef = LUA_NOREF;
    static inline int EmptyMBArrayInt = LUA_NOREF;
    static inline int EmptyMBArrayFloat = LUA_NOREF;
    static inline int EmptyMBArrayString = LUA_NOREF;
    // Registry reference of a weak-keyed table whose keys are the field tables that builds
    // made: a row handle is only a row when its metatable is one of them.
    static inline int FieldTablesRef = LUA_NOREF;
    // The build context of `Load`, made on first use and kept until `Clear`.
    static inline Context* mContext = nullptr;

    // Opens the script library `Quillon.MB`, its metatables "Quillon.MB.IdColumn",
    // "Quillon.MB.Array" and "Quillon.MB.ArrayMulti", and makes the shared empty arrays.
    static void Register(lua_State* state);

    // ---- Script library `Quillon.MB`; each reads its arguments from the stack and
    // returns the number of results it pushed. Wrong handles raise short script errors.

    // (description name) -> field table, row list, row count; nothing on failure.
    static int Load(lua_State* L);
    // (description JSON, table text) -> the same; the text is read from a copy.
    static int LoadData(lua_State* L);
    // () -> true when no start-up table load is running.
    static int LoadCheck(lua_State* L);
    // Disposes the context of `Load`; tables built with it stay readable.
    static int Clear(lua_State* L);
    // (row, key) -> the cell; the `__index` that scripts give their field tables.
    static int Index(lua_State* L);
    // (0-based row, ..., column value) -> the cell of that row.
    static int GetCell(lua_State* L);
    // (destination row, source row): the destination reads as the source row.
    static int CopyLine(lua_State* L);

    // Metatable "Quillon.MB.IdColumn": row by id, length, text, and iteration in row order.
    static int IdColumn_Index(lua_State* L);
    static int IdColumn_Len(lua_State* L);
    static int IdColumn_ToString(lua_State* L);
    static int IdColumn_Next(lua_State* L);
    static int IdColumn_Pairs(lua_State* L);
    // Metatable "Quillon.MB.Array": 0-based elements.
    static int MBArray_Index(lua_State* L);
    static int MBArray_Len(lua_State* L);
    static int MBArray_ToString(lua_State* L);
    static int MBArray_Next(lua_State* L);
    static int MBArray_Pairs(lua_State* L);
    // Metatable "Quillon.MB.ArrayMulti": the 0-based members of a row's group.
    static int MBArrayMulti_Index(lua_State* L);
    static int MBArrayMulti_Len(lua_State* L);
    static int MBArrayMulti_ToString(lua_State* L);
    static int MBArrayMulti_Next(lua_State* L);
    static int MBArrayMulti_Pairs(lua_State* L);

    // Enters the field table at stack slot `idx` among the tables of row handles.
    static void RecordFieldTable(lua_State* L, int idx);
    // The value at `idx` is a row handle: 8 bytes, first word -1, a built field table as
    // its metatable.
    static bool IsRow(lua_State* L, int idx);

    // ---- Cell parsers; `p` points at `c` bytes

    // Optional sign, then decimal digits up to the first other byte, wrapping modulo 2^32;
    // no white space skipped. 0 for no bytes.
    static int32_t ParseInt(const uint8_t* p, int c);
    // The `count` bytes at `p` as an unsigned decimal number: blanks are skipped wherever
    // they stand, the first other non-digit ends the number, and the value wraps modulo
    // 2^64. A count of 0 or less, or no leading digits, gives 0.
    static uint64_t ParseULong(const uint8_t* p, int count);
    // The script runtime's number conversion of the bytes (decimal or hexadecimal,
    // surrounding white space allowed, anything else 0), narrowed to 32 bits.
    static float ParseFloat(const uint8_t* p, int c);
    // Pushes the bytes as a script string on the main state, each backslash-n pair turned
    // into a line feed first, in place.
    static void PushString(uint8_t* p, int c);

    // ---- Packed columns

    // Reads the cell of 0-based row `index` from the value on top of the stack (a field
    // table entry): a column, a full string or array table, or a computed-entry number.
    // Pushes the cell and returns 1, or returns 0 for none. A userdata whose bytes do not
    // cover the areas its header claims raises "bad MBColumn size".
    static int MBColumn_Push(lua_State* L, int32_t index);

    // The bytes a column with this header needs, or -1 for a negative count.
    static int64_t ColumnSize(const MBColumn& header);
    // Width in bytes of one stored value of `type` in a full column (0: none stored) and
    // in a sparse one (strings and arrays reserve 4 bytes).
    static int FullWidth(DataType type);
    static int SparseWidth(DataType type);
    // Width of a sparse column's row-index entries: 1, 2 or 4 for kinds 1, 2, 3; else 0.
    static int IndexWidth(int kind);
    static constexpr int64_t Round4(int64_t n) { return (n + 3) & ~int64_t{3}; }

    // Stored sparse: fewer than a quarter of the rows have a value.
    static bool IsSparse(int valued, int rows) { return useSparse && int64_t{4} * valued < rows; }
    // The narrowest width (1, 2, 4), never below `width`, that holds `v`.
    static int Widen(int width, int32_t v) {
        if (v < -32768 || v > 32767) return 4;
        if ((v < -128 || v > 127) && width < 2) return 2;
        return width;
    }
    static DataType IntType(int width) {
        return width == 1 ? DataType::Int1 : width == 2 ? DataType::Int2 : DataType::Int4;
    }
};

}  // namespace quillon

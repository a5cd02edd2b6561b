// Extra functions of the scripts' standard `string` table. Two families:
// - byte functions (`splitn`, `filename`, `head_of`, `tail_of`, `bit`, `buffer_append`,
//   `buffer_concat`, `merge`, `pack`, `unpack`) read the runtime's own bytes and push byte
//   ranges back, so UTF-8 passes through untouched and no intermediate text is made;
// - text functions (`replace`, `CSFormat`, `Substring`, `Trim`, `Length`, `ToByteArray`)
//   work on the UTF-16 form of their arguments and count positions in UTF-16 units.
// The shared output areas (`buffer`, `pack_buffer`, the merge pages) serve one call at a
// time. Main thread only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <lua.hpp>
#include <memory>
#include <string_view>
#include <vector>

#include "app/FWArg.h"
#include "engine/Type.h"

namespace quillon {

class LuaToCString {
public:
    static constexpr int gBufferCount = 4000;
    static constexpr int cPackBufferSize = 64000;
    // Argument arrays of 4 to 13 values are reused by `CSFormat`.
    static constexpr int cValidObjectCount = 13;
    static constexpr int cStaticObjectFirst = 4;
    // `splitn` gives at most this many pieces.
    static constexpr int cMaxSplitCount = 10;

    // Placeholder kinds of `merge`.
    enum class MergeArg : int { S = 0, D = 1, X = 2, x = 3 };

    // The paged output of `merge`: a first page that lives as long as the helper, with a
    // 32-byte scratch area behind it where digits are built backwards, and extra pages
    // for one call's longer results. Every block comes from NativeMemory (StringMerge).
    class StringMergeHelper {
    public:
        static constexpr int pageSize = 4000;
        static constexpr int growSize = 32;
        static constexpr int cPagesCapacity = 10;
        // The largest result: its copy for the script is one native block.
        static constexpr size_t cMaxSize = 0x7FFF0000;

        StringMergeHelper();
        ~StringMergeHelper();
        StringMergeHelper(const StringMergeHelper&) = delete;
        StringMergeHelper& operator=(const StringMergeHelper&) = delete;

        void Reset();
        void Append(const uint8_t* p, size_t c);
        void Append(uint8_t ch);
        // `c` copies of `ch`: padding goes straight into the pages, whatever its length.
        void AppendFill(uint8_t ch, size_t c);
        // One placeholder's argument; `argSize` is the minimum digit count.
        void AppendArg(lua_State* L, int stackPos, MergeArg argType, size_t argSize);
        // Pushes the result.
        void Build(lua_State* L);
        // Frees the extra pages; the first page stays.
        void Dispose();

        std::vector<uint8_t*> pages;
        uint8_t* cache = nullptr;
        uint8_t* cache_p = nullptr;
        uint8_t* pos = nullptr;
        uint8_t* end = nullptr;
        size_t size = 0;

    private:
        void NextPage();
        void Reserve(size_t c) const;
    };

    // What `ToByteArray` gives scripts: an object handle on UTF-8 bytes.
    class ByteArray {
    public:
        static const engine::Type& StaticType();
        std::vector<uint8_t> bytes;
    };
    using ByteArrayPtr = std::shared_ptr<ByteArray>;

    static inline std::array<uint8_t, gBufferCount> buffer{};
    static inline std::array<uint8_t, cPackBufferSize> pack_buffer{};
    static StringMergeHelper& mergeTool();

    // Adds the functions to the library `string` of `state`.
    static void Register(lua_State* state);

    static int splitn(lua_State* L);
    static int filename(lua_State* L);
    static int head_of(lua_State* L);
    static int tail_of(lua_State* L);
    static int bit(lua_State* L);
    static int pack(lua_State* L);
    static int unpack(lua_State* L);
    static int merge(lua_State* L);
    static int buffer_append(lua_State* L);
    static int buffer_concat(lua_State* L);
    static int replace(lua_State* L);
    static int CSFormat(lua_State* L);
    static int Substring(lua_State* L);
    static int Trim(lua_State* L);
    static int Length(lua_State* L);
    static int ToByteArray(lua_State* L);
    static int ByteArrayToString(lua_State* L);
    static int ByteArrayToTable(lua_State* L);

    // The runtime's bytes of the value at `idx`: a number reads as its text (and its slot
    // becomes that text), any other kind as no bytes. Valid while the value stays.
    static std::string_view Bytes(lua_State* L, int idx);

private:
    // Slot k holds the reusable array of length k + 4; made on first use.
    static inline std::array<std::vector<FWArg>, cValidObjectCount - cStaticObjectFirst + 1> gStaticObject;
};

}  // namespace quillon

/*
 * Converts the text cells of a table into typed rows. One of the two entry routes picks a
 * registration and a table; the conversion then resolves the registered names to columns and walks
 * the row list, calling the registered reader for each row. The reader calls back into the
 * getters, which go from name slot to column to cell and leave the text to static parsing
 * functions. Those share strings and arrays through static caches whose keys lie in the chunk
 * heap, so the caches have to be emptied before the heap is.
 */
#include "data/MBContext.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

#include "app/FWDebugUtil.h"
#include "app/FWFormat.h"
#include "data/MBInfoMgr.h"
#include "data/MBLoader.h"
#include "data/Parser.h"
#include "engine/Debug.h"

namespace quillon {
namespace {

using Zuzud::Sheet::RawTable;
using Zuzud::Sheet::RawText;

// Letters of the Basic Multilingual Plane (general categories Lu, Ll, Lt, Lm, Lo), as
// inclusive ranges in ascending order. The data's codes are ASCII; the table keeps the
// rule the same for every script.
struct LetterRange {
    char16_t first, last;
};
// `IsLetter` searches this by halves, so the ranges must stay ascending and must not overlap. A
// lone letter is a range with equal ends. Surrogates are absent, so a character outside the plane
// does not count as a letter.
constexpr LetterRange kLetters[] = {
    {0x0041, 0x005A}, {0x0061, 0x007A}, {0x00AA, 0x00AA}, {0x00B5, 0x00B5}, {0x00BA, 0x00BA}, {0x00C0, 0x00D6},
    {0x00D8, 0x00F6}, {0x00F8, 0x02C1}, {0x02C6, 0x02D1}, {0x02E0, 0x02E4}, {0x02EC, 0x02EC}, {0x02EE, 0x02EE},
    {0x0370, 0x0374}, {0x0376, 0x0377}, {0x037A, 0x037D}, {0x037F, 0x037F}, {0x0386, 0x0386}, {0x0388, 0x038A},
    {0x038C, 0x038C}, {0x038E, 0x03A1}, {0x03A3, 0x03F5}, {0x03F7, 0x0481}, {0x048A, 0x052F}, {0x0531, 0x0556},
    {0x0559, 0x0559}, {0x0560, 0x0588}, {0x05D0, 0x05EA}, {0x05EF, 0x05F2}, {0x0620, 0x064A}, {0x066E, 0x066F},
    {0x0671, 0x06D3}, {0x06D5, 0x06D5}, {0x06E5, 0x06E6}, {0x06EE, 0x06EF}, {0x06FA, 0x06FC}, {0x06FF, 0x06FF},
    {0x0710, 0x0710}, {0x0712, 0x072F}, {0x074D, 0x07A5}, {0x07B1, 0x07B1}, {0x07CA, 0x07EA}, {0x07F4, 0x07F5},
    {0x07FA, 0x07FA}, {0x0800, 0x0815}, {0x081A, 0x081A}, {0x0824, 0x0824}, {0x0828, 0x0828}, {0x0840, 0x0858},
    {0x0860, 0x086A}, {0x0870, 0x0887}, {0x0889, 0x088E}, {0x08A0, 0x08C9}, {0x0904, 0x0939}, {0x093D, 0x093D},
    {0x0950, 0x0950}, {0x0958, 0x0961}, {0x0971, 0x0980}, {0x0985, 0x098C}, {0x098F, 0x0990}, {0x0993, 0x09A8},
    {0x09AA, 0x09B0}, {0x09B2, 0x09B2}, {0x09B6, 0x09B9}, {0x09BD, 0x09BD}, {0x09CE, 0x09CE}, {0x09DC, 0x09DD},
    {0x09DF, 0x09E1}, {0x09F0, 0x09F1}, {0x09FC, 0x09FC}, {0x0A05, 0x0A0A}, {0x0A0F, 0x0A10}, {0x0A13, 0x0A28},
    {0x0A2A, 0x0A30}, {0x0A32, 0x0A33}, {0x0A35, 0x0A36}, {0x0A38, 0x0A39}, {0x0A59, 0x0A5C}, {0x0A5E, 0x0A5E},
    {0x0A72, 0x0A74}, {0x0A85, 0x0A8D}, {0x0A8F, 0x0A91}, {0x0A93, 0x0AA8}, {0x0AAA, 0x0AB0}, {0x0AB2, 0x0AB3},
    {0x0AB5, 0x0AB9}, {0x0ABD, 0x0ABD}, {0x0AD0, 0x0AD0}, {0x0AE0, 0x0AE1}, {0x0AF9, 0x0AF9}, {0x0B05, 0x0B0C},
    {0x0B0F, 0x0B10}, {0x0B13, 0x0B28}, {0x0B2A, 0x0B30}, {0x0B32, 0x0B33}, {0x0B35, 0x0B39}, {0x0B3D, 0x0B3D},
    {0x0B5C, 0x0B5D}, {0x0B5F, 0x0B61}, {0x0B71, 0x0B71}, {0x0B83, 0x0B83}, {0x0B85, 0x0B8A}, {0x0B8E, 0x0B90},
    {0x0B92, 0x0B95}, {0x0B99, 0x0B9A}, {0x0B9C, 0x0B9C}, {0x0B9E, 0x0B9F}, {0x0BA3, 0x0BA4}, {0x0BA8, 0x0BAA},
    {0x0BAE, 0x0BB9}, {0x0BD0, 0x0BD0}, {0x0C05, 0x0C0C}, {0x0C0E, 0x0C10}, {0x0C12, 0x0C28}, {0x0C2A, 0x0C39},
    {0x0C3D, 0x0C3D}, {0x0C58, 0x0C5A}, {0x0C5D, 0x0C5D}, {0x0C60, 0x0C61}, {0x0C80, 0x0C80}, {0x0C85, 0x0C8C},
    {0x0C8E, 0x0C90}, {0x0C92, 0x0CA8}, {0x0CAA, 0x0CB3}, {0x0CB5, 0x0CB9}, {0x0CBD, 0x0CBD}, {0x0CDD, 0x0CDE},
    {0x0CE0, 0x0CE1}, {0x0CF1, 0x0CF2}, {0x0D04, 0x0D0C}, {0x0D0E, 0x0D10}, {0x0D12, 0x0D3A}, {0x0D3D, 0x0D3D},
    {0x0D4E, 0x0D4E}, {0x0D54, 0x0D56}, {0x0D5F, 0x0D61}, {0x0D7A, 0x0D7F}, {0x0D85, 0x0D96}, {0x0D9A, 0x0DB1},
    {0x0DB3, 0x0DBB}, {0x0DBD, 0x0DBD}, {0x0DC0, 0x0DC6}, {0x0E01, 0x0E30}, {0x0E32, 0x0E33}, {0x0E40, 0x0E46},
    {0x0E81, 0x0E82}, {0x0E84, 0x0E84}, {0x0E86, 0x0E8A}, {0x0E8C, 0x0EA3}, {0x0EA5, 0x0EA5}, {0x0EA7, 0x0EB0},
    {0x0EB2, 0x0EB3}, {0x0EBD, 0x0EBD}, {0x0EC0, 0x0EC4}, {0x0EC6, 0x0EC6}, {0x0EDC, 0x0EDF}, {0x0F00, 0x0F00},
    {0x0F40, 0x0F47}, {0x0F49, 0x0F6C}, {0x0F88, 0x0F8C}, {0x1000, 0x102A}, {0x103F, 0x103F}, {0x1050, 0x1055},
    {0x105A, 0x105D}, {0x1061, 0x1061}, {0x1065, 0x1066}, {0x106E, 0x1070}, {0x1075, 0x1081}, {0x108E, 0x108E},
    {0x10A0, 0x10C5}, {0x10C7, 0x10C7}, {0x10CD, 0x10CD}, {0x10D0, 0x10FA}, {0x10FC, 0x1248}, {0x124A, 0x124D},
    {0x1250, 0x1256}, {0x1258, 0x1258}, {0x125A, 0x125D}, {0x1260, 0x1288}, {0x128A, 0x128D}, {0x1290, 0x12B0},
    {0x12B2, 0x12B5}, {0x12B8, 0x12BE}, {0x12C0, 0x12C0}, {0x12C2, 0x12C5}, {0x12C8, 0x12D6}, {0x12D8, 0x1310},
    {0x1312, 0x1315}, {0x1318, 0x135A}, {0x1380, 0x138F}, {0x13A0, 0x13F5}, {0x13F8, 0x13FD}, {0x1401, 0x166C},
    {0x166F, 0x167F}, {0x1681, 0x169A}, {0x16A0, 0x16EA}, {0x16F1, 0x16F8}, {0x1700, 0x1711}, {0x171F, 0x1731},
    {0x1740, 0x1751}, {0x1760, 0x176C}, {0x176E, 0x1770}, {0x1780, 0x17B3}, {0x17D7, 0x17D7}, {0x17DC, 0x17DC},
    {0x1820, 0x1878}, {0x1880, 0x1884}, {0x1887, 0x18A8}, {0x18AA, 0x18AA}, {0x18B0, 0x18F5}, {0x1900, 0x191E},
    {0x1950, 0x196D}, {0x1970, 0x1974}, {0x1980, 0x19AB}, {0x19B0, 0x19C9}, {0x1A00, 0x1A16}, {0x1A20, 0x1A54},
    {0x1AA7, 0x1AA7}, {0x1B05, 0x1B33}, {0x1B45, 0x1B4C}, {0x1B83, 0x1BA0}, {0x1BAE, 0x1BAF}, {0x1BBA, 0x1BE5},
    {0x1C00, 0x1C23}, {0x1C4D, 0x1C4F}, {0x1C5A, 0x1C7D}, {0x1C80, 0x1C88}, {0x1C90, 0x1CBA}, {0x1CBD, 0x1CBF},
    {0x1CE9, 0x1CEC}, {0x1CEE, 0x1CF3}, {0x1CF5, 0x1CF6}, {0x1CFA, 0x1CFA}, {0x1D00, 0x1DBF}, {0x1E00, 0x1F15},
    {0x1F18, 0x1F1D}, {0x1F20, 0x1F45}, {0x1F48, 0x1F4D}, {0x1F50, 0x1F57}, {0x1F59, 0x1F59}, {0x1F5B, 0x1F5B},
    {0x1F5D, 0x1F5D}, {0x1F5F, 0x1F7D}, {0x1F80, 0x1FB4}, {0x1FB6, 0x1FBC}, {0x1FBE, 0x1FBE}, {0x1FC2, 0x1FC4},
    {0x1FC6, 0x1FCC}, {0x1FD0, 0x1FD3}, {0x1FD6, 0x1FDB}, {0x1FE0, 0x1FEC}, {0x1FF2, 0x1FF4}, {0x1FF6, 0x1FFC},
    {0x2071, 0x2071}, {0x207F, 0x207F}, {0x2090, 0x209C}, {0x2102, 0x2102}, {0x2107, 0x2107}, {0x210A, 0x2113},
    {0x2115, 0x2115}, {0x2119, 0x211D}, {0x2124, 0x2124}, {0x2126, 0x2126}, {0x2128, 0x2128}, {0x212A, 0x212D},
    {0x212F, 0x2139}, {0x213C, 0x213F}, {0x2145, 0x2149}, {0x214E, 0x214E}, {0x2183, 0x2184}, {0x2C00, 0x2CE4},
    {0x2CEB, 0x2CEE}, {0x2CF2, 0x2CF3}, {0x2D00, 0x2D25}, {0x2D27, 0x2D27}, {0x2D2D, 0x2D2D}, {0x2D30, 0x2D67},
    {0x2D6F, 0x2D6F}, {0x2D80, 0x2D96}, {0x2DA0, 0x2DA6}, {0x2DA8, 0x2DAE}, {0x2DB0, 0x2DB6}, {0x2DB8, 0x2DBE},
    {0x2DC0, 0x2DC6}, {0x2DC8, 0x2DCE}, {0x2DD0, 0x2DD6}, {0x2DD8, 0x2DDE}, {0x2E2F, 0x2E2F}, {0x3005, 0x3006},
    {0x3031, 0x3035}, {0x303B, 0x303C}, {0x3041, 0x3096}, {0x309D, 0x309F}, {0x30A1, 0x30FA}, {0x30FC, 0x30FF},
    {0x3105, 0x312F}, {0x3131, 0x318E}, {0x31A0, 0x31BF}, {0x31F0, 0x31FF}, {0x3400, 0x4DBF}, {0x4E00, 0xA48C},
    {0xA4D0, 0xA4FD}, {0xA500, 0xA60C}, {0xA610, 0xA61F}, {0xA62A, 0xA62B}, {0xA640, 0xA66E}, {0xA67F, 0xA69D},
    {0xA6A0, 0xA6E5}, {0xA717, 0xA71F}, {0xA722, 0xA788}, {0xA78B, 0xA7CA}, {0xA7D0, 0xA7D1}, {0xA7D3, 0xA7D3},
    {0xA7D5, 0xA7D9}, {0xA7F2, 0xA801}, {0xA803, 0xA805}, {0xA807, 0xA80A}, {0xA80C, 0xA822}, {0xA840, 0xA873},
    {0xA882, 0xA8B3}, {0xA8F2, 0xA8F7}, {0xA8FB, 0xA8FB}, {0xA8FD, 0xA8FE}, {0xA90A, 0xA925}, {0xA930, 0xA946},
    {0xA960, 0xA97C}, {0xA984, 0xA9B2}, {0xA9CF, 0xA9CF}, {0xA9E0, 0xA9E4}, {0xA9E6, 0xA9EF}, {0xA9FA, 0xA9FE},
    {0xAA00, 0xAA28}, {0xAA40, 0xAA42}, {0xAA44, 0xAA4B}, {0xAA60, 0xAA76}, {0xAA7A, 0xAA7A}, {0xAA7E, 0xAAAF},
    {0xAAB1, 0xAAB1}, {0xAAB5, 0xAAB6}, {0xAAB9, 0xAABD}, {0xAAC0, 0xAAC0}, {0xAAC2, 0xAAC2}, {0xAADB, 0xAADD},
    {0xAAE0, 0xAAEA}, {0xAAF2, 0xAAF4}, {0xAB01, 0xAB06}, {0xAB09, 0xAB0E}, {0xAB11, 0xAB16}, {0xAB20, 0xAB26},
    {0xAB28, 0xAB2E}, {0xAB30, 0xAB5A}, {0xAB5C, 0xAB69}, {0xAB70, 0xABE2}, {0xAC00, 0xD7A3}, {0xD7B0, 0xD7C6},
    {0xD7CB, 0xD7FB}, {0xF900, 0xFA6D}, {0xFA70, 0xFAD9}, {0xFB00, 0xFB06}, {0xFB13, 0xFB17}, {0xFB1D, 0xFB1D},
    {0xFB1F, 0xFB28}, {0xFB2A, 0xFB36}, {0xFB38, 0xFB3C}, {0xFB3E, 0xFB3E}, {0xFB40, 0xFB41}, {0xFB43, 0xFB44},
    {0xFB46, 0xFBB1}, {0xFBD3, 0xFD3D}, {0xFD50, 0xFD8F}, {0xFD92, 0xFDC7}, {0xFDF0, 0xFDFB}, {0xFE70, 0xFE74},
    {0xFE76, 0xFEFC}, {0xFF21, 0xFF3A}, {0xFF41, 0xFF5A}, {0xFF66, 0xFFBE}, {0xFFC2, 0xFFC7}, {0xFFCA, 0xFFCF},
    {0xFFD2, 0xFFD7}, {0xFFDA, 0xFFDC},
};

// Cells longer than this are narrowed into a heap string before the number is read.
constexpr int kFloatStackUnits = 64;

// Space and the five controls from tab to carriage return, whatever the locale.
bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads up to the first unit that is no digit, so "12a7" gives 12 and "a7" gives 0. Overflow wraps
// at the width of U: as 32 bits, "4294967297" gives 1.
template <class U>
U ParseDigits(const char16_t* p, int c) {
    U v = 0;
    for (int i = 0; i < c; ++i) {
        // A unit below '0' wraps to a huge value, so the single test against 9 catches both sides.
        const unsigned d = static_cast<unsigned>(p[i]) - u'0';
        if (d > 9) break;
        v = static_cast<U>(v * 10u + d);
    }
    return v;
}

}  // namespace

// Reports the overflow and nothing more: 120 entries against a size of 100 ends the message with
// "120 > 100".
void LogArrayCacheOverflow(std::string_view typeName, size_t count, int cacheSize) {
    const FWArg args[] = {typeName, count, cacheSize};
    engine::Debug::LogError(FWFormat::Format("MB数组缓存不够用了，修改：{0}, {1} > {2}", args));
}

int32_t ParserArray_Int32::Parse(char16_t* p, int c) { return MBContext::ParseInt(p, c); }
float ParserArray_Single::Parse(char16_t* p, int c) { return MBContext::ParseFloatFull(p, c); }
// Unlike `GetString`, this does not convert backslash-n, so an array element keeps the two units.
MBString ParserArray_String::Parse(char16_t* p, int c) { return MBContext::CacheString(p, c); }

// The three parsers are created on the first call and stay the same objects afterwards.
// `ParserArrayX` remembers pointers to them, and the load run resets and clears those same
// instances.
std::span<IParserArray* const> MBContext::parsers() {
    static ParserArray_Int32 ints;
    static ParserArray_Single floats;
    static ParserArray_String strings;
    static IParserArray* const all[] = {&ints, &floats, &strings};
    return all;
}

// --- Load runs

void MBContext::LoadEnter() {
    // Gives a real address holding a zero unit with length 0, so a missing cell read during a run
    // has a pointer that is not null.
    auto emptySpan = [] {
        auto* p = static_cast<char16_t*>(mChunkHeap.Allocate(sizeof(char16_t)));
        *p = 0;
        return RawText{p, 0};
    };
    mEmptyText = emptySpan();
    mTempText = emptySpan();
    for (IParserArray* parser : parsers()) parser->Reset();
    // One comparer type serves as both hash and equality. The first argument is a bucket count,
    // not a limit; it spares rehashing while the cache grows to that size.
    mStringCache.emplace(mStringCacheSize, mRawTextComparer, mRawTextComparer);
}

void MBContext::LoadLeave() {
    for (IParserArray* parser : parsers()) parser->Clear();
    // The size is a soft limit: entries beyond it are still cached during the run, and the excess
    // is merely reported here.
    if (mStringCache && mStringCache->size() > static_cast<size_t>(mStringCacheSize)) {
        const FWArg args[] = {"String", mStringCache->size(), mStringCacheSize};
        engine::Debug::LogError(FWFormat::Format("MB的string缓存不够用了，修改：{0}, {1} > {2}", args));
    }
    mStringCache.reset();
    mEmptyText = {};
    mTempText = {};
    // Comes last, since the cache keys and the empty text point into this heap.
    mChunkHeap.Clear();
}

// True means that the name was found. Errors during the conversion are caught and logged inside
// `Load()` and do not change the result. The table is borrowed and must live until the conversion
// is over.
bool MBContext::Load(std::string_view name, RawTable& tb) {
    info = MBInfoMgr::Find(name);
    if (!info) {
        FWDebugUtil::LogError("MB : bad class name {0}", name);
        return false;
    }
    table = &tb;
    Load();
    return true;
}

bool MBContext::Init(std::string_view uri) {
    const size_t slash = uri.rfind('/');
    // "a/b/Item" gives the key "Item"; without a slash the whole text is the key.
    const std::string_view key = slash == std::string_view::npos ? uri : uri.substr(slash + 1);
    info = MBInfoMgr::Find(key);
    if (!info) {
        FWDebugUtil::LogError("MB : bad class name, {0}", key);
        return false;
    }
    mReloadTable = std::make_unique<RawTable>();
    table = mReloadTable.get();
    // When this fails, `info` and `table` are both set already, so the result is the caller's sign
    // not to go on to `Load()`.
    if (!mReloadTable->LoadJson("mb/json/" + std::string(uri), "mb/")) {
        FWDebugUtil::LogError("MB : failed load table, {0}", uri);
        return false;
    }
    return true;
}

void MBContext::Load() {
    if (!info || !table) return;
    try {
        // Has to precede the rows: a getter's slot number is the position of a name in this list.
        Mapping(info->mapping);
        MBTable& view = *info->mTable;
        if (MBLoader::mIsForceDoReload) {
            view.AddCount(table->mCount);
            // The member itself is the loop cursor, because `Cell` reads the current row from it
            // while the reader runs.
            for (mRawLine = table->mHead; mRawLine; mRawLine = mRawLine->mNext) view.Update(info->fnLoad(*this));
        } else {
            view.Reset(table->mCount);
            for (mRawLine = table->mHead; mRawLine; mRawLine = mRawLine->mNext) view.Add(info->fnLoad(*this));
        }
    } catch (const std::exception& e) {
        FWDebugUtil::LogError("MB err : {0}", FWDebugUtil::ExceptionText(e));
    }
    // Reached after an error as well, so later getter calls see no row and yield empty values.
    mRawLine = nullptr;
}

void MBContext::Mapping(std::span<const std::string> names) {
    mappingCount = static_cast<int>(names.size());
    // Each slot starts without a column, so names the table lacks, or all names when there is no
    // table, read as empty. Starting over also clears what a previous table left behind.
    mapping.assign(names.size(), -1);
    mappingValue.clear();
    mappingValueCount = 0;
    if (!table) return;
    for (size_t i = 0; i < names.size(); ++i) {
        const std::vector<Zuzud::Sheet::Field>* fields = table->Fields[names[i]];
        if (!fields || fields->empty()) continue;
        if (fields->size() == 1) {
            // Values from cSharedBase on name shared groups; a column there has no mapping.
            if (fields->front().Index >= cSharedBase) {
                FWDebugUtil::LogError("MB : column {0} of {1} is out of reach", fields->front().Index, names[i]);
                continue;
            }
            mapping[i] = fields->front().Index;
            continue;
        }
        std::vector<int>& columns = mappingValue.emplace_back();
        // Field order becomes element order in the resulting array. These indices sit in their own
        // list, so the limit on single columns does not apply to them.
        for (const Zuzud::Sheet::Field& f : *fields) columns.push_back(f.Index);
        // The count is raised first, so the first group gets 1000 and `SharedColumns` turns that
        // back into index 0. The value 999 itself is never assigned.
        mapping[i] = cSharedBase + ++mappingValueCount;
    }
}

// --- Getters

RawText& MBContext::Cell(int column) {
    // Rows may be shorter than the field list: column 5 of a row with three cells is the empty
    // text. That object is shared by all missing cells, so callers must not write to it.
    if (!mRawLine || column < 0 || column >= mRawLine->mCount) return mEmptyText;
    return mRawLine->mTexts[column];
}

const RawText& MBContext::GetData(int m) {
    if (m < 0 || m >= mappingCount) return mEmptyText;
    // A slot without a column holds -1, which `Cell` turns into the empty text.
    const int column = mapping[static_cast<size_t>(m)];
    // A shared name has no single cell.
    return column >= cSharedBase ? mEmptyText : Cell(column);
}

MBString MBContext::GetString(int m) {
    RawText& t = const_cast<RawText&>(GetData(m));
    // Leaving here also keeps the shared empty text from being written to below.
    if (t.mSize == 0) return {};
    // The conversion works in place: the four units a, backslash, n, b become the three units a,
    // LF, b.
    const int n = MakeStringNewline(t.mData, t.mSize);
    if (n != t.mSize) {
        // The cell keeps its converted form, so a second read gives the same text.
        t.mSize = n;
        t.mData[n] = 0;
    }
    return CacheString(t.mData, n);
}

// Reached when a multi array is requested for a name with a single column; the getter then returns
// null.
void MBContext::LogBadMultiArray() { FWDebugUtil::LogError("bad field config of multi array"); }

// --- Cell parsing

bool MBContext::IsLetter(char16_t c) {
    // Setting bit 0x20 folds capitals onto small letters, and the cast makes anything below 'a'
    // wrap to a large value. 'Z' gives 25 and passes, '[' gives 26 and fails.
    if (c < 0x80) return static_cast<char16_t>((c | 0x20) - u'a') < 26;
    // Finds the first range that starts after `c`, so the one before it is the sole candidate. For
    // 0x00D7 that candidate ends at 0x00D6, so the unit is no letter.
    const auto it = std::upper_bound(std::begin(kLetters), std::end(kLetters), c,
                                     [](char16_t v, const LetterRange& r) { return v < r.first; });
    return it != std::begin(kLetters) && c <= (it - 1)->last;
}

int32_t MBContext::ParseInt(const char16_t* p, int c) {
    if (c <= 0 || !p) return 0;
    // "ABCD" gives 0x41424344, while "1000" and "-123" also have four units but start with no
    // letter and are read as numbers.
    if (c == 4 && IsLetter(p[0])) return CV_FOURCC(p[0], p[1], p[2], p[3]);
    const bool negative = p[0] == u'-';
    const int skip = negative || p[0] == u'+' ? 1 : 0;
    const uint32_t v = ParseDigits<uint32_t>(p + skip, c - skip);
    // Negating as unsigned lets "-2147483648" come out exactly, where a signed magnitude would not
    // fit. A sign alone gives 0.
    return static_cast<int32_t>(negative ? 0u - v : v);
}

// A leading sign ends the digits at once, so "-5" and "+5" both give 0.
uint32_t MBContext::ParseUInt(const char16_t* p, int c) { return c < 1 || !p ? 0 : ParseDigits<uint32_t>(p, c); }

uint64_t MBContext::ParseUlong(const char16_t* p, int c) { return c < 1 || !p ? 0 : ParseDigits<uint64_t>(p, c); }

float MBContext::ParseFloatFull(const char16_t* p, int c) {
    if (c <= 0 || !p) return 0;
    std::array<char, kFloatStackUnits> small;
    std::string large;
    char* text = small.data();
    // The stack buffer spares an allocation for cells of up to 64 units. Neither buffer needs a
    // terminator, because the length travels with the view.
    if (c > kFloatStackUnits) {
        large.resize(static_cast<size_t>(c));
        text = large.data();
    }
    for (int i = 0; i < c; ++i) {
        // Narrowing such a unit could forge a digit: 0x0131 would become 0x31, which is '1'. The
        // whole cell counts as 0 instead.
        if (p[i] > 0x7F) return 0;
        text[i] = static_cast<char>(p[i]);
    }
    float value = 0;
    return TryParseFloat(std::string_view(text, static_cast<size_t>(c)), value) ? value : 0;
}

bool MBContext::TryParseFloat(std::string_view text, float& value) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    // Checked by hand first: from_chars would also take "inf", "nan" and hexadecimal forms.
    size_t i = 0;
    const size_t n = text.size();
    // Remembered because `from_chars` does not accept a leading plus; the conversion starts behind
    // it.
    const bool plus = i < n && text[i] == '+';
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    size_t digits = 0;
    while (i < n && IsDigit(text[i])) ++i, ++digits;
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && IsDigit(text[i])) ++i, ++digits;
    }
    // Digits on either side of the point are enough, so "5." and ".5" pass while "." and "-" fail.
    if (digits == 0) return false;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
        size_t exponent = 0;
        while (i < n && IsDigit(text[i])) ++i, ++exponent;
        // `from_chars` would read "1e" as 1 and stop before the 'e'; here the text is refused.
        if (exponent == 0) return false;
    }
    if (i != n) return false;
    const char* first = text.data() + (plus ? 1 : 0);
    float parsed = 0;
    const auto [ptr, ec] = std::from_chars(first, text.data() + n, parsed, std::chars_format::general);
    // Also refuses values out of range: "1e99" does not fit a float, so `ParseFloatFull` returns 0
    // for it.
    if (ec != std::errc() || ptr != text.data() + n) return false;
    value = parsed;
    return true;
}

MBString MBContext::CacheString(char16_t* p, int c) {
    if (c <= 0 || !p) return {};
    // A text of 16 units is still shared, one of 17 gets its own string, as does any text outside
    // a run.
    if (c > cSmallSize || !mStringCache) return MBString(RawText{p, c}.ToString());
    // The probe borrows the caller's units, so a hit costs no copy of the text.
    mTempText = {p, c};
    if (auto it = mStringCache->find(mTempText); it != mStringCache->end()) return it->second;
    MBString text(mTempText.ToString());
    // The stored key needs its own copy: the run may outlast the table that owns these units, and
    // cells are rewritten in place.
    auto* key = static_cast<char16_t*>(mChunkHeap.Allocate(c * static_cast<int>(sizeof(char16_t))));
    std::memcpy(key, p, static_cast<size_t>(c) * sizeof(char16_t));
    mStringCache->emplace(RawText{key, c}, text);
    return text;
}

MBString MBContext::CacheStringLine(char16_t* p, int c) {
    if (c <= 0 || !p) return {};
    // Converting first lets a text written with backslash-n share its entry with one that has a
    // real LF. The caller's own length is not updated.
    return CacheString(p, MakeStringNewline(p, c));
}

int MBContext::MakeStringNewline(char16_t* p, int c) { return Zuzud::Sheet::Parser::MakeNewline(p, c); }

int MBContext::CountArray(const char16_t* p, int c) {
    // "1#2#3" gives 3, "1#" gives 2 with an empty last element, and an empty text still gives 1.
    // `ParseArray` sizes its result by this and writes without a bounds check, so both must agree
    // on the separator.
    return 1 + static_cast<int>(c > 0 && p ? std::count(p, p + c, arraysep) : 0);
}

}  // namespace quillon

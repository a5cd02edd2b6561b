/*
 * Picks the game's language and turns text ids and asset names into that language's versions. Load
 * chooses a code and SetLanguage derives the folders from it, maps the localized assets and
 * empties the text cache. Find then splits an id such as "shop.title" at its first dot, reads the
 * file "shop" on first use and searches its sorted rows for "title". TextParser collects rows for
 * these lookups, while TextParserL writes them straight into a Lua table. Searches rely on lists
 * being sorted by Compare, so sorting and searching must keep using the same order.
 */
#include "data/MBLocalization.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include "app/FWDebugUtil.h"
#include "app/GameApp.h"
#include "app/NativeMemory.h"
#include "app/UTF8.h"
#include "content/AssetBundleManager.h"
#include "content/AssetBundleUri.h"
#include "content/RawAsset.h"
#include "data/Utf8Scan.h"
#include "engine/GameObject.h"
#include "script/runtime/LuaToAddonMgr.h"

namespace quillon {
namespace {

using Zuzud::NativeMemory;
using Zuzud::UTF8;

constexpr std::string_view kLooseExtension = ".txt";
constexpr std::string_view kKeepExtension = "Assets/";

// The range from tab to carriage return also covers line feed, vertical tab and form feed.
bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Returns a view into the caller's text, so "en\r\n" gives "en" without a copy.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

std::string Utf8(const char16_t* p, int count) {
    return UTF8::Utf16ToUtf8(std::u16string_view(p, static_cast<size_t>(count)));
}

// False when the file is missing, or damaged (logged): its rows are then not read at all.
bool ReadRows(MBLocalization::TextParser& p, const std::string& uri) {
    RawData rd = AssetBundleManager::ABLoadRaw(uri, kLooseExtension);
    if (!rd.valid()) return false;
    // ParseBytes gives -1 for good input and otherwise the offset of the bad byte, so 0 is already
    // an error.
    if (const int64_t bad = p.ParseBytes(rd.bytep(), rd.byteCount); bad >= 0) {
        FWDebugUtil::LogError("{0}", Utf8Scan::Describe(uri, bad));
        return false;
    }
    return true;
}

// Expects the target table on top of the Lua stack and leaves it there. The parser keeps pointers
// into the bytes of rd, which therefore has to outlive Parse.
bool ReadRowsL(MBLocalization::TextParserL& p, lua_State* L, const std::string& uri) {
    RawData rd = AssetBundleManager::ABLoadRaw(uri, kLooseExtension);
    if (!rd.valid()) return false;
    uint8_t* bytes = rd.writableBytes();
    p.Reset(L, lua_gettop(L));
    p.Parse(bytes, bytes ? bytes + rd.byteCount : bytes);
    return true;
}

// The position of the entry whose name is `l10nId[index, index + c)` in `list`, sorted by
// LCompare of `name`; else -1, with the position it belongs at in `at`.
template <class T>
ptrdiff_t Search(const std::vector<T>& list, std::string_view l10nId, size_t index, size_t c, size_t& at) {
    // Binary search over the half-open range lo to hi. With "ui", "shop", "login" and the name
    // "item", "shop" sorts after it and "ui" before it, so the search ends with at = 1 and an
    // insert there keeps the order.
    size_t lo = 0, hi = list.size();
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        const int order = MBLocalization::Compare(list[mid].name, l10nId, index, c);
        if (order == 0) return static_cast<ptrdiff_t>(mid);
        if (order < 0) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    at = lo;
    return -1;
}

}  // namespace

// ---- Row readers

void MBLocalization::TextParser::AppendText(char16_t* p, int count) {
    // Cell 0 is the name and cell 1 the text; further cells of the row are counted and ignored.
    if (mIndex == 0) {
        mLname = Utf8(p, count);
    } else if (mIndex == 1) {
        mValue = Utf8(p, MakeNewline(p, count));
    }
    ++mIndex;
}

void MBLocalization::TextParser::AppendLine() {
    // A key without a text cell keeps the empty text, as the script tables do.
    if (!mLname.empty()) mCache.insert_or_assign(std::move(mLname), std::move(mValue));
    // The strings may have been moved from, or belong to a row without a name, so both are emptied
    // before the next row.
    mLname.clear();
    mValue.clear();
    mIndex = 0;
}

// Adds rows to those already cached, and a repeated name takes the later text; callers layer files
// this way. Null or empty input adds nothing and returns -1.
int64_t MBLocalization::TextParser::ParseBytes(const uint8_t* p, int32_t count) {
    if (!p || count <= 0) return -1;
    // Checked before any row is parsed, so a damaged file leaves the cache as it was.
    if (const int64_t bad = Utf8Scan::FirstMalformed({p, static_cast<size_t>(count)}); bad >= 0) return bad;
    int32_t units = 0;
    char16_t* chars = UTF8::GetNativeChars(p, count, units);
    if (!chars) return -1;
    // Frees the converted characters on every way out, including an exception from Parse.
    struct Free {
        char16_t* p;
        ~Free() { NativeMemory::Free(p); }
    } holder{chars};
    mIndex = 0;
    Parse(chars, units);
    return -1;
}

MBLocalization::TextArray MBLocalization::TextParser::ToArray() const {
    TextArray out;
    out.reserve(mCache.size());
    for (const auto& [key, text] : mCache) out.push_back({key, text});
    // Search needs exactly this order.
    std::sort(out.begin(), out.end(), [](const TextInfo& a, const TextInfo& b) { return LCompare(a.name, b.name) < 0; });
    return out;
}

void MBLocalization::TextParser::Clear() {
    mCache.clear();
    mLname.clear();
    mValue.clear();
    mIndex = 0;
}

// Keeps pointers into the buffer instead of copies; AppendLine hands the text to Lua while the
// buffer is still there.
void MBLocalization::TextParserL::AppendText(uint8_t* p, uint8_t* e) {
    const int c = static_cast<int>(e - p);
    if (mIndex == 0) {
        mNamep = p;
        mNamec = c;
    } else if (mIndex == 1) {
        mTextp = p;
        mTextc = MakeNewline(p, c);
    }
    ++mIndex;
}

void MBLocalization::TextParserL::AppendLine() {
    if (mNamec > 0 && L) {
        lua_pushlstring(L, reinterpret_cast<const char*>(mNamep), static_cast<size_t>(mNamec));
        if (mTextc > 0) {
            lua_pushlstring(L, reinterpret_cast<const char*>(mTextp), static_cast<size_t>(mTextc));
        } else {
            lua_pushliteral(L, "");
        }
        // Pops the key and the text, so the stack is level again after each row. A name that comes
        // twice keeps its later text.
        lua_rawset(L, mTable);
    }
    mNamep = mTextp = nullptr;
    mNamec = mTextc = 0;
    mIndex = 0;
}

// The table must be given as an absolute stack index, because AppendLine pushes two values before
// it uses it; a relative index would then point elsewhere.
void MBLocalization::TextParserL::Reset(lua_State* state, int table) {
    L = state;
    mTable = table;
    mNamep = mTextp = nullptr;
    mNamec = mTextc = 0;
    mIndex = 0;
}

// ---- The component

void MBLocalization::Init() {
    if (instance) return;
    engine::GameObject* go = engine::GameObject::Create("Localization", GameApp::GetRootObject());
    instance = go->AddComponent<MBLocalization>();
    instance->Load();
}

void MBLocalization::OnDestroy() {
    // Only the current component clears the pointer, so destroying another one leaves the lookups
    // working.
    if (instance == this) instance = nullptr;
}

void MBLocalization::Free() {
    if (!instance) return;
    engine::GameObject* go = instance->gameObject();
    // Cleared before the destroy, so lookups stop using the component at once; the object was
    // fetched first because it is reached through this pointer.
    instance = nullptr;
    if (go) engine::Object::Destroy(go);
}

// Tries the config asset first, then the stored code, then the default name.
void MBLocalization::Load() {
    std::string language;
    if (const std::optional<std::string> config = AssetBundleManager::LoadText(configUri)) language = Trim(*config);
    if (language.empty()) {
        language = ReadL10nConfig();
        // The stored code comes from the device; one that is no code falls back.
        if (!IsL10nName(language)) language.clear();
    }
    if (language.empty()) language = defl10nName;
    SetLanguage(language);
}

std::string MBLocalization::ReadL10nConfig() const {
    std::ifstream in(AssetBundleUri::m_dir_cfg() + std::string(cL10nFile), std::ios::binary);
    if (!in) return {};
    // One byte more than the longest code, so that an overlong one is seen as too long by
    // IsL10nName and not cut down to something that passes.
    char buffer[cL10nNameMax + 1];
    in.read(buffer, sizeof buffer);
    return std::string(buffer, static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
}

// Does nothing when the language is already in use, which keeps the cached texts, or when the code
// is not a valid name.
void MBLocalization::RetryLoad(std::string_view l10n) {
    if (AssetNameComparer::Equals(l10n, zoneName)) return;
    if (!IsL10nName(l10n)) return;
    SetLanguage(l10n);
}

void MBLocalization::SetLanguage(std::string_view l10n) {
    zoneName = l10n;
    mbFileDir = "l10n-stable/" + zoneName + "/file/";
    mbTextDir = "l10n-stable/" + zoneName + "/text/";
    mbFiles = LoadFileMapping(mbFileDir);
    // Releases the old language's tables, so a view that Find returned earlier must not be kept
    // across a language change.
    mbTextFiles.clear();
    mbTextFiles.reserve(cTextFilesCapacity);
}

bool MBLocalization::GetIsL10n(std::string_view l10n) { return instance && instance->zoneName == l10n; }

// The code becomes a folder name in both content paths, so characters such as '/' and '.' are
// refused.
bool MBLocalization::IsL10nName(std::string_view code) {
    if (code.empty() || code.size() > cL10nNameMax) return false;
    return std::all_of(code.begin(), code.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

// ---- Lookups

int MBLocalization::LCompare(std::string_view x, std::string_view y) { return Compare(x, y, 0, y.size()); }

// Orders by length first and by bytes only among equal lengths: "ui" comes before "shop" because 2
// is less than 4. This is not alphabetical order. The caller ensures that index + c stays within
// l10nId.
int MBLocalization::Compare(std::string_view v, std::string_view l10nId, size_t index, size_t c) {
    if (v.size() != c) return v.size() < c ? -1 : 1;
    if (c == 0) return 0;
    const int order = std::memcmp(v.data(), l10nId.data() + index, c);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

// Gives none for an empty id or before Init. An id without a dot, or starting with one, comes back
// unchanged. The view may point into l10nId itself, so it must not outlive the caller's string.
std::optional<std::string_view> MBLocalization::Find(std::string_view l10nId) {
    if (l10nId.empty() || !instance) return std::nullopt;
    const size_t d = l10nId.find('.');
    if (d == std::string_view::npos || d == 0) return l10nId;
    std::vector<FileInfo>& files = instance->mbTextFiles;
    size_t at = 0;
    ptrdiff_t found = Search(files, l10nId, 0, d, at);
    if (found < 0) {
        // A file is read once per language; one that failed stays listed without texts.
        FileInfo info = instance->LoadGUITextFile(l10nId.substr(0, d));
        // Loading the file does not touch this list, so the position found before it still holds.
        // The insert may move entries, but their rows sit behind a shared pointer and views into
        // them stay good.
        files.insert(files.begin() + static_cast<ptrdiff_t>(at), std::move(info));
        found = static_cast<ptrdiff_t>(at);
    }
    return Find(files[static_cast<size_t>(found)].tb.get(), l10nId, d + 1);
}

// Falls back to the whole id, file part included, when there are no rows, no match or nothing
// after the dot, as in "shop." where textIndex is 5 and so is the size.
std::string_view MBLocalization::Find(const TextArray* arTexts, std::string_view l10nId, size_t textIndex) {
    if (!arTexts || textIndex >= l10nId.size()) return l10nId;
    size_t at = 0;
    const ptrdiff_t found = Search(*arTexts, l10nId, textIndex, l10nId.size() - textIndex, at);
    return found < 0 ? l10nId : std::string_view((*arTexts)[static_cast<size_t>(found)].source);
}

// Looks in the given rows only, so the part before the dot is dropped without being checked; an id
// without a dot is searched whole.
std::string MBLocalization::Find(const TextArray* arTexts, std::string_view l10nId) {
    const size_t dot = l10nId.find('.');
    return std::string(Find(arTexts, l10nId, dot == std::string_view::npos ? 0 : dot + 1));
}

// Rows of text2 replace rows of text1 with the same name. A malformed text is left out as a whole
// and the other one still counts.
MBLocalization::TextArray MBLocalization::LoadTextArray(std::optional<std::string_view> text1,
                                                        std::optional<std::string_view> text2) {
    // A reader of its own: the update screen calls this before the component exists.
    TextParser rows;
    for (const std::optional<std::string_view>& text : {text1, text2}) {
        if (text) rows.ParseBytes(reinterpret_cast<const uint8_t*>(text->data()), static_cast<int32_t>(text->size()));
    }
    return rows.ToArray();
}

// Reads the default folder's rows first and the current language's over them, so a name not yet
// translated keeps its default text.
MBLocalization::FileInfo MBLocalization::LoadGUITextFile(std::string_view name) {
    parser.Clear();
    FileInfo info{std::string(name), nullptr};
    const std::string english = std::string(defGUITextDir) + std::string(name);
    if (!ReadRows(parser, english)) {
        FWDebugUtil::LogError("failed load gui text file {0}", english);
        // The null table makes Find return the id itself.
        return info;
    }
    // The result is ignored: without a usable language file the default rows stand alone.
    if (mbTextDir != defGUITextDir) ReadRows(parser, mbTextDir + std::string(name));
    info.tb = std::make_shared<const TextArray>(parser.ToArray());
    parser.Clear();
    return info;
}

// Leaves one new table on the stack whenever there is a Lua state, even when it returns false.
// Unlike LoadGUITextFile it does not merge: the default file is read only when the language's file
// cannot be loaded.
bool MBLocalization::LoadLuaTextFile(std::string_view name) {
    lua_State* L = LuaToAddonMgr::m_L;
    if (!L) return false;
    lua_newtable(L);
    const std::string_view dir = instance ? std::string_view(instance->mbTextDir) : defGUITextDir;
    if (dir != defGUITextDir && ReadRowsL(parserL, L, std::string(dir) + std::string(name))) return true;
    const std::string english = std::string(defGUITextDir) + std::string(name);
    if (ReadRowsL(parserL, L, english)) return true;
    FWDebugUtil::LogError("failed load ui lua text file {0}", english);
    return false;
}

// A name without a localized file, or any name before Init, comes back unchanged.
std::string MBLocalization::MakeLangAssetUri(std::string_view u) {
    if (u.empty() || !instance) return std::string(u);
    const auto it = instance->mbFiles.find(u);
    return it == instance->mbFiles.end() ? std::string(u) : it->second;
}

MBLocalization::FileMap MBLocalization::LoadFileMapping(std::string_view dir) {
    const std::vector<std::string> names = AssetBundleManager::GetFiles(dir);
    FileMap map;
    map.reserve(names.size());
    for (const std::string& full : names) {
        // Skips an entry that has nothing after the folder, which would give an empty key.
        if (full.size() <= dir.size()) continue;
        std::string_view rest = std::string_view(full).substr(dir.size());
        // Keys lose their extension, so "ui/logo.png" is found as "ui/logo", but names under
        // "Assets/" keep theirs. A name whose only dot is its first character is kept whole.
        if (!AssetNameComparer::StartsWith(rest, kKeepExtension)) {
            const size_t dot = rest.rfind('.');
            if (dot != std::string_view::npos && dot != 0) rest = rest.substr(0, dot);
        }
        // When two files differ only in their extension, the later one in the list wins.
        map.insert_or_assign(std::string(rest), full);
    }
    return map;
}

}  // namespace quillon

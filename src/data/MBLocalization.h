// Localised texts. A text is addressed by an id "file.key": the text file "file" is read
// on the first lookup that names it, the English base file "l10n-stable/en_us/text/file"
// first and the chosen language's file laid over it, and kept sorted for lookups that
// allocate nothing. The component also maps a content asset to the chosen language's
// replacement under "l10n-stable/<language>/file/", and fills script tables of texts for
// the script screens (the language's file alone, else the English one). The update
// screen builds its own small text arrays (`LoadTextArray`) before this component exists.
//
// Text files are tab-separated rows of key and text (the data tables' row syntax; no title
// row; backslash-n in a text becomes a line feed; a later row of the same key wins).
// Keys sort by length first, then bytewise. Main thread only; the two row readers are
// shared and not re-entrant.
#pragma once

#include <cstdint>
#include <lua.hpp>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "content/AssetNameComparer.h"
#include "data/LuaToMBParser.h"
#include "data/Parser.h"
#include "engine/Behaviour.h"

namespace quillon {

class MBLocalization final : public engine::Behaviour {
    ENGINE_TYPE(MBLocalization, engine::Behaviour, "")
public:
    struct TextInfo {
        std::string name;    // the key
        std::string source;  // the text
    };
    // Sorted by LCompare of the keys.
    using TextArray = std::vector<TextInfo>;

    struct FileInfo {
        std::string name;  // the file name as it stands before the '.' of an id
        // Null when the file could not be read. Shared, so that the texts stay where they
        // are when the file list grows: a lookup hands out views into them.
        std::shared_ptr<const TextArray> tb;
    };

    // Asset name to the full name of its replacement, names compared ignoring case.
    using FileMap = std::unordered_map<std::string, std::string, AssetNameHash, AssetNameEqual>;

    // Rows of decoded text into a map of key to text.
    class TextParser final : public Zuzud::Sheet::Parser {
    public:
        static constexpr size_t cCacheCapacity = 100;

        TextParser() { mCache.reserve(cCacheCapacity); }
        void AppendText(char16_t* p, int count) override;
        void AppendLine() override;
        // The rows of `count` UTF-8 bytes: -1, or the offset of the first byte that is
        // not UTF-8, and then no row is read.
        int64_t ParseBytes(const uint8_t* p, int32_t count);
        // The rows read so far, sorted.
        TextArray ToArray() const;
        void Clear();

        std::string mLname;
        std::string mValue;
        int mIndex = 0;
        std::unordered_map<std::string, std::string> mCache;
    };

    // Rows of a file's bytes straight into the script table at stack slot `mTable`, keys
    // and texts pushed from the bytes in place (backslash-n turned into a line feed there).
    class TextParserL final : public LuaToMB::Parser {
    public:
        void AppendText(uint8_t* p, uint8_t* e) override;
        void AppendLine() override;
        void Reset(lua_State* state, int table);

        const uint8_t* mNamep = nullptr;
        int mNamec = 0;
        const uint8_t* mTextp = nullptr;
        int mTextc = 0;
        int mIndex = 0;
        lua_State* L = nullptr;
        int mTable = 0;
    };

    static constexpr std::string_view defl10nName = "en_us";
    static constexpr std::string_view defGUITextDir = "l10n-stable/en_us/text/";
    static constexpr std::string_view configUri = "l10n-stable/l10n-config";
    // The stored language code, under the device's `cfg/` folder.
    static constexpr std::string_view cL10nFile = "l10n.db";
    static constexpr size_t cTextFilesCapacity = 200;
    // A language code is 1 to 16 letters, digits, '_' or '-'.
    static constexpr size_t cL10nNameMax = 16;

    static inline MBLocalization* instance = nullptr;
    static TextParser parser;
    static TextParserL parserL;

    std::string zoneName;
    std::string mbTextDir;
    std::string mbFileDir;
    FileMap mbFiles;
    // Sorted by name, length first.
    std::vector<FileInfo> mbTextFiles;

    // Makes the component on the object "Localization" under the root object and loads
    // its language; nothing when it exists.
    static void Init();
    // Chooses the language: the trimmed content text "l10n-stable/l10n-config", else the
    // stored code when it is a valid code, else "en_us".
    void Load();
    // The content of `cfg/l10n.db`, or "" when there is none. Only as much is read as a
    // code can hold and one byte more, so a longer file is refused without reading it all.
    std::string ReadL10nConfig() const;
    // Switches to `l10n` unless it is the current code in any case or no valid code: the
    // folders and the asset map follow, and every text file is read again on its next use.
    void RetryLoad(std::string_view l10n);
    // The component exists and its code is exactly `l10n`.
    static bool GetIsL10n(std::string_view l10n);
    // Destroys the component; nothing without one.
    static void Free();

    // The text of `l10nId` ("file.key"), or the id itself when the key or the file is
    // missing or the id has no '.' after its first character; none for an empty id or
    // without the component. The view is valid until the language changes.
    static std::optional<std::string_view> Find(std::string_view l10nId);
    // The text in `arTexts` of the part of `l10nId` after its first '.' (all of it
    // without one); the id itself when the array is null, the key empty or missing.
    static std::string Find(const TextArray* arTexts, std::string_view l10nId);
    // The text of the key `l10nId[textIndex..]`, or `l10nId` itself.
    static std::string_view Find(const TextArray* arTexts, std::string_view l10nId, size_t textIndex);
    // The rows of `text1` and then `text2` (either may be none), later rows winning.
    static TextArray LoadTextArray(std::optional<std::string_view> text1, std::optional<std::string_view> text2);
    // Pushes a new table onto the main script state, filled from the language's file
    // `name`, else from the English one; false, logged, when neither reads (the table
    // stays pushed either way). False with nothing pushed without a script state.
    static bool LoadLuaTextFile(std::string_view name);
    // The language's replacement of asset `u`, or `u`.
    static std::string MakeLangAssetUri(std::string_view u);
    // One text file as the English base with the language's file laid over it.
    FileInfo LoadGUITextFile(std::string_view name);
    // Every catalogue name under `dir` by its short name: the rest after `dir`, cut before
    // its last '.' (unless that is its first character, or the rest starts "Assets/").
    static FileMap LoadFileMapping(std::string_view dir);

    // The key order: the shorter first, equal lengths bytewise.
    static int LCompare(std::string_view x, std::string_view y);
    // `v` against the `c` bytes of `l10nId` from `index`, in the same order.
    static int Compare(std::string_view v, std::string_view l10nId, size_t index, size_t c);
    static bool IsL10nName(std::string_view code);

protected:
    void OnDestroy() override;

private:
    void SetLanguage(std::string_view l10n);
};

inline MBLocalization::TextParser MBLocalization::parser{};
inline MBLocalization::TextParserL MBLocalization::parserL{};

}  // namespace quillon

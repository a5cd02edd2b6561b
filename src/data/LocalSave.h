// The level save's static side and the script library "LocalSave": the save is read
// once, when the first scene has loaded its assets; scripts store the text, read it
// back, take it as plain JSON for an upload and load such a JSON text back in.
//
// The scramble only keeps the text from a casual look: its mode byte travels with the
// bytes, so anyone can undo it. Nothing secret belongs in the save text.
#pragma once

#include <lua.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "data/JsonHelper.h"

namespace quillon {

class PalderSave;
class UJsonBaseC;

class LocalSave {
public:
    static constexpr std::string_view libName = "LocalSave";
    static inline PalderSave* mPalderSave = nullptr;  // set once the save was read
    static inline bool mArchiveIsLoaded = false;

    // After a scene's assets have loaded; only the first call reads the save.
    static void OnBeginScene();
    // The JSON of a save file, plain or scrambled; none when the file is missing or
    // its unscrambled text does not parse (logged). Throws when it cannot be read.
    static std::optional<OrderedJson> ReadJson(const std::string& fileUri);
    // The JSON of a save file's bytes, as `ReadJson`. In both forms the text ends at its
    // first NUL: the JSON writer never puts one in a save, and what follows one is not
    // part of it.
    static std::optional<OrderedJson> DecodeJson(std::string bytes);
    // Writes the scrambled text to `e`'s main file, then to its second copy; throws when
    // a write fails, and the second copy is then not written.
    static void SaveEncrypt2Text(UJsonBaseC& e, std::string_view Source);
    // Stores the text and saves (unless a guard scope is open).
    static void DoVelkinSave(std::string_view value);
    static void DoSyncGameProgress();
    // Opens the script library "LocalSave" with its five functions.
    static void Register(lua_State* state);

    // Back to the state before the first scene (tests).
    static void Reset();
};

}  // namespace quillon

// Reads arbitrary bytes as a scrambled data file through the script function
// LoadEncryptDataText: the result must be false or a non-empty text, and a text it gives
// must save through SaveEncryptDataText and read back unchanged.
#include <cstdint>
#include <fstream>
#include <string>

#include "FuzzFolder.h"
#include "FuzzScript.h"
#include "content/AssetBundleUri.h"
#include "engine/Application.h"
#include "script/library/LuaToGameFunc.h"

namespace {

constexpr size_t kMaxInput = 1 << 16;

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

void Prepare() {
    static bool done = false;
    if (done) return;
    done = true;
    engine::Application::set_persistentDataPath(fuzzfolder::Path().string());
    quillon::AssetBundleUri::Reset();
    fuzzscript::Define("Load", quillon::LuaToGameFunc::LoadEncryptDataText);
    fuzzscript::Define("Save", quillon::LuaToGameFunc::SaveEncryptDataText);
}

// Load(name): false, or the text (left in `text`).
bool Load(const char* name, std::string& text) {
    lua_State* L = fuzzscript::State();
    lua_getglobal(L, "Load");
    lua_pushstring(L, name);
    Check(fuzzscript::Call(1, 1));
    const int type = lua_type(L, -1);
    Check(type == LUA_TSTRING || (type == LUA_TBOOLEAN && !lua_toboolean(L, -1)));
    if (type == LUA_TSTRING) {
        size_t len = 0;
        const char* p = lua_tolstring(L, -1, &len);
        text.assign(p, len);
    }
    lua_settop(L, 0);
    return type == LUA_TSTRING;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput) return 0;
    Prepare();
    std::ofstream(fuzzfolder::File("in.dat"), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    std::string text;
    if (!Load("in.dat", text)) return 0;
    Check(!text.empty());

    lua_State* L = fuzzscript::State();
    lua_getglobal(L, "Save");
    lua_pushstring(L, "out.dat");
    fuzzscript::PushBytes(text);
    Check(fuzzscript::Call(2, 1) && lua_toboolean(L, -1));
    lua_settop(L, 0);
    std::string again;
    Check(Load("out.dat", again) && again == text);
    return 0;
}

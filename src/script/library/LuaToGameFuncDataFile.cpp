// The data-file functions of the game library: the scripts' own plain and scrambled text
// files under the persistent data folder. Every name goes through the one rule for script
// file names before it touches the file system, for reads and deletes as for writes.
#include <exception>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/FWDebugUtil.h"
#include "content/AssetBundleUri.h"
#include "content/Encrypt.h"
#include "host/FileIo.h"
#include "host/PathCheck.h"
#include "script/library/LuaToGameFunc.h"
#include "script/runtime/LuaRgsHelper.h"

namespace quillon {
namespace {

namespace fs = std::filesystem;

// A file read whole into memory may not be larger.
constexpr uint64_t kMaxDataFileBytes = 256u << 20;

constexpr std::string_view kBadFileName = "bad file name";
// The plain read's own form of the same error, ending in a blank.
constexpr std::string_view kBadFileNameLoad = "bad file name ";
constexpr std::string_view kNotText = "param is not a text";
constexpr std::string_view kBadDirectory = "bad directory name";
constexpr std::string_view kBadFileType = "bad file type";

[[noreturn]] void Raise(std::string_view message) {
    LuaRgsHelper::RgsError(false, message);
    throw std::logic_error("unreachable");  // RgsError raises the script error
}

// The name at `slot`, or none for an empty or missing one.
std::string NameArg(int slot) { return LuaRgsHelper::Get<std::string>(slot); }

// The path a script's name stands for: data folder + "/" + name, or the name itself when
// `unchanged`; then the one rule. False for an empty name and a refused path.
bool Resolve(const std::string& name, bool unchanged, std::string& path) {
    if (name.empty()) return false;
    const std::string& root = AssetBundleUri::persistentDataPath();
    return host::PathCheck::ResolveScriptPath(unchanged ? name : root + "/" + name, root, path);
}

// The absolute flag at `slot`: any value but nil and false.
bool Absolute(int slot) { return LuaRgsHelper::Get<bool>(slot); }

bool IsFile(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// The text argument of the two writers: a string or a number (as its text).
std::string TextArg(lua_State* L, int slot) {
    const int type = lua_type(L, slot);
    if (type != LUA_TSTRING && type != LUA_TNUMBER) Raise(kNotText);
    size_t len = 0;
    const char* p = lua_tolstring(L, slot, &len);
    return std::string(p, len);
}

// Replaces the file at `path` with `bytes`; the old file stays whole on a failure.
void Save(const std::string& path, std::span<const uint8_t> bytes) {
    std::string error;
    try {
        AssetBundleUri::VerifyFileDir(path);
        if (host::FileIo::WriteAtomic(path, bytes, error)) return;
    } catch (const std::exception& e) {
        error = e.what();
    }
    Raise("fail save file " + path + " : " + error);
}

// The whole file; `name` is how the error names it.
std::vector<uint8_t> Load(const std::string& path, const std::string& name) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!host::FileIo::ReadFile(path, kMaxDataFileBytes, bytes, error)) Raise("fail load file " + name + " : " + error);
    return bytes;
}

std::span<const uint8_t> BytesOf(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

}  // namespace

int LuaToGameFunc::IsDir(lua_State* L) {
    std::string path;
    std::error_code ec;
    return LuaRgsHelper::Put<bool>(Resolve(NameArg(1), false, path) && fs::is_directory(path, ec));
}

int LuaToGameFunc::IsFileExists(lua_State* L) {
    std::string path;
    return LuaRgsHelper::Put<bool>(Resolve(NameArg(1), false, path) && IsFile(path));
}

int LuaToGameFunc::VerifyFileDir(lua_State* L) {
    std::string path;
    if (!Resolve(NameArg(1), true, path)) return LuaRgsHelper::Put<bool>(false);
    return LuaRgsHelper::Put<bool>(AssetBundleUri::VerifyFileDir(path));
}

int LuaToGameFunc::VerifyDir(lua_State* L) {
    std::string path;
    if (!Resolve(NameArg(1), true, path)) return LuaRgsHelper::Put<bool>(false);
    return LuaRgsHelper::Put<bool>(AssetBundleUri::VerifyDir(path));
}

int LuaToGameFunc::SaveDataText(lua_State* L) {
    const std::string name = NameArg(1);
    if (name.empty()) Raise(kBadFileName);
    const std::string text = TextArg(L, 2);
    std::string path;
    if (!Resolve(name, Absolute(3), path)) Raise(kBadFileName);
    Save(path, BytesOf(text));
    return LuaRgsHelper::Put<bool>(true);
}

int LuaToGameFunc::LoadDataText(lua_State* L) {
    const std::string name = NameArg(1);
    std::string path;
    if (!Resolve(name, Absolute(2), path)) Raise(kBadFileNameLoad);
    if (!IsFile(path)) return LuaRgsHelper::Put<bool>(false);
    const std::vector<uint8_t> bytes = Load(path, name);
    lua_pushlstring(L, reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return 1;
}

int LuaToGameFunc::SaveEncryptDataText(lua_State* L) {
    const std::string name = NameArg(1);
    if (name.empty()) Raise(kBadFileName);
    const std::string text = TextArg(L, 2);
    std::string path;
    if (!Resolve(name, false, path)) Raise(kBadFileName);
    std::vector<uint8_t> scrambled;
    const uint8_t mode = Encrypt::EncryptString(text, scrambled);
    std::vector<uint8_t> bytes;
    if (!text.empty()) {
        bytes.reserve(scrambled.size() + 1);
        bytes.push_back(mode);
        bytes.insert(bytes.end(), scrambled.begin(), scrambled.end());
    }
    Save(path, bytes);
    return LuaRgsHelper::Put<bool>(true);
}

int LuaToGameFunc::LoadEncryptDataText(lua_State* L) {
    std::string path;
    if (!Resolve(NameArg(1), Absolute(2), path)) Raise(kBadFileName);
    if (!IsFile(path)) return LuaRgsHelper::Put<bool>(false);
    std::vector<uint8_t> bytes = Load(path, path);
    std::string text;
    Encrypt::DecryptString(bytes, text);
    if (text.empty()) return LuaRgsHelper::Put<bool>(false);
    // All of it: a text saved with a NUL in it reads back whole.
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

int LuaToGameFunc::DeleteFile(lua_State* L) {
    std::string path;
    if (!Resolve(NameArg(1), Absolute(2), path)) Raise(kBadFileName);
    if (!IsFile(path)) return LuaRgsHelper::Put<bool>(false);
    std::error_code ec;
    fs::remove(path, ec);
    if (ec) {
        FWDebugUtil::Exception(std::filesystem::filesystem_error("DeleteFile", path, ec));
        return LuaRgsHelper::Put<bool>(false);
    }
    return LuaRgsHelper::Put<bool>(true);
}

int LuaToGameFunc::DeleteFileByType(lua_State* L) {
    const std::string folder = NameArg(1);
    if (folder.empty()) Raise(kBadDirectory);
    const std::string suffix = NameArg(2);
    if (suffix.empty()) Raise(kBadFileType);
    std::string path;
    if (!Resolve(folder, Absolute(3), path)) Raise(kBadDirectory);
    AssetBundleUri::VerifyDir(path);
    const std::string& root = AssetBundleUri::persistentDataPath();
    try {
        for (const fs::directory_entry& entry : fs::directory_iterator(path)) {
            if (!entry.is_regular_file()) continue;
            const std::string file = path + "/" + entry.path().filename().string();
            if (file.size() < suffix.size() || file.compare(file.size() - suffix.size(), suffix.size(), suffix) != 0) {
                continue;
            }
            // The data folder itself holds the preferences: the rule keeps them.
            std::string allowed;
            if (!host::PathCheck::ResolveScriptPath(file, root, allowed)) {
                FWDebugUtil::LogWarning("DeleteFileByType: kept {0}", file);
                continue;
            }
            FWDebugUtil::LogNote("DeleteFileByType:{0}", file);
            fs::remove(entry.path());
        }
    } catch (const std::exception& e) {
        FWDebugUtil::Exception(e);
        return LuaRgsHelper::Put<bool>(false);
    }
    return LuaRgsHelper::Put<bool>(true);
}

}  // namespace quillon

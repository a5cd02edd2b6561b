#include "data/LocalSave.h"

#include <exception>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "app/FWDebugUtil.h"
#include "content/Encrypt.h"
#include "data/PalderSave.h"
#include "engine/FileUtil.h"
#include "script/runtime/LuaRgsHelper.h"

namespace quillon {

void LocalSave::OnBeginScene() {
    if (mArchiveIsLoaded) return;
    mPalderSave = PalderSave::GetInstance();
    mPalderSave->Read();
    mArchiveIsLoaded = true;
}

std::optional<OrderedJson> LocalSave::ReadJson(const std::string& fileUri) {
    std::error_code ec;
    if (!std::filesystem::exists(fileUri, ec)) return std::nullopt;
    std::optional<std::string> text = engine::FileUtil::ReadAll(fileUri);
    if (!text) throw std::runtime_error("cannot read " + fileUri);
    OrderedJson plain = OrderedJson::parse(*text, nullptr, false);
    if (plain.is_object()) return plain;

    std::vector<uint8_t> bytes(text->begin(), text->end());
    std::string source;
    Encrypt::DecryptString(bytes, source);
    try {
        return JsonHelper::Parse(source);
    } catch (const std::exception& e) {
        FWDebugUtil::LogError("ReadJson error : {0}", e.what());
        return std::nullopt;
    }
}

void LocalSave::SaveEncrypt2Text(const UJsonBaseC& e, std::string_view Source) {
    std::vector<uint8_t> scrambled;
    const uint8_t mode = Encrypt::EncryptString(std::string(Source), scrambled);
    if (scrambled.empty()) return;
    std::string file;
    file.reserve(scrambled.size() + 1);
    file += static_cast<char>(mode);
    file.append(scrambled.begin(), scrambled.end());
    std::filesystem::create_directories(std::filesystem::path(e.mConfigUri).parent_path());
    for (const std::string* uri : {&e.mConfigUri, &e.mConfigTmpUri}) {
        if (!engine::FileUtil::WriteAtomic(*uri, file)) throw std::runtime_error("cannot write " + *uri);
    }
}

void LocalSave::DoVelkinSave(std::string_view value) {
    PalderSave* save = PalderSave::GetInstance();
    save->mVelkinSave = value;
    save->Flush();
}

void LocalSave::DoSyncGameProgress() {
    if (mPalderSave) mArchiveIsLoaded = true;
}

namespace {

int VelkinSaveToJson(lua_State*) {
    LocalSave::DoVelkinSave(LuaRgsHelper::Get<std::string>(1));
    return 0;
}

int GetVelkinSave(lua_State*) {
    const std::string& text = PalderSave::GetInstance()->mVelkinSave;
    if (text.empty()) return LuaRgsHelper::Put(false);
    LuaRgsHelper::Put(true);
    LuaRgsHelper::Put(std::string_view(text));
    return 2;
}

int GetUpLoadStream(lua_State*) { return LuaRgsHelper::Put(std::string_view(PalderSave::GetInstance()->Serialize())); }

int SyncLoadDataStream(lua_State*) {
    const std::string text = LuaRgsHelper::Get<std::string>(1);
    try {
        const OrderedJson data = JsonHelper::Parse(text);
        if (data.is_null()) return LuaRgsHelper::Put(false);
        PalderSave::GetInstance()->DeserializeOverwrite(data);
        return LuaRgsHelper::Put(true);
    } catch (const std::exception& e) {
        FWDebugUtil::LogError("Sync, PalderSave error : {0}", e.what());
        return LuaRgsHelper::Put(false);
    }
}

int ClickToSyncGameLogic(lua_State*) {
    LocalSave::DoSyncGameProgress();
    return 0;
}

}  // namespace

void LocalSave::Register(lua_State* state) {
    LuaRgsHelper::RgsModule lib = LuaRgsHelper::RgsM(libName);
    LuaRgsHelper::FunctionX("VelkinSaveToJson", VelkinSaveToJson);
    LuaRgsHelper::FunctionX("GetVelkinSave", GetVelkinSave);
    LuaRgsHelper::FunctionX("GetUpLoadStream", GetUpLoadStream);
    LuaRgsHelper::FunctionX("SyncLoadDataStream", SyncLoadDataStream);
    LuaRgsHelper::FunctionX("ClickToSyncGameLogic", ClickToSyncGameLogic);
}

void LocalSave::Reset() {
    mPalderSave = nullptr;
    mArchiveIsLoaded = false;
}

}  // namespace quillon

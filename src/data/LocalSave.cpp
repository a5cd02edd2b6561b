/*
 * Connects the save object, its file format and the script functions that work on it. A file's
 * bytes are tried as plain JSON first and unscrambled only if that gives no object, so both forms
 * load through one path. The script functions fetch the save instance themselves and so do not
 * depend on the first scene having begun; the two static members only record whether the archive
 * still has to be read.
 */
#include "data/LocalSave.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <vector>

#include "app/FWDebugUtil.h"
#include "content/Encrypt.h"
#include "data/PalderSave.h"
#include "data/UJsonBaseC.h"
#include "script/runtime/LuaRgsHelper.h"

namespace quillon {

void LocalSave::OnBeginScene() {
    if (mArchiveIsLoaded) return;
    mPalderSave = PalderSave::GetInstance();
    mPalderSave->Read();
    // Set only after the read returns: if it throws, the flag stays false and the next scene tries
    // again.
    mArchiveIsLoaded = true;
}

std::optional<OrderedJson> LocalSave::ReadJson(const std::string& fileUri) {
    std::string text, error;
    switch (UJsonBaseC::ReadFile(fileUri, text, error)) {
        case UJsonBaseC::FileRead::Missing:
            return std::nullopt;
        case UJsonBaseC::FileRead::Read:
            return DecodeJson(std::move(text));
        default:
            throw std::runtime_error(error);
    }
}

std::optional<OrderedJson> LocalSave::DecodeJson(std::string bytes) {
    // Without a NUL, find gives npos and the minimum picks the full size.
    const std::string_view plainText(bytes.data(), std::min(bytes.find('\0'), bytes.size()));
    // With exceptions turned off, malformed text gives a discarded value, which is not an object,
    // so scrambled bytes fall through to the code below.
    OrderedJson plain = OrderedJson::parse(plainText.begin(), plainText.end(), nullptr, false);
    if (plain.is_object()) return plain;

    std::vector<uint8_t> scrambled(bytes.begin(), bytes.end());
    if (scrambled.size() > 1) {
        // The first byte is the mode that SaveEncrypt2Text puts in front. Scrambling a zero with
        // it shows what a NUL looks like in this file, so the text can be cut there before it is
        // unscrambled. The search starts at the second byte because the mode byte is not text and
        // must not match.
        const uint8_t nul = Encrypt::EncryptByte(scrambled[0], 0);
        scrambled.erase(std::find(scrambled.begin() + 1, scrambled.end(), nul), scrambled.end());
    }
    std::string source;
    Encrypt::DecryptString(scrambled, source);
    try {
        return JsonHelper::Parse(source);
    } catch (const std::exception& e) {
        FWDebugUtil::LogError("ReadJson error : {0}", e.what());
        return std::nullopt;
    }
}

void LocalSave::SaveEncrypt2Text(UJsonBaseC& e, std::string_view Source) {
    std::vector<uint8_t> scrambled;
    const uint8_t mode = Encrypt::EncryptString(std::string(Source), scrambled);
    // With no scrambled bytes, both existing files are left untouched.
    if (scrambled.empty()) return;
    std::string file;
    file.reserve(scrambled.size() + 1);
    file += static_cast<char>(mode);
    file.append(scrambled.begin(), scrambled.end());
    for (const std::string* uri : {&e.mConfigUri, &e.mConfigTmpUri}) e.WriteFile(*uri, file);
}

void LocalSave::DoVelkinSave(std::string_view value) {
    PalderSave* save = PalderSave::GetInstance();
    save->mVelkinSave = value;
    save->Flush();
}

void LocalSave::DoSyncGameProgress() {
    // The pointer is assigned before the archive is read, so this also takes effect after a read
    // that threw; later scenes then skip reading the file.
    if (mPalderSave) mArchiveIsLoaded = true;
}

namespace {

int VelkinSaveToJson(lua_State*) {
    LocalSave::DoVelkinSave(LuaRgsHelper::Get<std::string>(1));
    return 0;
}

// Gives the script false alone when there is no text, else true and the text, hence the explicit
// count of two results.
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
        // A JSON null parses without error but holds no save, so it is refused before the current
        // data is touched.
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

// Clears only the two static members, so the next OnBeginScene reads the archive again; the save
// instance itself is not changed here.
void LocalSave::Reset() {
    mPalderSave = nullptr;
    mArchiveIsLoaded = false;
}

}  // namespace quillon

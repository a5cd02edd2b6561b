/*
 * Gives scripts playback, stopping and muting of sounds and music, and access to the stored sound
 * settings. The play functions choose by the Lua type of slot 1 between a table id and a file name
 * and return a handle, which scripts pass back to stop, mute or query what they started. The
 * settings functions pass straight through to GameGlobal and use no handle.
 */
#include "script/library/LuaToPlaySound.h"

#include <string>

#include "app/AudioSourceMgr.h"
#include "app/GameGlobal.h"
#include "data/MBInfoMgr.h"
#include "engine/AudioSource.h"
#include "script/runtime/LuaRgsHelper.h"

namespace quillon {
namespace {

constexpr float kNoFade = 0;
constexpr float kUnusedDistance = 0;

uint32_t Handle(int slot) { return LuaRgsHelper::Get<uint32_t>(slot); }

}  // namespace

int LuaToPlaySound::PlaySound(lua_State* L) {
    uint32_t handle = 0;
    // lua_type gives the actual type without conversion, so the number 12 is an id but the text
    // "12" is a file name. A table, nil or a missing argument keeps the handle 0.
    switch (lua_type(L, 1)) {
        case LUA_TNUMBER:
            handle = AudioSourceMgr::PlaySound(LuaRgsHelper::Get<int32_t>(1), false, kUnusedDistance, kUnusedDistance,
                                               kNoFade);
            break;
        case LUA_TSTRING:
            handle = AudioSourceMgr::PlaySound(LuaRgsHelper::Get<std::string>(1), false, kUnusedDistance,
                                               kUnusedDistance, kNoFade, false);
            break;
        default:
            break;
    }
    // Put leaves the handle on the stack and returns the count of results, which becomes the
    // function's own.
    return LuaRgsHelper::Put<uint32_t>(handle);
}

int LuaToPlaySound::StopSound(lua_State* L) {
    AudioSourceMgr::StopSound(Handle(1), kNoFade);
    return 0;
}

int LuaToPlaySound::PlayMusic(lua_State* L) {
    const bool loop = LuaRgsHelper::Get<bool>(2);
    uint32_t handle = 0;
    switch (lua_type(L, 1)) {
        case LUA_TNUMBER:
            // An id without a row leaves the handle 0, and so does a music switch at 0 or below.
            // PlaySound tests no such switch here.
            if (const mb_data_sound_list* row = mb_data_sound_list::Find(LuaRgsHelper::Get<int32_t>(1))) {
                if (GameGlobal::SwitchMusic > 0) handle = AudioSourceMgr::PlayMusic(row->path.str(), loop);
            }
            break;
        case LUA_TSTRING:
            if (GameGlobal::SwitchMusic > 0) handle = AudioSourceMgr::PlayMusic(LuaRgsHelper::Get<std::string>(1), loop);
            break;
        default:
            break;
    }
    return LuaRgsHelper::Put<uint32_t>(handle);
}

int LuaToPlaySound::StopMusic(lua_State* L) {
    AudioSourceMgr::StopMusic(Handle(1));
    return 0;
}

int LuaToPlaySound::SetMuteMusic(lua_State* L) {
    if (engine::AudioSource* source = AudioSourceMgr::GetMusic(Handle(1))) {
        // Presence is tested first, so a call with the handle alone mutes while an explicit false
        // unmutes. A handle that finds no source changes nothing.
        source->set_mute(LuaRgsHelper::IsArg(2) ? LuaRgsHelper::Get<bool>(2) : true);
    }
    return 0;
}

int LuaToPlaySound::IsSoundPlaying(lua_State* L) {
    const engine::AudioSource* source = AudioSourceMgr::GetSound(Handle(1));
    // The null test comes first, so a handle that finds no source answers false.
    return LuaRgsHelper::Put<bool>(source && source->isPlaying());
}

int LuaToPlaySound::SetSoundEnable(lua_State* L) {
    GameGlobal::SetSoundEnable(LuaRgsHelper::Get<bool>(1));
    return 0;
}

int LuaToPlaySound::SetMusicEnable(lua_State* L) {
    GameGlobal::SetMusicEnable(LuaRgsHelper::Get<bool>(1));
    return 0;
}

int LuaToPlaySound::GetSoundEnable(lua_State* L) { return LuaRgsHelper::Put<bool>(GameGlobal::GetSoundEnable()); }

int LuaToPlaySound::GetMusicEnable(lua_State* L) { return LuaRgsHelper::Put<bool>(GameGlobal::GetMusicEnable()); }

int LuaToPlaySound::GetMusicVolume(lua_State* L) { return LuaRgsHelper::Put<float>(GameGlobal::GetMusicVolume()); }

int LuaToPlaySound::GetSoundVolume(lua_State* L) { return LuaRgsHelper::Put<float>(GameGlobal::GetSoundVolume()); }

int LuaToPlaySound::SetMusicVolume(lua_State* L) {
    GameGlobal::SetMusicVolume(LuaRgsHelper::Get<float>(1));
    return 0;
}

int LuaToPlaySound::SetSoundVolume(lua_State* L) {
    GameGlobal::SetSoundVolume(LuaRgsHelper::Get<float>(1));
    return 0;
}

}  // namespace quillon

// Sound effects and music for scripts, and the player's sound and music switches and
// volumes, over the audio channels (AudioSourceMgr) and the stored sound settings
// (GameGlobal). Sounds and music are named by the handles the channels hand out; 0 means
// nothing played. Arguments convert leniently. Main thread only.
#pragma once

#include <lua.hpp>

namespace quillon {

class LuaToPlaySound {
public:
    // "Game_PlaySound"(id or file): a number plays the sound table's row of that id
    // (truncated), a text the file under "Sounds/"; once, without fade. The handle; 0
    // for anything else.
    static int PlaySound(lua_State* L);
    // "Game_StopSound"(handle): stops the sound at once.
    static int StopSound(lua_State* L);
    // "Game_PlayMusic"(id or file, loop): while the global music switch is above 0, the
    // path of the sound table's row of the id, or the file, as music. The handle; 0 when
    // nothing was asked for.
    static int PlayMusic(lua_State* L);
    // "Game_StopMusic"(handle).
    static int StopMusic(lua_State* L);
    // "Game_SetMuteMusic"(handle, mute): mutes (true without a second argument) or
    // unmutes a playing music.
    static int SetMuteMusic(lua_State* L);
    // "Game_IsSoundPlaying"(handle): whether that sound's source plays.
    static int IsSoundPlaying(lua_State* L);
    static int SetSoundEnable(lua_State* L);
    static int SetMusicEnable(lua_State* L);
    static int GetSoundEnable(lua_State* L);
    static int GetMusicEnable(lua_State* L);
    // Volumes are 0 to 1.
    static int GetMusicVolume(lua_State* L);
    static int GetSoundVolume(lua_State* L);
    static int SetMusicVolume(lua_State* L);
    static int SetSoundVolume(lua_State* L);
};

}  // namespace quillon

/*
 * Lets a script control a LuaCSFrame by turning each call into one on the frame itself or on the
 * OrlUI2DParent event bus. The local helper Frame guards every handler defined here: it checks the
 * argument count where a usage text is given, then the kind of slot 1, and returns the frame.
 * Strata travel as names on the script side and as integers on the frame side, with one table
 * serving both directions. Bad strata or event names are thrown as C++ exceptions before the frame
 * or the bus is touched.
 */
#include "script/library/LuaToFrame.h"

#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/Component.h"
#include "script/library/LuaToScriptObject.h"
#include "script/runtime/LuaRgsHelper.h"
#include "ui/LuaCSFrame.h"
#include "ui/OrlUI2DParent.h"
#include "ui/UIFrameStrata.h"

namespace quillon {
namespace {

using F = LuaToFrame;

// The names here are what scripts call and can differ from the C++ names, as with IsShown and
// IsFrameShown. Error texts use the script name.
const std::array<LuaToGameFunc::Function, LuaToFrame::kFunctionCount> kFunctions{{
    {"RegisterEvent", F::RegisterEvent},
    {"UnregisterEvent", F::UnregisterEvent},
    {"GetName", LuaToScriptObject::GetName},
    {"GetFrameStrata", F::GetFrameStrata},
    {"SetFrameStrata", F::SetFrameStrata},
    {"SetFrameLevel", F::SetFrameLevel},
    {"GetFrameLevel", F::GetFrameLevel},
    {"Hide", F::Hide},
    {"Show", F::Show},
    {"IsShown", F::IsFrameShown},
}};

struct StrataName {
    UIFrameStrata value;
    std::string_view name;
};
// GetFrameStrata searches this by value and SetFrameStrata by name, so a new strata needs one
// entry here and the larger array size.
constexpr std::array<StrataName, 6> kStrataNames{{
    {UIFrameStrata::BACKGROUND, "BACKGROUND"},
    {UIFrameStrata::LOW, "LOW"},
    {UIFrameStrata::MEDIUM, "MEDIUM"},
    {UIFrameStrata::HIGH, "HIGH"},
    {UIFrameStrata::DIALOG, "DIALOG"},
    {UIFrameStrata::FULLSCREEN, "FULLSCREEN"},
}};

// The frame of slot 1, after the exact count when `usage` is given; otherwise the script
// error "invalid arguments to method: Frame:<function>".
LuaCSFrame* Frame(lua_State* L, const char* function, int count = 0, const char* usage = nullptr) {
    // The count is tested before the kind, so a call with a missing argument gets the usage text
    // and not the general message. Without a usage text, count is ignored.
    if (usage) LuaRgsHelper::luaL_argcheck(L, count, usage);
    if (!LuaRgsHelper::IsType<LuaCSFrame*>(1)) {
        LuaRgsHelper::RgsError(false, std::string("invalid arguments to method: Frame:") + function);
    }
    return LuaRgsHelper::Get<LuaCSFrame*>(1);
}

// The event name of slot 2; a value that is no text is the entry point's script error.
std::string EventName(lua_State* L, const char* function) {
    // Numbers are accepted as well and become their text, so the number 7 names the event "7".
    const int type = lua_type(L, 2);
    if (type != LUA_TSTRING && type != LUA_TNUMBER) throw std::invalid_argument(std::string(function) + ": no event name");
    return LuaRgsHelper::Get<std::string>(2);
}

}  // namespace

void LuaToFrame::Register(lua_State* state) {
    LuaRgsHelper::RgsObject cls = LuaRgsHelper::RgsClass<LuaCSFrame, engine::Component>(TypeOfLuaCSFrame);
    for (const LuaToGameFunc::Function& f : kFunctions) LuaToGameFunc::AddFunction(f);
}

const std::array<LuaToGameFunc::Function, LuaToFrame::kFunctionCount>& LuaToFrame::Functions() { return kFunctions; }

int LuaToFrame::RegisterEvent(lua_State* L) {
    LuaCSFrame* frame = Frame(L, "RegisterEvent", 2, "Usage: RegisterEvent(\"event\")");
    // The name is converted before the bus is called, so a bad one throws with no binding made.
    OrlUI2DParent::BindEventAndFrame(EventName(L, "RegisterEvent"), frame);
    return 0;
}

int LuaToFrame::UnregisterEvent(lua_State* L) {
    const LuaCSFrame* frame = Frame(L, "UnregisterEvent", 2, "Usage: UnregisterEvent(\"event\")");
    OrlUI2DParent::RemoveEventAndFrame(EventName(L, "UnregisterEvent"), frame);
    return 0;
}

int LuaToFrame::GetFrameStrata(lua_State* L) {
    const int32_t strata = Frame(L, "GetFrameStrata")->GetFrameStrata();
    for (const StrataName& s : kStrataNames) {
        if (static_cast<int32_t>(s.value) == strata) return LuaRgsHelper::Put<std::string>(std::string(s.name));
    }
    // The decimal text is for reading only: a script that passes such a "0" back to SetFrameStrata
    // gets the error, because no entry has that name.
    return LuaRgsHelper::Put<std::string>(std::to_string(strata));
}

int LuaToFrame::SetFrameStrata(lua_State* L) {
    LuaCSFrame* frame = Frame(L, "SetFrameStrata", 2, "Usage: SetFrameStrata(\"Strata\")");
    const std::string name = LuaRgsHelper::Get<std::string>(2);
    for (const StrataName& s : kStrataNames) {
        // The match is exact and case-sensitive: "DIALOG" is found, "dialog" runs through the
        // whole table and reaches the throw.
        if (s.name == name) {
            frame->SetFrameStrata(static_cast<int32_t>(s.value));
            return 0;
        }
    }
    throw std::invalid_argument("SetFrameStrata: no strata named " + name);
}

int LuaToFrame::SetFrameLevel(lua_State* L) {
    LuaCSFrame* frame = Frame(L, "SetFrameLevel", 2, "Usage: SetFrameLevel(\"frameLevel\")");
    frame->SetFrameLevel(LuaRgsHelper::Get<int32_t>(2));
    return 0;
}

int LuaToFrame::GetFrameLevel(lua_State* L) {
    return LuaRgsHelper::Put<int32_t>(Frame(L, "GetFrameLevel")->GetFrameLevel());
}

int LuaToFrame::Hide(lua_State* L) {
    Frame(L, "Hide", 1, "Usage: Hide()")->BringToBack();
    return 0;
}

int LuaToFrame::Show(lua_State* L) {
    // No usage text is passed because the depth argument is optional, and an exact count would
    // reject one of the two forms.
    LuaCSFrame* frame = Frame(L, "Show");
    frame->BringToFront(LuaRgsHelper::IsArg(2) ? LuaRgsHelper::Get<float>(2) : 0.0f);
    return 0;
}

int LuaToFrame::IsFrameShown(lua_State* L) {
    // A frame counts as shown as long as it is not in the background, so the result is the negated
    // BACKGROUND() and not a separate flag.
    return LuaRgsHelper::Put<bool>(!Frame(L, "IsShown", 1, "Usage: IsShown()")->BACKGROUND());
}

}  // namespace quillon

/*
 * Binds scene objects to Lua: two fixed tables pair script names with C++ handlers, and Register
 * feeds them to the class helper once the value types and the base class are open. A handler takes
 * its object from slot 1, reads further arguments from the slots after it, acts on the engine
 * object and returns the number of values it pushed. Child arguments share one chooser that tells
 * an index from a path, and objects go back to scripts through the add-on manager's push. Failures
 * travel as C++ exceptions that carry the script name of the row.
 */
#include "script/library/LuaToGameObject.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "app/FWDebugUtil.h"
#include "app/GCOptimize.h"
#include "content/PrefabPoolExtensions.h"
#include "engine/Behaviour.h"
#include "engine/Collider.h"
#include "engine/ComponentFactory.h"
#include "engine/Object.h"
#include "engine/Transform.h"
#include "script/library/GameIndexComponent.h"
#include "script/library/LuaToFontString.h"
#include "script/library/LuaToInteractable.h"
#include "script/library/LuaToLazyTexture.h"
#include "script/library/LuaToScriptObject.h"
#include "script/library/LuaToSlider.h"
#include "script/library/LuaToTexture.h"
#include "script/library/UpdateComponent.h"
#include "script/runtime/LuaRgsHelper.h"
#include "script/runtime/LuaToAddonMgr.h"
#include "script/runtime/LuaToVariables.h"
#include "ui/LazyTexture.h"

namespace quillon {
namespace {

using G = LuaToGameObject;

// The class in registration order; rows are never moved, added or removed.
const std::array<LuaToGameFunc::Function, LuaToGameObject::kFunctionCount> kFunctions{{
    {"GO_GetComponent", G::GO_GetComponent},
    {"GO_EnableComponent", G::GO_EnableComponent},
    {"GO_DeleteComponent", G::GO_DeleteComponent},
    {"GO_Find", G::GO_Find},
    {"GO_DestroySelf", G::GO_DestroySelf},
    {"GO_GetChild", G::GO_GetChild},
    {"GO_AddChild", G::GO_AddChild},
    {"GO_DestroyChild", G::GO_DestroyChild},
    {"GO_SetPosition", G::GO_SetPosition},
    {"GO_GetPosition", G::GO_GetPosition},
    {"GO_SetScale", G::GO_SetScale},
    {"GO_GetScale", G::GO_GetScale},
    {"GO_RotateDegree", G::GO_RotateDegree},
    {"GO_SetScript", LuaToScriptObject::SetScript},
    // Binds as GO_SetScript does: scripts call it with a function, and the clearing form
    // (LuaToScriptObject::RemoveScript) is reachable from no script class.
    {"GO_RemoveScript", LuaToScriptObject::SetScript},
    {"GO_GetUILazyTexture", G::GO_GetUILazyTexture},
    {"GO_GetUILeftPad", LuaToFontString::GetUILeftPad},
    {"GO_GetFontString", LuaToFontString::GetFontString},
    {"GO_GetUITexture", LuaToTexture::GetTexture},
    {"GO_GetUISlider", LuaToSlider::GetSlider},
    {"GO_UIClickEnable", LuaToInteractable::Enable},
    {"GO_UIClickDisable", LuaToInteractable::Disable},
    {"GO_SetUIDocking", LuaToLazyTexture::SetUIDocking},
    {"GO_SetUIGrayscale", LuaToLazyTexture::SetUIGrayscale},
    {"GO_SetUIDrawAlpha", LuaToLazyTexture::GO_SetUIDrawAlpha},
    {"GO_MarkParentAsChanged", LuaToScriptObject::MarkParentAsChanged},
    {"GO_WorldPointToLocal", G::GO_WorldPointToLocal},
    {"GO_PlayAnimation", G::GO_PlayAnimation},
    {"Animator_Play", G::Animator_Play},
    {"Animator_Stop", G::Animator_Stop},
    {"Animator_PlayByParam", G::Animator_PlayByParam},
    {"Animator_GetCurrentStateLength", G::Animator_GetCurrentStateLength},
    {"GO_TweenPosition", G::GO_TweenPosition},
    {"GO_TweenCoinPosition", G::GO_TweenCoinPosition},
    {"GO_TweenUIUpDown", G::GO_TweenUIUpDown},
    {"GO_TweenUIScale", G::GO_TweenUIScale},
    {"GO_TweenUIFade", G::GO_TweenUIFade},
    {"GO_TweenUIKill", G::GO_TweenUIKill},
    {"GO_TweenUIRotate", G::GO_TweenUIRotate},
    {"GO_TweenUIPunch", G::GO_TweenUIPunch},
    {"GO_TweenUIPopScale", G::GO_TweenUIPopScale},
    {"GO_TweenUIShakePunch", G::GO_TweenUIShakePunch},
    {"GO_TweenUIPudding", G::GO_TweenUIPudding},
    {"GO_TweenUICoinRoutee", G::GO_TweenUICoinRoutee},
}};

// A null getter or setter marks a side that the property does not offer: GO_self and GO_childCount
// have no setter, GO_onUpdate has no getter. The array size comes from the header, so a row too
// many fails to compile, while a row too few would leave an entry with a null name for Register to
// pass on.
const std::array<LuaToGameObject::Property, LuaToGameObject::kPropertyCount> kProperties{{
    {"GO_self", G::GO_self_get, nullptr},
    {"GO_active", G::GO_active_get, G::GO_active_set},
    {"GO_depth", G::GO_depth_get, G::GO_depth_set},
    {"GO_parent", G::GO_parent_get, G::GO_parent_set},
    {"GO_childCount", G::GO_childCount_get, nullptr},
    {"GO_index", G::GO_index_get, G::GO_index_set},
    {"GO_worldPoint", G::GO_worldPoint_get, G::GO_worldPoint_set},
    {"GO_onUpdate", nullptr, G::GO_onUpdate_set},
}};

// A rounded-up component this close to a whole number is that number: turning and
// scaling leave float noise of a few units in the last place, which must not lift an
// exact result to the next integer.
constexpr float kWholeNoise = 1e-5f;

// Never returns, so callers may use their pointer straight after the null test. The message reads
// like "GO_Find: no scene object".
[[noreturn]] void NoObject(const char* row) { throw std::runtime_error(std::string(row) + ": no scene object"); }

// For rows that need nothing but the transform; SelfObject is its counterpart for rows that need
// the scene object.
engine::Transform* SelfTransform(const char* row) {
    engine::Transform* t = LuaRgsHelper::GetTransform(1);
    if (!t) NoObject(row);
    return t;
}

// The child at `index`; the engine's child access refuses an index outside the children.
engine::GameObject* ChildAt(const engine::GameObject& go, int index, const char* row) {
    engine::Transform* child = go.transform()->GetChild(index);
    // Callers that have already turned away an index at or above the child count get here only
    // with a negative one. With three children, 3 has become nil before this call, while -1 ends
    // as "no child at index -1".
    if (!child) throw std::out_of_range(std::string(row) + ": no child at index " + std::to_string(index));
    return child->gameObject();
}

// The text of a string or number argument in place (a number becomes its text in its
// slot); empty for any other value.
std::string_view TextArg(lua_State* L, int slot) {
    // The raw type is tested first because lua_tolstring gives null for a table, a boolean or nil,
    // and a view must not be built from that. An absent slot has a type of its own and yields the
    // empty view too.
    const int type = lua_type(L, slot);
    if (type != LUA_TSTRING && type != LUA_TNUMBER) return {};
    size_t len = 0;
    // The view points into memory that Lua owns. It holds only while the string stays in its slot,
    // so use it within the same call and do not store it.
    const char* p = lua_tolstring(L, slot, &len);
    return {p, len};
}

// A missing path is null here, not an error. ChildByName turns that null into an exception, while
// ChooseObject and GO_Find pass it on so that the script sees nil.
engine::GameObject* Descendant(const engine::GameObject& go, std::string_view path) {
    engine::Transform* found = go.transform()->Find(path);
    return found ? found->gameObject() : nullptr;
}

// The object a child argument chooses: a number a child by index (none from the child
// count on), a text a descendant by path (none when missing), anything else the object.
engine::GameObject* ChooseObject(lua_State* L, engine::GameObject& go, int slot, const char* row) {
    // The switch goes by the raw Lua type, so the text "2" is a path to a child named 2 and the
    // number 2 is an index. Nil, a boolean or an absent slot picks the object itself, which is
    // what makes the child argument optional.
    switch (lua_type(L, slot)) {
        case LUA_TNUMBER: {
            const int index = LuaRgsHelper::Get<int32_t>(slot);
            // Only the upper bound is tested here. A script can therefore count upward until it
            // gets nil, while a negative index goes on to ChildAt and throws.
            if (index >= go.transform()->childCount()) return nullptr;
            return ChildAt(go, index, row);
        }
        case LUA_TSTRING:
            return Descendant(go, TextArg(L, slot));
        default:
            return &go;
    }
}

// Pushes one value whether or not there is a target, so the return count is fixed and a handler
// can return this call directly.
int PushComponentOf(engine::GameObject* target, const engine::Type& type) {
    LuaToAddonMgr::PushObject(target ? GCOptimize::X_GetComponent(target, type) : nullptr);
    return 1;
}

float RoundUp(float v, float noise) {
    const float whole = std::round(v);
    // Adding zero turns -0 into 0, which scripts print as "0".
    return (std::fabs(v - whole) <= noise ? whole : std::ceil(v)) + 0.0f;
}

// The largest component by size, sign ignored; GO_WorldPointToLocal scales its rounding tolerance
// by it.
float MaxAbs(const engine::Vector3& v) { return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}); }

// Sets x and y from slots 2 and 3, z from slot 4 when it holds a number.
engine::Vector3 ReadXYOptionalZ(lua_State* L, const engine::Vector3& current) {
    const float x = LuaRgsHelper::Get<float>(2);
    const float y = LuaRgsHelper::Get<float>(3);
    // Numeric text counts as a number for lua_isnumber. Arguments 5 and 6 alone on a current value
    // of (1, 2, 3) give (5, 6, 3).
    const float z = lua_isnumber(L, 4) ? LuaRgsHelper::Get<float>(4) : current.z;
    return {x, y, z};
}

// Hands the vector back as three separate results, in the order that the matching setters read
// them, so a script can pass a getter's results straight to a setter.
int PushXYZ(lua_State* L, const engine::Vector3& v) {
    lua_pushnumber(L, v.x);
    lua_pushnumber(L, v.y);
    lua_pushnumber(L, v.z);
    return 3;
}

}  // namespace

// The order matters: value types first, then the base class, then the class that names it as its
// base, and the weak rule at the end.
void LuaToGameObject::Register(lua_State* state) {
    // The vector and colour values open with the first class that speaks them.
    LuaRgsHelper::OpenValueTypes(state);
    // A copied object keeps its index; the other script components hold what a copy must
    // not share.
    engine::ComponentFactory::Register<GameIndexComponent>();
    { LuaRgsHelper::RgsObject cls = LuaRgsHelper::RgsClass<engine::Object>("Engine.Object"); }
    {
        LuaRgsHelper::RgsObject cls = LuaRgsHelper::RgsClass<engine::GameObject, engine::Object>("Engine.GameObject");
        // Neither AddFunction nor PropertyX is told which class it adds to, so both loops have to
        // run while cls is still in scope.
        for (const LuaToGameFunc::Function& f : kFunctions) LuaToGameFunc::AddFunction(f);
        for (const Property& p : kProperties) LuaRgsHelper::PropertyX(p.name, p.getter, p.setter);
    }
    // Last, so that the class metatables above are the ones the rule's handles carry.
    LuaToAddonMgr::Weak::AddTypeInfo<LuaToAddonMgr::Weak::TypeInfo_Weak>(engine::Object::StaticType());
}

// Both accessors return references to this file's constant tables, which live as long as the
// program, so callers may keep them.
const std::array<LuaToGameFunc::Function, LuaToGameObject::kFunctionCount>& LuaToGameObject::Functions() {
    return kFunctions;
}

const std::array<LuaToGameObject::Property, LuaToGameObject::kPropertyCount>& LuaToGameObject::Properties() {
    return kProperties;
}

// Property handlers pass the property's name without the get or set suffix, so a script reads the
// same name in the error as it wrote in its code.
engine::GameObject* LuaToGameObject::SelfObject(const char* row) {
    engine::GameObject* go = LuaRgsHelper::GetGameObject(1);
    if (!go) NoObject(row);
    return go;
}

engine::GameObject* LuaToGameObject::ChildByName(engine::GameObject* object, int slot) {
    if (!object) NoObject("GetComponent");
    // Without an argument at the slot the object itself is searched. This test has to come before
    // the read, since a missing argument is the normal case and must not log.
    if (!LuaRgsHelper::IsArg(slot)) return object;
    const std::string path = LuaRgsHelper::Get<std::string>(slot);
    // An unusable path is logged and the search falls back to the object, whereas a usable path
    // that leads nowhere throws below. The first keeps the script running, the second ends its
    // call.
    if (path.empty()) {
        FWDebugUtil::LogError("bad arg {0}, need child name.", slot);
        return object;
    }
    engine::GameObject* found = Descendant(*object, path);
    if (!found) throw std::runtime_error("GetComponent: no child at path " + path);
    return found;
}

// Gives other classes the same child choice that the rows here use, so an index or a path means
// the same thing everywhere.
engine::GameObject* LuaToGameObject::ChooseChild(lua_State* L, engine::GameObject& object, int slot, const char* row) {
    return ChooseObject(L, object, slot, row);
}

// ---- Hierarchy and components ----

int LuaToGameObject::GO_GetComponent(lua_State* L) {
    engine::GameObject* go = SelfObject("GO_GetComponent");
    const engine::Type* type = LuaRgsHelper::Get<const engine::Type*>(2);
    // The child is chosen before the type is tested, so a negative child index raises its error
    // even when slot 2 holds no type.
    engine::GameObject* target = ChooseObject(L, *go, 3, "GO_GetComponent");
    if (!type) return LuaRgsHelper::PutNil();
    return PushComponentOf(target, *type);
}

int LuaToGameObject::GO_GetUILazyTexture(lua_State* L) {
    engine::GameObject* go = SelfObject("GO_GetUILazyTexture");
    // The component type is fixed, so the child argument moves up to slot 2; in GO_GetComponent it
    // is in slot 3.
    return PushComponentOf(ChooseObject(L, *go, 2, "GO_GetUILazyTexture"), LazyTexture::StaticType());
}

int LuaToGameObject::GO_EnableComponent(lua_State* L) {
    engine::GameObject* go = SelfObject("GO_EnableComponent");
    const engine::Type* type = LuaRgsHelper::Get<const engine::Type*>(2);
    // No type and no such component both end as null, and the cast below turns null or a component
    // without the switch into null as well. In those cases the call does nothing and slot 3 is not
    // read.
    engine::Component* c = type ? go->GetComponent(*type) : nullptr;
    // Only a behaviour has the engine's enable switch.
    if (auto* b = dynamic_cast<engine::Behaviour*>(c)) b->set_enabled(LuaRgsHelper::Get<bool>(3));
    return 0;
}

int LuaToGameObject::GO_DeleteComponent(lua_State* L) {
    engine::GameObject* go = SelfObject("GO_DeleteComponent");
    const engine::Type* type = LuaRgsHelper::Get<const engine::Type*>(2);
    engine::Component* c = type ? GCOptimize::X_GetComponent(go, *type) : nullptr;
    if (!c) return 0;
    // True destroys the component before the call returns, so a script that looks for it next no
    // longer finds it. Otherwise it is still there until the end of the frame.
    if (LuaRgsHelper::Get<bool>(3)) {
        engine::Object::DestroyImmediate(c);
    } else {
        engine::Object::Destroy(c);
    }
    return 0;
}

int LuaToGameObject::GO_Find(lua_State* L) {
    engine::GameObject* go = SelfObject("GO_Find");
    // A value that is neither text nor number reaches the search as an empty path rather than
    // raising an error here.
    LuaToAddonMgr::PushObject(Descendant(*go, TextArg(L, 2)));
    return 1;
}

int LuaToGameObject::GO_DestroySelf(lua_State* L) {
    // The object is fetched without SelfObject on purpose of the contract: a handle whose object
    // has already gone makes this a quiet no-op, so a second call does not raise an error.
    if (engine::GameObject* go = LuaRgsHelper::GetGameObject(1)) PrefabPoolExtensions::GreenRecycle(go);
    return 0;
}

int LuaToGameObject::GO_GetChild(lua_State* L) {
    engine::GameObject* go = SelfObject("GO_GetChild");
    const int index = LuaRgsHelper::Get<int32_t>(2);
    // Has to come before ChildAt, which throws for an index past the end; this row promises nil
    // there.
    if (index >= go->transform()->childCount()) return LuaRgsHelper::PutNil();
    LuaToAddonMgr::PushObject(ChildAt(*go, index, "GO_GetChild"));
    return 1;
}

int LuaToGameObject::GO_AddChild(lua_State* L) {
    // Null is allowed here and is passed on as the parent, so this row does not use SelfObject.
    engine::GameObject* parent = LuaRgsHelper::GetGameObject(1);
    engine::GameObject* child = PrefabPoolExtensions::SpawnGameObject(parent, TextArg(L, 2));
    if (!child) LuaRgsHelper::RgsError(false, "invalid arguments to method: GO_AddChild");
    LuaToAddonMgr::PushObject(child);
    return 1;
}

int LuaToGameObject::GO_DestroyChild(lua_State* L) {
    engine::GameObject* go = SelfObject("GO_DestroyChild");
    const int index = LuaRgsHelper::Get<int32_t>(2);
    // The engine's answer is taken directly, without ChildAt, so a negative index is ignored here
    // although GO_GetChild raises an error for it.
    if (engine::Transform* child = go->transform()->GetChild(index)) {
        PrefabPoolExtensions::GreenRecycle(child->gameObject());
    }
    return 0;
}

// ---- Transforms ----

int LuaToGameObject::GO_SetPosition(lua_State* L) {
    engine::Transform* t = SelfTransform("GO_SetPosition");
    // The current position is read first because it supplies z when the script gives only x and y.
    t->set_localPosition(ReadXYOptionalZ(L, t->localPosition()));
    return 0;
}

int LuaToGameObject::GO_GetPosition(lua_State* L) { return PushXYZ(L, SelfTransform("GO_GetPosition")->localPosition()); }

int LuaToGameObject::GO_SetScale(lua_State* L) {
    engine::Transform* t = SelfTransform("GO_SetScale");
    t->set_localScale(ReadXYOptionalZ(L, t->localScale()));
    return 0;
}

int LuaToGameObject::GO_GetScale(lua_State* L) { return PushXYZ(L, SelfTransform("GO_GetScale")->localScale()); }

int LuaToGameObject::GO_RotateDegree(lua_State* L) {
    engine::Transform* t = SelfObject("GO_RotateDegree")->transform();
    const float degrees = LuaRgsHelper::Get<float>(2);
    // The new turn is multiplied on the right, so it is about the object's own z axis and adds to
    // what is there: 30 and then 60 degrees make 90.
    t->set_localRotation(t->localRotation() * engine::Quaternion::Euler(0, 0, degrees));
    return 0;
}

int LuaToGameObject::GO_WorldPointToLocal(lua_State* L) {
    engine::Transform* t = SelfObject("GO_WorldPointToLocal")->transform();
    const engine::Vector3 point = LuaRgsHelper::Get<engine::Vector3>(2);
    // Only a number that reads as 1 selects the relative mode. Another number, nil or a missing
    // slot means the object's own space.
    const bool relative = lua_isnumber(L, 3) && LuaRgsHelper::Get<int32_t>(3) == 1;
    const engine::Vector3 origin = t->position();
    // The relative form is a plain difference that ignores rotation and scale. For an unrotated
    // object at x 10 with world scale 2, a point at x 14 gives 4 in relative mode and 2 in the
    // object's space.
    const engine::Vector3 local = relative ? point - origin : t->InverseTransformPoint(point);
    // The tolerance grows with the world coordinates, not with the result, because a small
    // difference of large floats keeps the error of the large ones. With the largest coordinate at
    // 999 it is about 0.01, so 5.008 becomes 5 and 5.02 becomes 6.
    const float noise = kWholeNoise * (1 + std::max(MaxAbs(point), MaxAbs(origin)));
    return LuaRgsHelper::Put<engine::Vector3>(
        {RoundUp(local.x, noise), RoundUp(local.y, noise), RoundUp(local.z, noise)});
}

// ---- Properties ----

int LuaToGameObject::GO_self_get(lua_State* L) {
    engine::GameObject* go = SelfObject("GO_self");
    auto* binding = GCOptimize::X_GetComponent<LuaToVariables>(go);
    // A negative number is no registry reference, so the script gets nil both for an object
    // without the binding and for a binding without a table.
    if (!binding || binding->m_ref_self < 0) return LuaRgsHelper::PutNil();
    // Runs before the lookup so that the script receives its table only after the binding has been
    // initialised.
    binding->Init();
    lua_rawgeti(L, LUA_REGISTRYINDEX, binding->m_ref_self);
    return 1;
}

int LuaToGameObject::GO_active_get(lua_State* L) {
    // Reports the object's own switch. It can be true while an inactive parent keeps the object
    // hidden.
    return LuaRgsHelper::Put<bool>(SelfObject("GO_active")->activeSelf());
}

int LuaToGameObject::GO_active_set(lua_State* L) {
    SelfObject("GO_active")->SetActive(LuaRgsHelper::Get<bool>(3));
    return 0;
}

int LuaToGameObject::GO_depth_get(lua_State* L) {
    auto* box = GCOptimize::X_GetComponent<engine::BoxCollider>(SelfObject("GO_depth"));
    // Without a box collider no value is pushed, which a script reads as nil. The depth is the z
    // of the collider's centre, not of the transform.
    if (!box) return 0;
    lua_pushnumber(L, box->center().z);
    return 1;
}

int LuaToGameObject::GO_depth_set(lua_State* L) {
    auto* box = GCOptimize::X_GetComponent<engine::BoxCollider>(SelfObject("GO_depth"));
    if (!box) return 0;
    // The centre is changed in a copy, so it takes effect only through set_center; x and y go back
    // as they were.
    engine::Vector3 center = box->center();
    center.z = LuaRgsHelper::Get<float>(3);
    box->set_center(center);
    return 0;
}

int LuaToGameObject::GO_parent_get(lua_State* L) {
    engine::Transform* parent = SelfObject("GO_parent")->transform()->parent();
    LuaToAddonMgr::PushObject(parent ? parent->gameObject() : nullptr);
    return 1;
}

int LuaToGameObject::GO_parent_set(lua_State* L) {
    engine::Transform* t = SelfObject("GO_parent")->transform();
    engine::GameObject* parent = LuaRgsHelper::Get<engine::GameObject*>(3);
    // The old parent and the world scale must be read before SetParent, since both depend on the
    // parent that is about to change.
    engine::Transform* before = t->parent();
    const engine::Vector3 worldScale = t->lossyScale();
    // The engine keeps the world position and rotation; an object that would sit below
    // itself stays where it is.
    t->SetParent(parent ? parent->transform() : nullptr, true);
    // An unchanged parent means either that the engine refused the move or that the object was
    // already there. The scale is left alone then, so repeated calls add no rounding.
    if (t->parent() == before) return 0;
    // The world scale stays too.
    const engine::Vector3 above = t->parent() ? t->parent()->lossyScale() : engine::Vector3::one();
    const engine::Vector3 old = t->localScale();
    const auto keep = [](float world, float parentScale, float local) {
        // A world scale of 2 under a parent of scale 4 needs a local scale of 0.5. Under a parent
        // scale of 0 no local value can restore it, so the local one stays and the division by
        // zero is avoided.
        return parentScale != 0 ? world / parentScale : local;
    };
    t->set_localScale({keep(worldScale.x, above.x, old.x), keep(worldScale.y, above.y, old.y),
                       keep(worldScale.z, above.z, old.z)});
    return 0;
}

int LuaToGameObject::GO_childCount_get(lua_State* L) {
    return LuaRgsHelper::Put<int32_t>(SelfTransform("GO_childCount")->childCount());
}

int LuaToGameObject::GO_index_get(lua_State* L) {
    // Getter and setter reach the same gameId through CheckArg, whose result is used without a
    // null test.
    return LuaRgsHelper::Put<int32_t>(GameIndexComponent::CheckArg(SelfObject("GO_index"))->gameId);
}

int LuaToGameObject::GO_index_set(lua_State* L) {
    GameIndexComponent::CheckArg(SelfObject("GO_index"))->gameId = LuaRgsHelper::Get<int32_t>(3);
    return 0;
}

int LuaToGameObject::GO_worldPoint_get(lua_State* L) {
    // World position as one vector value, where GO_GetPosition gives the local position as three
    // numbers.
    return LuaRgsHelper::Put<engine::Vector3>(SelfTransform("GO_worldPoint")->position());
}

int LuaToGameObject::GO_worldPoint_set(lua_State* L) {
    SelfTransform("GO_worldPoint")->set_position(LuaRgsHelper::Get<engine::Vector3>(3));
    return 0;
}

int LuaToGameObject::GO_onUpdate_set(lua_State* L) {
    engine::GameObject* go = LuaRgsHelper::Get<engine::GameObject*>(1);
    if (!go) NoObject("GO_onUpdate");
    // A value that is no function fails before the object gets the component.
    ScriptFunctionPtr fn = LuaRgsHelper::Get<ScriptFunctionPtr>(3);
    // The function handle is moved, so the component owns it from here on and fn must not be used
    // afterwards.
    UpdateComponent::CheckArg(go)->SetUpdate(std::move(fn));
    return 0;
}

}  // namespace quillon

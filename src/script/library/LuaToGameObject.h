// Script classes `Engine.Object` and `Engine.GameObject`: the scripts' view of scene
// objects. Every engine object reaches scripts as a weak handle (installed here, last);
// a scene-object handle carries the 44 functions and 8 properties of `Engine.GameObject`,
// called with the object in slot 1 (method syntax). Slot 1 may also hold a component
// handle, which stands for its object, so the rows serve the widget classes too. A row
// whose object is gone raises a script error through the entry point, except where it
// says otherwise. Rows whose services have not landed yet raise "<name>: not built yet".
// Main thread only.
#pragma once

#include <array>
#include <lua.hpp>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "script/library/LuaToGameFunc.h"
#include "tween/Eases.h"

namespace quillon {

class LuaToGameObject {
public:
    static constexpr size_t kFunctionCount = 44;

    // One property row: a getter, a setter, or both.
    struct Property {
        const char* name;
        lua_CFunction getter;
        lua_CFunction setter;
    };
    static constexpr size_t kPropertyCount = 8;

    // The start, mid-point and end of a flight path, shared by the coin and item flights;
    // each call overwrites it before it builds its tween.
    static inline std::array<engine::Vector3, 3> array{};

    // Opens `Engine.Object`, then `Engine.GameObject` with `Engine.Object` as its base, adds
    // the rows in their fixed order, and installs the weak push rule for the engine's
    // object base type. The stack is back at its height however it ends.
    static void Register(lua_State* state);
    // The function rows and the property rows, in registration order.
    static const std::array<LuaToGameFunc::Function, kFunctionCount>& Functions();
    static const std::array<Property, kPropertyCount>& Properties();

    // For other game code: the first T on `object`, or, when the script call holds a value
    // at `slot` (an explicit nil counts), on the descendant that the value names as a
    // path. A value that is no path text logs "bad arg {slot}, need child name." and the
    // object itself is searched; a path that names nothing is a script error.
    template <class T>
    static T* GetComponent(engine::GameObject* object, int slot) {
        engine::GameObject* target = ChildByName(object, slot);
        return target ? target->GetComponent<T>() : nullptr;
    }
    // GetComponent<T> on the object of slot 1; no object is a script error.
    template <class T>
    static T* GetSelfComponent(int slot) {
        return GetComponent<T>(SelfObject("GetSelfComponent"), slot);
    }
    // The object that a child argument at `slot` chooses: a number truncated to a child
    // index (null from the child count on, a negative one a script error naming `row`), a
    // text (a numeric one too) a descendant by "/" path (null when missing), anything
    // else `object` itself. The path is walked in place, without a copy.
    static engine::GameObject* ChooseChild(lua_State* L, engine::GameObject& object, int slot, const char* row);

    // ---- Hierarchy and components ----

    // GO_GetComponent(type, child): the first component of the type on the chosen object.
    static int GO_GetComponent(lua_State* L);
    // GO_EnableComponent(type, enabled): switches the first such behaviour.
    static int GO_EnableComponent(lua_State* L);
    // GO_DeleteComponent(type, immediate): destroys the first such component, now or at
    // the end of the frame.
    static int GO_DeleteComponent(lua_State* L);
    // GO_Find(path): the descendant, or nil.
    static int GO_Find(lua_State* L);
    // GO_DestroySelf(): back to its pool, or destroyed; nothing without an object.
    static int GO_DestroySelf(lua_State* L);
    // GO_GetChild(index): the child, or nil from the child count on.
    static int GO_GetChild(lua_State* L);
    // GO_AddChild(template): a pooled instance under the object (at the top of the scene
    // without one); "invalid arguments to method: GO_AddChild" when none spawns.
    static int GO_AddChild(lua_State* L);
    // GO_DestroyChild(index): the child back to its pool, or destroyed; nothing outside
    // the children.
    static int GO_DestroyChild(lua_State* L);
    // GO_GetUILazyTexture(child): the texture widget on the chosen object, or nil.
    static int GO_GetUILazyTexture(lua_State* L);

    // ---- Transforms ----

    // GO_SetPosition(x, y, z): the local position; z stays without a number.
    static int GO_SetPosition(lua_State* L);
    // GO_GetPosition(): local x, y, z.
    static int GO_GetPosition(lua_State* L);
    static int GO_SetScale(lua_State* L);
    static int GO_GetScale(lua_State* L);
    // GO_RotateDegree(degrees): turns further about the local z axis.
    static int GO_RotateDegree(lua_State* L);
    // GO_WorldPointToLocal(point, mode): the point in the object's space (mode 0) or
    // relative to its world position (mode 1), each component rounded up.
    static int GO_WorldPointToLocal(lua_State* L);

    // ---- Animators ----

    // GO_PlayAnimation(state, speed): restarts the object's own animator and plays the
    // state at the speed (1 without a number); without an animator an error line.
    static int GO_PlayAnimation(lua_State* L);
    // Animator_Play(state, child): plays the state on the animator of the object or of the
    // descendant at the child path.
    static int Animator_Play(lua_State* L);
    // Animator_Stop(child): disables that animator, which freezes where it is.
    static int Animator_Stop(lua_State* L);
    // Animator_PlayByParam(parameter, value, state, normalizedTime): sets the float
    // parameter, then plays the state on layer 0 from the normalised time.
    static int Animator_PlayByParam(lua_State* L);
    // Animator_GetCurrentStateLength(): seconds of the current state of layer 0.
    static int Animator_GetCurrentStateLength(lua_State* L);

    // ---- Tweens ----
    // Each row kills or completes what the same kind of call left running on the object,
    // reads its arguments (an optional one only when its slot holds a value of its type),
    // and makes its tween. A bad ease ends the call with a script error once the kills
    // (and a start scale or alpha) have taken effect, before any tween is made.

    // GO_TweenPosition(end, duration, ease, speedBased): a snapped local move.
    static int GO_TweenPosition(lua_State* L);
    // GO_TweenCoinPosition(end, duration, ease, speedBased): a local flight along a curve
    // through the mid-point moved 70 units toward negative x.
    static int GO_TweenCoinPosition(lua_State* L);
    // GO_TweenUICoinRoutee(shape, from, to, duration, speedBased): an icon of the shape (0
    // to 4; another is a script error) spawned under the object flies from `from` to `to`
    // in world space with a star trail, shrinks and goes back to its pool. Without a number
    // in slot 5 the duration is 0.8 and slot 5 is the speed-based flag.
    static int GO_TweenUICoinRoutee(lua_State* L);
    // GO_TweenUIScale(start, end, duration, ease): the start scale at once, then a scale tween.
    static int GO_TweenUIScale(lua_State* L);
    // GO_TweenUIFade(start, end, duration, ease): the alpha of the object's clipping panel.
    static int GO_TweenUIFade(lua_State* L);
    // GO_TweenUIKill(complete): kills the tweens of the object key and of the transform.
    static int GO_TweenUIKill(lua_State* L);
    // GO_TweenUIRotate(mode, number): the spin component's modes 1 to 4; no object is a
    // script error.
    static int GO_TweenUIRotate(lua_State* L);
    // GO_TweenUIPunch(offset, duration, loops): a punch of the local position, yoyo loops.
    static int GO_TweenUIPunch(lua_State* L);
    // GO_TweenUIPopScale(factor): a pop of the local scale (factor 1.2 without a number).
    // The label class binds it as its TweenUIPopScale too.
    static int GO_TweenUIPopScale(lua_State* L);
    // GO_TweenUIShakePunch(): the endless shake.
    static int GO_TweenUIShakePunch(lua_State* L);
    // GO_TweenUIUpDown(on, duration, delay): restarts the object's floating with these
    // timings (1 and 0.5 s by default) or stops it; nothing without the component.
    static int GO_TweenUIUpDown(lua_State* L);
    // GO_TweenUIPudding(on, fixed): restarts the object's wobble (a fixed start wait with
    // `fixed`) or stops it; nothing without the component or on an inactive object.
    static int GO_TweenUIPudding(lua_State* L);

    // Not registered: no script reaches them.
    // GO_TweenUISwing(offset, duration, ease, loops): a snapped yoyo move by the offset.
    static int GO_TweenUISwing(lua_State* L);
    // GO_TweenUIAnimSprite(): the sprite animation from its first frame.
    static int GO_TweenUIAnimSprite(lua_State* L);
    // GO_TweenUIFlowLight(interval, uvSpeed): the light sweep again, with the texture now shown.
    static int GO_TweenUIFlowLight(lua_State* L);

    // The ease of slot `slot`: a name of the 35 (any letter case), or a number or numeric
    // text; `fallback` when the slot holds neither a text nor a number. Anything else
    // throws std::invalid_argument("bad ease: <text>"). Allocates nothing on success.
    static tween::Ease ReadEase(lua_State* L, int slot, tween::Ease fallback);

    // ---- Properties (getter: object in slot 1; setter: value in slot 3) ----

    static int GO_self_get(lua_State* L);
    static int GO_active_get(lua_State* L);
    static int GO_active_set(lua_State* L);
    static int GO_depth_get(lua_State* L);
    static int GO_depth_set(lua_State* L);
    static int GO_parent_get(lua_State* L);
    static int GO_parent_set(lua_State* L);
    static int GO_childCount_get(lua_State* L);
    static int GO_index_get(lua_State* L);
    static int GO_index_set(lua_State* L);
    static int GO_worldPoint_get(lua_State* L);
    static int GO_worldPoint_set(lua_State* L);
    static int GO_onUpdate_set(lua_State* L);

private:
    // The scene object of slot 1; none is a script error naming `row`.
    static engine::GameObject* SelfObject(const char* row);
    static engine::GameObject* ChildByName(engine::GameObject* object, int slot);
};

}  // namespace quillon

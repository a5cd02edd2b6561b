// The UI root of the current menu screen: the registry of open script frames by name,
// the event bus to the frames bound to an event name, the background sweep of hidden
// frames and the adaptation of the board's measures to the screen. A static class; the
// menu root (GlueScreen) sets and clears the UI root fields. The registry and the
// bindings hold frames weakly: a frame whose object is gone is skipped and forgotten.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/FWArg.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/ObjectTemplate.h"
#include "ui/BetterListOnEvent.h"
#include "ui/LuaCSFrame.h"

namespace toolkit {
class Camera;
class Root;
}  // namespace toolkit

namespace quillon {

// Orders frames by fade time, earliest sent to the background first (frames in front last).
class FadeOutLowToHighComparer {
public:
    // The first frame's fade time minus the second's.
    int64_t Compare(const LuaCSFrame& a, const LuaCSFrame& b) const {
        return int64_t{a.GetFadeTime()} - b.GetFadeTime();
    }
};

class OrlUI2DParent {
public:
    // What a frame is copied from: a template (what content loads give), or a live scene
    // object, copied as it stands (engine::Object::Instantiate).
    class FrameSource {
    public:
        FrameSource(std::nullptr_t) {}
        FrameSource(const engine::ObjectTemplate* prefab) : mTemplate(prefab) {}
        FrameSource(const engine::GameObject* original) : mOriginal(original) {}
        // A new tree at the scene root; null when there is nothing to copy.
        engine::GameObject* Copy() const;
        bool IsLive() const { return mOriginal != nullptr; }

    private:
        const engine::ObjectTemplate* mTemplate = nullptr;
        const engine::GameObject* mOriginal = nullptr;
    };

    using Observer = std::function<void(std::string_view eventName, std::span<const FWArg> args)>;

    // Names compare exactly, and lookups by view allocate nothing.
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    using FrameMap = std::unordered_map<std::string, engine::Ref<LuaCSFrame>, TextHash, std::equal_to<>>;
    using EventMap = std::unordered_map<std::string, BetterListOnEvent, TextHash, std::equal_to<>>;

    static constexpr size_t kMapCapacity = 10;
    // Seconds a hidden frame stays before the sweep may destroy it.
    static constexpr int64_t kBackgroundLife = 15;

    static constexpr float REFERENCE_RATIO = 1.7788f;
    static constexpr float REFERENCE_PAD = 1.5f;
    static inline int32_t PORTRAIT_CUTOFF = 0;
    static inline int32_t LANDSCAPE_CUTOFF = 0;

    static inline engine::Ref<engine::GameObject> ParentCanvas;
    static inline engine::Ref<toolkit::Camera> UICamera;
    static FrameMap& childsCSFrame();
    static EventMap& eventsCSFrame();
    static inline FadeOutLowToHighComparer fnFrameSecsSorted;

    // Registers the UI framework's component classes for templates ("Quillon.<Class>");
    // call once at start.
    static void RegisterClasses();

    // ---- UI root and frame registry ----------------------------------------------------

    // The UI root on ParentCanvas, or null.
    static toolkit::Root* GetUIRoot();
    // A copy of `prefab`, under `parent` at the origin with its layer when both exist.
    static engine::GameObject* AddChild(engine::GameObject* parent, FrameSource prefab);
    // The registered frame `name` (BeCreate cleared, nothing else changed); else a new one
    // from `prefab` under `root` (ParentCanvas when null), named `name`, in the background
    // and registered. Null when no copy results or the copy has no LuaCSFrame (it stays).
    // The copy of a live object is activated once registered: such a source is kept
    // inactive so that it never runs itself, and a frame hides by depth, not by
    // deactivation.
    static LuaCSFrame* GetOrCreateFrame(std::string_view name, FrameSource prefab, engine::GameObject* root = nullptr);
    static LuaCSFrame* GetLuaCSFrame(std::string_view name);
    // Closes a registered frame for good; an unknown name does nothing.
    static void DestroyCSFrame(std::string_view frameName);
    // Forgets every frame and every binding; destroys nothing.
    static void Clear();
    // A scene object leaves its parent at once and goes at the end of the frame.
    static void DestroyGameObject(engine::Object* obj);
    // One step of the background sweep: destroys the frame hidden longest ago when that
    // was more than 15 s ago.
    static void gc();
    template <class T>
    static std::string cast1() {
        return std::string(T::StaticType().Name());
    }

    // ---- Event bus -----------------------------------------------------------------------

    // Every frame bound to the name when the delivery began, and still bound at its turn,
    // gets OnEvent(self, name, args...) once; a frame bound meanwhile gets later events.
    static void CallOnEvent(std::string_view eventName, std::span<const FWArg> args = {});
    static void BindEventAndFrame(std::string_view eventName, LuaCSFrame* target);
    static void RemoveEventAndFrame(std::string_view eventName, const LuaCSFrame* target);
    static void ClearEventAndFrame(const LuaCSFrame* target);

    // ---- Screen adaptation ---------------------------------------------------------------

    // Cut-off, board rows and zoom, sprite scale and world units per UI pixel for a
    // portrait screen; `root` is the menu root's UI root.
    static void AdaptUIPortrait(const toolkit::Root* root);
    static void AdaptUILandscape(const toolkit::Root* root);
    // Pixels per inch along the diagonal; 0 without a dpi.
    static int32_t GetPPI();

    // ---- Diagnostics ---------------------------------------------------------------------

    // C++ listeners of every raised event (diagnostics and tests).
    static int AddObserver(Observer observer);
    static void RemoveObserver(int id);
    // How many sweeps ran (diagnostics and tests).
    static int sweepCount() { return sSweeps; }
    static void ResetDiagnostics() { sSweeps = 0; }

private:
    static void DestroyFrame(FrameMap::iterator entry);

    static inline std::vector<FrameMap::iterator> IDs;
    static inline std::vector<std::pair<int, Observer>> sObservers;
    static inline int sNextObserver = 1;
    static inline int sSweeps = 0;
};

}  // namespace quillon

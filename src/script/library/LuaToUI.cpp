/*
 * Implements the `ui` script library on top of OrlUI2DParent, which creates, finds and destroys
 * the frames. Frames reach scripts as their self tables, taken from the Lua registry and also
 * stored in the global `ui` table under the frame's name; Unref removes that entry again. The
 * point and touch functions read the UI camera and the current touch and return no result when
 * there is none. The snapshot is the long path: isolate, refresh, measure, render, read back,
 * encode, write, with a scope object undoing its temporary changes.
 */
#include "script/library/LuaToUI.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <utility>

#include "app/GameGlobal.h"
#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/ObjectTemplate.h"
#include "engine/RenderTexture.h"
#include "engine/Texture2D.h"
#include "host/FileIo.h"
#include "host/PathCheck.h"
#include "script/runtime/LuaRgsHelper.h"
#include "script/runtime/LuaToAddonMgr.h"
#include "toolkit/Camera.h"
#include "toolkit/Panel.h"
#include "toolkit/ToolkitMath.h"
#include "toolkit/Widget.h"
#include "ui/LuaCSFrame.h"
#include "ui/OrlUI2DParent.h"

namespace quillon {
namespace {

using U = LuaToUI;

// The script name and the C++ name can differ, as with ScreenSnapshot. The array size comes from
// the header, and too few entries would leave trailing ones without a name or body.
const std::array<LuaToGameFunc::Function, LuaToUI::kFunctionCount> kFunctions{{
    {"CreateFrame", U::CreateFrame},
    {"DestroyFrame", U::DestroyFrame},
    {"GetUIParent", U::GetUIParent},
    {"SendUIEvent", U::SendUIEvent},
    {"PushFrameStack", U::PushFrameStack},
    {"PopFrameStack", U::PopFrameStack},
    {"WorldToScreenPoint", U::WorldToScreenPoint},
    {"ScreenToWorldPoint", U::ScreenToWorldPoint},
    {"GetTouchPos", U::GetTouchPos},
    {"GetLastTouchPos", U::GetLastTouchPos},
    {"ScreenSnapshot", U::GO_ScreenSnapshot},
}};

constexpr int kSnapshotDepthBits = 24;
constexpr int kSnapshotJpegQuality = 100;

// A string or number argument as its text; empty for any other value.
std::string TextArg(lua_State* L, int slot) {
    // The type is tested first so that nil, booleans and tables give an empty string, which
    // callers treat as no name.
    const int type = lua_type(L, slot);
    if (type != LUA_TSTRING && type != LUA_TNUMBER) return {};
    return LuaRgsHelper::Get<std::string>(slot);
}

const engine::Camera* UiEngineCamera() {
    const toolkit::Camera* ui = OrlUI2DParent::UICamera.get();
    return ui ? ui->cachedCamera() : nullptr;
}

// Only the last three characters count and no dot is needed: "a.JPG" and "shotjpg" match, while
// "a.jpeg" ends in "peg" and is written as PNG. The casts to unsigned char matter because tolower
// is undefined for negative values.
bool EndsWithJpg(std::string_view path) {
    if (path.size() < 3) return false;
    const std::string_view end = path.substr(path.size() - 3);
    return std::tolower(static_cast<unsigned char>(end[0])) == 'j' &&
           std::tolower(static_cast<unsigned char>(end[1])) == 'p' &&
           std::tolower(static_cast<unsigned char>(end[2])) == 'g';
}

// What a snapshot changes and takes, given back on every path out of the call: the
// camera's culling mask and the layers of the isolated panel, the render target (the
// camera's target and the active one) and the texture.
class SnapshotScope {
public:
    explicit SnapshotScope(engine::Camera& camera) : mCamera(&camera) {}
    // Restore and ReleaseTarget do nothing if the call already ran them, so the destructor may
    // repeat them after a normal run and still covers an early return or an exception.
    ~SnapshotScope() {
        Restore();
        ReleaseTarget();
        if (engine::Texture2D* t = mTexture.get()) engine::Object::DestroyImmediate(t);
    }
    SnapshotScope(const SnapshotScope&) = delete;
    SnapshotScope& operator=(const SnapshotScope&) = delete;

    // Only the layer root and everything under it on the snapshot's layer, seen alone.
    void Isolate(engine::GameObject* layerRoot, int savedLayer) {
        mLayerRoot = layerRoot;
        mSavedLayer = savedLayer;
        // The mask must be saved before it is overwritten below. The flag is set before the first
        // change, so an exception part way through still leads to a restore.
        mSavedMask = mCamera->cullingMask();
        mIsolated = true;
        mCamera->set_cullingMask(GameGlobal::nUiCamera2Culling);
        layerRoot->SetLayerRecursively(GameGlobal::Gui2Culling);
    }
    void Restore() {
        if (!mIsolated) return;
        // Cleared first, so a second call cannot write the saved values over later changes.
        mIsolated = false;
        if (engine::Camera* c = mCamera.get()) c->set_cullingMask(mSavedMask);
        if (engine::GameObject* root = mLayerRoot.get()) root->SetLayerRecursively(mSavedLayer);
    }
    engine::RenderTexture* TakeTarget(int width, int height) {
        mTarget = engine::RenderTexture::GetTemporary(width, height, kSnapshotDepthBits,
                                                      engine::RenderTextureFormat::ARGB32);
        return mTarget.get();
    }
    void ReleaseTarget() {
        engine::RenderTexture* target = mTarget.get();
        if (!target) return;
        // The camera and the active slot are cleared only if they still point at this target, and
        // before it is released, so neither keeps using a render texture that has been given back.
        if (engine::Camera* c = mCamera.get(); c && c->targetTexture() == target) c->set_targetTexture(nullptr);
        if (engine::RenderTexture::active.get() == target) engine::RenderTexture::active.reset();
        engine::RenderTexture::ReleaseTemporary(target);
        mTarget.reset();
    }
    engine::Texture2D* KeepTexture(engine::Texture2D* texture) {
        // From here the scope owns the texture and destroys it when the snapshot ends, so callers
        // must not keep the pointer beyond that.
        mTexture = texture;
        return texture;
    }

private:
    engine::Ref<engine::Camera> mCamera;
    engine::Ref<engine::GameObject> mLayerRoot;
    int mSavedLayer = 0;
    int mSavedMask = -1;
    bool mIsolated = false;
    engine::Ref<engine::RenderTexture> mTarget;
    engine::Ref<engine::Texture2D> mTexture;
};

// The draw calls under `root` are built now, so the render shows the current state: the
// panels below it, and the one its own widgets draw through.
void RefreshPanels(engine::GameObject* root) {
    std::vector<toolkit::Panel*> panels;
    root->GetComponentsInChildren(panels, true);
    // Find may return a panel that was already collected, for example when the root carries one
    // itself; the search through the list keeps it from being refreshed twice.
    if (toolkit::Panel* above = toolkit::Panel::Find(root->transform());
        above && std::find(panels.begin(), panels.end(), above) == panels.end()) {
        panels.push_back(above);
    }
    for (toolkit::Panel* p : panels) p->Refresh();
}

// Sizes and origins: add a half, then truncate toward zero.
int AddHalfTruncate(float v) { return static_cast<int>(v + 0.5f); }

}  // namespace

void LuaToUI::Register(lua_State* state) {
    LuaRgsHelper::RgsModule lib = LuaRgsHelper::RgsM(libName);
    for (const LuaToGameFunc::Function& f : kFunctions) LuaToGameFunc::AddFunction(f);
}

const std::array<LuaToGameFunc::Function, LuaToUI::kFunctionCount>& LuaToUI::Functions() { return kFunctions; }

// Raw access keeps metamethods on the globals and on `ui` from running. Restoring the saved top
// drops whatever was pushed, whether or not `ui` is a table.
void LuaToUI::Unref(lua_State* L, std::string_view frameName) {
    if (!L || frameName.empty()) return;
    const int top = lua_gettop(L);
    lua_pushliteral(L, "ui");
    lua_rawget(L, LUA_GLOBALSINDEX);
    if (lua_istable(L, -1)) {
        lua_pushlstring(L, frameName.data(), frameName.size());
        lua_pushnil(L);
        lua_rawset(L, -3);
    }
    lua_settop(L, top);
}

int LuaToUI::CreateFrame(lua_State* L) {
    LuaRgsHelper::luaL_argcheck(L, 2, "Usage: CreateFrame(\"name\", \"prefab\")");
    const std::string name = TextArg(L, 1);
    OrlUI2DParent::FrameSource source = nullptr;
    // A live scene object is tried first; only if slot 2 holds none is it looked up as an object
    // template. Anything else gives nil without creating a frame.
    if (const engine::GameObject* live = LuaRgsHelper::GetGameObject(2)) {
        source = live;
    } else {
        const LuaObjectKey* key = LuaRgsHelper::ObjectAt(2);
        const auto* prefab = key ? dynamic_cast<const engine::ObjectTemplate*>(key->EngineObject()) : nullptr;
        if (!prefab) return LuaRgsHelper::PutNil();
        source = prefab;
    }
    const LuaCSFrame* frame = OrlUI2DParent::GetOrCreateFrame(name, source, nullptr);
    // A negative reference is no usable registry slot (LUA_NOREF and LUA_REFNIL are both
    // negative), so there would be no self table to return.
    if (!frame || frame->m_ref_self < 0) return LuaRgsHelper::PutNil();
    lua_rawgeti(L, LUA_REGISTRYINDEX, frame->m_ref_self);
    if (!name.empty()) {
        lua_pushliteral(L, "ui");
        lua_rawget(L, LUA_GLOBALSINDEX);
        if (lua_istable(L, -1)) {
            lua_pushlstring(L, name.data(), name.size());
            // The stack is now self table, `ui`, name, so -3 is the self table. Once the copy is
            // pushed, -3 in the next line is `ui`. The pop then removes `ui` and leaves the self
            // table as the result.
            lua_pushvalue(L, -3);
            lua_rawset(L, -3);
        }
        lua_pop(L, 1);
    }
    return 1;
}

int LuaToUI::DestroyFrame(lua_State* L) {
    LuaRgsHelper::luaL_argcheck(L, 1, "Usage: DestroyFrame(\"frameName\")");
    const int type = lua_type(L, 1);
    // The type test keeps other values, nil included, from reaching DestroyCSFrame as an empty
    // name.
    if (type == LUA_TSTRING || type == LUA_TNUMBER) OrlUI2DParent::DestroyCSFrame(TextArg(L, 1));
    return 0;
}

int LuaToUI::GetUIParent(lua_State* L) {
    LuaToAddonMgr::PushObject(OrlUI2DParent::ParentCanvas.get());
    return 1;
}

int LuaToUI::SendUIEvent(lua_State* L) {
    const int type = lua_type(L, 1);
    // Unlike the frame functions, a missing name is an exception here and not a quiet return.
    if (type != LUA_TSTRING && type != LUA_TNUMBER) throw std::invalid_argument("SendUIEvent: no event name");
    OrlUI2DParent::CallOnEvent(TextArg(L, 1));
    return 0;
}

int LuaToUI::PushFrameStack(lua_State* L) {
    std::string name = TextArg(L, 1);
    // Empty names are dropped, so a nil from PopFrameStack can only mean an empty stack.
    // Duplicates are kept: a name pushed twice needs two pops.
    if (!name.empty()) mFrameStack.push_back(std::move(name));
    return 0;
}

int LuaToUI::PopFrameStack(lua_State* L) {
    // This test must come first, since back and pop_back are undefined on an empty vector.
    if (mFrameStack.empty()) return LuaRgsHelper::PutNil();
    const std::string name = std::move(mFrameStack.back());
    mFrameStack.pop_back();
    return LuaRgsHelper::Put<std::string>(name);
}

int LuaToUI::WorldToScreenPoint(lua_State* L) {
    const engine::Vector3 point = LuaRgsHelper::Get<engine::Vector3>(1);
    const engine::Camera* camera = UiEngineCamera();
    // Returning 0 means no Lua result at all, which a script sees as nil when it assigns the call.
    if (!camera) return 0;
    return LuaRgsHelper::Put<engine::Vector3>(camera->WorldToScreenPoint(point));
}

int LuaToUI::ScreenToWorldPoint(lua_State* L) {
    const engine::Vector3 point = LuaRgsHelper::Get<engine::Vector3>(1);
    const engine::Camera* camera = UiEngineCamera();
    if (!camera) return 0;
    return LuaRgsHelper::Put<engine::Vector3>(camera->ScreenToWorldPoint(point));
}

int LuaToUI::GetTouchPos(lua_State* L) {
    // The pointer is read afresh on each call and not kept, because it is only set while input is
    // being processed.
    const toolkit::TouchInfo* touch = toolkit::Camera::currentTouch;
    if (!touch) return 0;
    return LuaRgsHelper::Put<engine::Vector2>(touch->pos);
}

int LuaToUI::GetLastTouchPos(lua_State* L) {
    const toolkit::TouchInfo* touch = toolkit::Camera::currentTouch;
    if (!touch) return 0;
    return LuaRgsHelper::Put<engine::Vector2>(touch->lastPos);
}

int LuaToUI::GO_ScreenSnapshot(lua_State* L) {
    engine::GameObject* target = LuaRgsHelper::GetGameObject(1);
    if (!target) return 0;
    const std::string path = LuaRgsHelper::Get<std::string>(2);
    const bool alpha = LuaRgsHelper::IsArg(3) && LuaRgsHelper::Get<bool>(3);
    const bool panelOnly = LuaRgsHelper::IsArg(4) && LuaRgsHelper::Get<bool>(4);
    engine::Camera* camera = nullptr;
    // A fifth argument that yields no camera ends the call and does not fall back to the UI
    // camera. Without the argument, a missing UI camera is an exception.
    if (LuaRgsHelper::IsArg(5)) {
        camera = LuaRgsHelper::GetComponent<engine::Camera>(5);
        if (!camera) return 0;
    } else {
        camera = const_cast<engine::Camera*>(UiEngineCamera());
        if (!camera) throw std::runtime_error("ScreenSnapshot: the UI root has no UI camera");
    }

    // Created before anything is changed, so each return or throw below passes through its
    // destructor.
    SnapshotScope scope(*camera);
    engine::GameObject* layerRoot = target;
    if (panelOnly) {
        // A target with its own panel is isolated as it is. Otherwise the object of the panel its
        // widget draws through is used, since that is where the widget's draw calls are built.
        if (!target->GetComponent<toolkit::Panel>()) {
            const auto* widget = target->GetComponent<toolkit::Widget>();
            const toolkit::Panel* panel = widget ? widget->panel() : nullptr;
            if (!panel) return 0;
            layerRoot = panel->gameObject();
        }
        scope.Isolate(layerRoot, target->layer());
    }
    // Runs after the isolation, so the draw calls are built with the snapshot layer already set.
    RefreshPanels(layerRoot);

    // The widgets' screen rectangle, both ends of each side inside the camera's pixels: a
    // rectangle off one side would otherwise come out turned inside out.
    const engine::Bounds bounds = toolkit::ToolkitMath::CalculateAbsoluteWidgetBounds(target->transform());
    const engine::Vector3 a = camera->WorldToScreenPoint(bounds.min());
    const engine::Vector3 b = camera->WorldToScreenPoint(bounds.max());
    const float pixelWidth = camera->pixelWidth(), pixelHeight = camera->pixelHeight();
    // With a width of 1000, a rectangle from -50 to 200 becomes 0 to 200. One from 1200 to 1400
    // becomes 1000 to 1000, whose zero width ends the call below.
    const float minX = std::clamp(std::min(a.x, b.x), 0.0f, pixelWidth);
    const float maxX = std::clamp(std::max(a.x, b.x), 0.0f, pixelWidth);
    const float minY = std::clamp(std::min(a.y, b.y), 0.0f, pixelHeight);
    const float maxY = std::clamp(std::max(a.y, b.y), 0.0f, pixelHeight);
    const int width = AddHalfTruncate(maxX - minX), height = AddHalfTruncate(maxY - minY);
    const int originX = AddHalfTruncate(minX), originY = AddHalfTruncate(minY);
    if (width <= 0 || height <= 0) return 0;

    // The target has the camera's full pixel size, not the cut size, so the screen coordinates
    // worked out above also hold inside it.
    engine::RenderTexture* render = scope.TakeTarget(static_cast<int>(pixelWidth), static_cast<int>(pixelHeight));
    if (!render) throw std::runtime_error("ScreenSnapshot: no render target");
    camera->set_targetTexture(render);
    camera->Render();
    // Mask and layers matter only during the render, so they go back before the steps that can
    // still fail.
    scope.Restore();

    // ReadPixels copies from the active render target, so this must be set before the read.
    engine::RenderTexture::active = render;
    engine::Texture2D* texture = scope.KeepTexture(engine::Texture2D::Create(
        "ScreenSnapshot", width, height, alpha ? engine::TextureFormat::ARGB32 : engine::TextureFormat::RGB24, false));
    if (!texture) throw std::runtime_error("ScreenSnapshot: no texture");
    texture->ReadPixels({static_cast<float>(originX), static_cast<float>(originY), static_cast<float>(width),
                         static_cast<float>(height)},
                        0, 0);
    texture->Apply();
    // The pixels now live in the texture, so the target need not be held during encoding and
    // writing.
    scope.ReleaseTarget();

    std::string file;
    // Only the resolved name in `file` is written to; the script's own `path` is used below just
    // to choose the format.
    if (!host::PathCheck::ResolveScriptPath(path, engine::Application::persistentDataPath(), file)) {
        LuaRgsHelper::RgsError(false, "ScreenSnapshot: bad file path");
        return 0;
    }
    const std::vector<uint8_t> bytes =
        EndsWithJpg(path) ? texture->EncodeToJPG(kSnapshotJpegQuality) : texture->EncodeToPNG();
    if (bytes.empty()) throw std::runtime_error("ScreenSnapshot: the image did not encode");
    std::string error;
    if (!host::FileIo::WriteAtomic(file, bytes, error)) {
        LuaRgsHelper::RgsError(false, "ScreenSnapshot: " + error);
        return 0;
    }
    lua_pushinteger(L, width);
    lua_pushinteger(L, height);
    return 2;
}

}  // namespace quillon

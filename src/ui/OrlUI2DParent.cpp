/*
 * Keeps script frames by name and passes raised events to the frames bound to them. A frame made
 * by GetOrCreateFrame starts in the background; closing by name and the sweep both end it through
 * DestroyFrame, which unregisters it before its bindings and scene object go. The sweep destroys
 * at most one frame a step, chosen by the fade times LuaCSFrame sets. Screen adaptation stands
 * apart: it turns the screen size and the UI root's height into static measures that the board
 * reads.
 */
#include "ui/OrlUI2DParent.h"

#include <algorithm>
#include <cmath>

#include "app/FWDebugUtil.h"
#include "engine/Application.h"
#include "engine/ComponentFactory.h"
#include "engine/Transform.h"
#include "platform/iap.h"
#include "platform/qv_gameware.h"
#include "puzzle/board/BubblesFooter.h"
#include "toolkit/Root.h"
#include "ui/AnimatePudding.h"
#include "ui/AnimateScaleUpDown.h"
#include "ui/AnimateUpDown.h"
#include "ui/AssetRefList.h"
#include "ui/BezierPath.h"
#include "ui/ComplimentEffect.h"
#include "ui/DigitalRoll.h"
#include "ui/DragDropItem.h"
#include "ui/FlowTexture.h"
#include "ui/GlueScreen.h"
#include "ui/HttpTexture.h"
#include "ui/JellyButton.h"
#include "ui/LazyTexture.h"
#include "ui/LineBBParticle.h"
#include "ui/ListWalk.h"
#include "ui/OrlUITools.h"
#include "ui/PackedSpriteSheet.h"
#include "ui/ParticleKFAnimation.h"
#include "ui/PathWayManager.h"
#include "ui/PhotoFill.h"
#include "ui/PhotoTack.h"
#include "ui/PopupAnimation.h"
#include "ui/ScriptListener.h"
#include "ui/SortedBehavior.h"
#include "ui/SpriteAnim.h"
#include "ui/SpriteAnimNodesList.h"

namespace quillon {
namespace {

template <class Map>
Map MakeMap() {
    Map m;
    m.reserve(OrlUI2DParent::kMapCapacity);
    return m;
}

}  // namespace

// The map is built at the first call, so code running during static initialisation can use it as
// well.
OrlUI2DParent::FrameMap& OrlUI2DParent::childsCSFrame() {
    static FrameMap map = MakeMap<FrameMap>();
    return map;
}

OrlUI2DParent::EventMap& OrlUI2DParent::eventsCSFrame() {
    static EventMap map = MakeMap<EventMap>();
    return map;
}

// A further UI component class that templates are to name needs its own line here.
void OrlUI2DParent::RegisterClasses() {
    engine::ComponentFactory::Register<LuaCSFrame>();
    engine::ComponentFactory::Register<GlueScreen>();
    engine::ComponentFactory::Register<LazyTexture>();
    engine::ComponentFactory::Register<HttpTexture>();
    engine::ComponentFactory::Register<FlowTexture>();
    engine::ComponentFactory::Register<DragDropItem>();
    engine::ComponentFactory::Register<DragDropRoot>();
    engine::ComponentFactory::Register<DragDropContainer>();
    engine::ComponentFactory::Register<DragDropSurface>();
    engine::ComponentFactory::Register<SortedBehavior>();
    engine::ComponentFactory::Register<ScriptListener>();
    engine::ComponentFactory::Register<PopupAnimation>();
    engine::ComponentFactory::Register<JellyButton>();
    engine::ComponentFactory::Register<AnimatePudding>();
    engine::ComponentFactory::Register<AnimateScaleUpDown>();
    engine::ComponentFactory::Register<AnimateUpDown>();
    engine::ComponentFactory::Register<DigitalRoll>();
    engine::ComponentFactory::Register<PhotoFill>();
    engine::ComponentFactory::Register<PhotoTack>();
    engine::ComponentFactory::Register<AssetRefList>();
    engine::ComponentFactory::Register<PathWay>();
    engine::ComponentFactory::Register<BezierPath>();
    engine::ComponentFactory::Register<PathWayManager>();
    engine::ComponentFactory::Register<PackedSpriteSheet>();
    engine::ComponentFactory::Register<SpriteAnim>();
    engine::ComponentFactory::Register<SpriteAnimNodesList>();
    engine::ComponentFactory::Register<ComplimentEffect>();
    engine::ComponentFactory::Register<LineBBParticle>();
    engine::ComponentFactory::Register<ParticleKFAnimation>();
}

// ---- UI root and frame registry ---------------------------------------------------------

toolkit::Root* OrlUI2DParent::GetUIRoot() {
    const engine::GameObject* canvas = ParentCanvas.get();
    return canvas ? canvas->GetComponent<toolkit::Root>() : nullptr;
}

engine::GameObject* OrlUI2DParent::FrameSource::Copy() const {
    if (mTemplate) return mTemplate->Instantiate();
    // Each constructor sets at most one of the two pointers, so the order of these checks decides
    // nothing; a source made from nullptr gives null.
    return mOriginal ? engine::Object::Instantiate(mOriginal) : nullptr;
}

engine::GameObject* OrlUI2DParent::AddChild(engine::GameObject* parent, FrameSource prefab) {
    engine::GameObject* copy = prefab.Copy();
    // Without a parent the copy keeps the position, rotation, scale and layer it was made with.
    if (copy && parent) {
        engine::Transform* t = copy->transform();
        t->SetParent(parent->transform(), false);
        // The local values are reset after the parenting, so the copy lies at the parent's origin
        // wherever its source stood.
        t->set_localPosition({0, 0, 0});
        t->set_localRotation(engine::Quaternion::identity());
        t->set_localScale({1, 1, 1});
        copy->set_layer(parent->layer());
    }
    return copy;
}

LuaCSFrame* OrlUI2DParent::GetOrCreateFrame(std::string_view name, FrameSource prefab, engine::GameObject* root) {
    FrameMap& frames = childsCSFrame();
    if (auto it = frames.find(name); it != frames.end()) {
        if (LuaCSFrame* frame = it->second.get()) {
            frame->BeCreate = false;
            return frame;
        }
        // The entry's reference is weak and now empty; erasing it lets the code below build a new
        // frame under the same name.
        frames.erase(it);  // its object went by other means
    }
    if (!root) root = ParentCanvas.get();
    engine::GameObject* copy = AddChild(root, prefab);
    if (!copy) return nullptr;
    copy->set_name(name);
    LuaCSFrame* frame = copy->GetComponent<LuaCSFrame>();
    if (!frame) return nullptr;
    frame->BeCreate = true;
    // This also stamps the fade time with the current time, so a new frame gets the full 15
    // seconds before the sweep may take it, enough for the caller to bring it forward.
    frame->BringToBack();
    frames.insert_or_assign(std::string(name), engine::Ref<LuaCSFrame>(frame));
    // Activation follows registration, so code it sets off already finds the frame under its name.
    if (prefab.IsLive() && !copy->activeSelf()) copy->SetActive(true);
    return frame;
}

LuaCSFrame* OrlUI2DParent::GetLuaCSFrame(std::string_view name) {
    FrameMap& frames = childsCSFrame();
    const auto it = frames.find(name);
    if (it == frames.end()) return nullptr;
    LuaCSFrame* frame = it->second.get();
    // A dead entry is forgotten here too, but unlike GetOrCreateFrame nothing is built in its
    // place.
    if (!frame) {
        frames.erase(it);
        return nullptr;
    }
    frame->BeCreate = false;
    return frame;
}

void OrlUI2DParent::DestroyFrame(FrameMap::iterator entry) {
    // The pointer is read before the erase, which makes `entry` invalid. With the entry gone
    // first, a lookup by name during the teardown no longer finds the dying frame.
    LuaCSFrame* frame = entry->second.get();
    childsCSFrame().erase(entry);
    if (!frame) return;
    frame->DOFadeInDestroy();
    // The object lives on until the end of the frame; dropping its bindings now keeps events
    // raised until then from reaching it.
    ClearEventAndFrame(frame);
    DestroyGameObject(frame->gameObject());
}

void OrlUI2DParent::DestroyCSFrame(std::string_view frameName) {
    FrameMap& frames = childsCSFrame();
    if (auto it = frames.find(frameName); it != frames.end()) DestroyFrame(it);
}

void OrlUI2DParent::Clear() {
    childsCSFrame().clear();
    EventMap& events = eventsCSFrame();
    // This must come before `clear()`: a running CallOnEvent walks one of these lists by
    // reference, and only an end of 0 keeps it from reading the freed list after its current call
    // returns.
    for (auto& [name, entry] : events) ListWalk::Abandoned(&entry.list);
    events.clear();
}

void OrlUI2DParent::DestroyGameObject(engine::Object* obj) { OrlUITools::DestroyGameObject(obj); }

void OrlUI2DParent::gc() {
    // Counted before the early returns, so sweeps that find nothing to do count as well.
    ++sSweeps;
    FrameMap& frames = childsCSFrame();
    if (frames.empty()) return;
    IDs.clear();
    for (auto it = frames.begin(); it != frames.end();) {
        if (it->second) {
            // Stepping past the entry while storing it is fine, since erasing from an
            // unordered_map invalidates only iterators to the erased entry. Those collected
            // earlier stay usable when a dead one goes.
            IDs.push_back(it++);
        } else {
            it = frames.erase(it);
        }
    }
    if (IDs.empty()) return;
    // Dead references were erased above, so the comparison can dereference each entry.
    std::sort(IDs.begin(), IDs.end(), [](FrameMap::iterator a, FrameMap::iterator b) {
        return fnFrameSecsSorted.Compare(*a->second, *b->second) < 0;
    });
    const FrameMap::iterator oldest = IDs.front();
    // The list is only scratch space; emptied here, it holds no iterator that DestroyFrame is
    // about to invalidate.
    IDs.clear();
    const LuaCSFrame& frame = *oldest->second;
    const int64_t now = qv_gameware::GetCurTime();
    // The wait must be exceeded: a frame hidden at 100 stays at 115 and goes at 116. Other overdue
    // frames wait for later sweeps, one each. BringToFront's fade time sorts last, so if the first
    // frame is in front, none behind it is hidden.
    if (frame.BACKGROUND() && now - frame.GetFadeTime() > kBackgroundLife) DestroyFrame(oldest);
}

// ---- Event bus ----------------------------------------------------------------------------

void OrlUI2DParent::CallOnEvent(std::string_view eventName, std::span<const FWArg> args) {
    // Observers hear the event before any frame does, and also when no frame is bound to it.
    for (size_t i = 0; i < sObservers.size(); ++i) sObservers[i].second(eventName, args);
    EventMap& events = eventsCSFrame();
    const auto it = events.find(eventName);
    if (it == events.end()) return;
    // The reference outlives insertions: a script that binds a new event name during a call may
    // rehash the map, but its elements stay where they are.
    BetterListOnEvent& entry = it->second;
    // Removals during the walk move it (ListWalk); a Clear() inside a call ends it.
    for (ListWalk walk(&entry.list, entry.list.size()); walk.More(); walk.Next()) {
        LuaCSFrame* frame = entry.list[walk.index()].get();
        if (!frame) {
            // The removal marks the current entry gone, so `Next` keeps the index. With three
            // entries and the second dead, the end drops from 3 to 2, the index stays 1, and the
            // former third entry is visited next.
            entry.RemoveAt(walk.index());
            continue;
        }
        frame->CallOnEvent(eventName, args);
    }
}

void OrlUI2DParent::BindEventAndFrame(std::string_view eventName, LuaCSFrame* target) {
    EventMap& events = eventsCSFrame();
    auto it = events.find(eventName);
    // The name becomes a string only for its first binding; later ones find the entry by view.
    if (it == events.end()) it = events.try_emplace(std::string(eventName)).first;
    it->second.AddCheck(target);
}

void OrlUI2DParent::RemoveEventAndFrame(std::string_view eventName, const LuaCSFrame* target) {
    EventMap& events = eventsCSFrame();
    if (const auto it = events.find(eventName); it != events.end()) it->second.RemoveCheck(target);
}

void OrlUI2DParent::ClearEventAndFrame(const LuaCSFrame* target) {
    // Lists shrink in place and their map entries stay, even when empty, so a delivery in progress
    // keeps the list it is walking.
    for (auto& [name, entry] : eventsCSFrame()) entry.RemoveCheck(target);
}

// ---- Screen adaptation ----------------------------------------------------------------------

void OrlUI2DParent::AdaptUIPortrait(const toolkit::Root* root) {
    // The banner's size is asked for and logged only.
    iap* bridge = iap::instance();
    const int32_t adHeight = bridge ? bridge->do_cmd("getADHeight", "") : 0;
    const int32_t adWidth = bridge ? bridge->do_cmd("getADWidth", "") : 0;
    FWDebugUtil::Log("adaptive banner size: {0}, {1}", adHeight, adWidth);

    const float h = static_cast<float>(engine::Screen::height());
    const float w = static_cast<float>(engine::Screen::width());
    // At 1080 x 2400 the ratio is 2.22, the reference height is floor(1921.1) = 1921, and the
    // cut-off is 479. A 1080 x 1920 screen, at 1.7778, stays just under the reference and gets 0.
    PORTRAIT_CUTOFF = h / w > REFERENCE_RATIO ? static_cast<int32_t>(std::ceil(h - std::floor(w * REFERENCE_RATIO))) : 0;
    // Squarer screens take this branch: 1536 x 2048 has a ratio of 1.33 and gets 6 rows.
    if (h / w < REFERENCE_PAD) {
        BubblesFooter::rows = 6;
        BubblesFooter::zoomTree = 0.866f;
    } else {
        BubblesFooter::rows = 8;
        BubblesFooter::zoomTree = 1;
    }
    // Cut-off, rows and zoom are set by now even without a root; the measures below keep their
    // former values then.
    if (!root) return;
    const float a = static_cast<float>(root->activeHeight());
    // An active height of 1280 gives a sprite scale of 1, a half height of 640 and an inverse of
    // 1/640. The half height is the same factor that LuaCSFrame uses for depth.
    BubblesFooter::PixSpriteScale = 1280 / a;
    BubblesFooter::PixWideRatio = w / h;
    BubblesFooter::Pix2ScrHeight = a * 0.5f;
    BubblesFooter::Pix2InvScrHeight = 1 / BubblesFooter::Pix2ScrHeight;
}

void OrlUI2DParent::AdaptUILandscape(const toolkit::Root*) {
    const float h = static_cast<float>(engine::Screen::height());
    const float w = static_cast<float>(engine::Screen::width());
    // The portrait rule with the axes swapped: 2400 x 1080 also gives 479. The board's measures
    // are left alone.
    LANDSCAPE_CUTOFF = w / h > REFERENCE_RATIO ? static_cast<int32_t>(std::ceil(w - std::floor(h * REFERENCE_RATIO))) : 0;
}

int32_t OrlUI2DParent::GetPPI() {
    const double w = engine::Screen::width();
    const double h = engine::Screen::height();
    const double d = engine::Screen::dpi();
    // Written as a negation so that a NaN dpi is refused too. A screen with neither width nor
    // height would divide zero by zero below.
    if (!(d > 0) || (w <= 0 && h <= 0)) return 0;
    // Both axes use the same dpi, so the quotient comes back to it, rounded down: 326.5 gives 326.
    const double inches = std::sqrt((w / d) * (w / d) + (h / d) * (h / d));
    return static_cast<int32_t>(std::floor(std::sqrt(w * w + h * h) / inches));
}

// ---- Diagnostics ----------------------------------------------------------------------------

int OrlUI2DParent::AddObserver(Observer observer) {
    // Ids count up from 1 and a removed one isn't handed out again, so removing with an old id
    // leaves later observers alone.
    const int id = sNextObserver++;
    sObservers.emplace_back(id, std::move(observer));
    return id;
}

void OrlUI2DParent::RemoveObserver(int id) {
    std::erase_if(sObservers, [id](const auto& o) { return o.first == id; });
}

}  // namespace quillon

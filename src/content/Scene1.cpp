/*
 * Holds a duplicate-free list of root objects and ends them as a unit, sounds first.
 */
#include "content/Scene1.h"

#include <algorithm>
#include <exception>

#include "app/AudioSourceMgr.h"
#include "app/FWDebugUtil.h"

namespace quillon {

void Scene1::Add(engine::GameObject* go) {
    if (!go || std::find(mObjs.begin(), mObjs.end(), engine::Ref<engine::GameObject>(go)) != mObjs.end()) return;
    mObjs.emplace_back(go);
}

void Scene1::EndScene() {
    ReSet();
    std::vector<engine::Ref<engine::GameObject>> objs;
    // The list is emptied before the first Destroy, so an Add made during destruction cannot
    // disturb this loop.
    objs.swap(mObjs);
    for (const auto& obj : objs) {
        if (engine::GameObject* go = obj.get()) engine::Object::Destroy(go);
    }
}

void Scene1::ReSet() {
    try {
        AudioSourceMgr::Clear();
    } catch (...) {
        FWDebugUtil::Exception(std::current_exception());
    }
}

}  // namespace quillon

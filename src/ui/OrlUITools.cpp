#include "ui/OrlUITools.h"

#include "engine/Application.h"
#include "engine/GameObject.h"

namespace quillon {

void OrlUITools::DestroyGameObject(engine::Object* obj) {
    if (!obj || obj->destroyed()) return;
    if (!engine::Application::isPlaying()) {
        engine::Object::DestroyImmediate(obj);
        return;
    }
    engine::GameObject* go = dynamic_cast<engine::GameObject*>(obj);
    if (auto* t = dynamic_cast<engine::Transform*>(obj)) go = t->gameObject();
    if (go) {
        go->transform()->SetParent(nullptr);
        engine::Object::Destroy(go);
        return;
    }
    engine::Object::Destroy(obj);
}

}  // namespace quillon

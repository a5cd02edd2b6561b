// Finds a child by a path of child names separated by "/", searched from the given object
// downwards, and the widget component on it. Lookups that find nothing give none.
#pragma once

#include <string_view>

#include "engine/GameObject.h"
#include "toolkit/Label.h"
#include "toolkit/Sprite.h"
#include "ui/LazyTexture.h"

namespace quillon {

class OrlUIPrefs {
public:
    static engine::Transform* FindCall(const engine::Transform* Ts, std::string_view node);
    static engine::GameObject* GO_FindCall(const engine::Transform* Ts, std::string_view node);
    static engine::GameObject* GO_FindCall_X(const engine::GameObject* s, std::string_view n);
    static toolkit::Label* FindCallText(const engine::GameObject* s, std::string_view n);
    static toolkit::Sprite* FindCallSprite(const engine::GameObject* s, std::string_view n);
    static LazyTexture* FindCallLazySprite(const engine::GameObject* s, std::string_view n);
    // Shows or hides the widget's object, activating its children in compatibility mode.
    static void SetLabelObvious(toolkit::Label* s, bool b);
    static void SetSpriteObvious(toolkit::Sprite* s, bool b);

private:
    template <class T>
    static T* FindComponent(const engine::GameObject* s, std::string_view n) {
        engine::GameObject* go = GO_FindCall_X(s, n);
        return go ? go->GetComponent<T>() : nullptr;
    }
};

}  // namespace quillon

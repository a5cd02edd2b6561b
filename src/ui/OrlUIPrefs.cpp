/*
 * Finds widgets in steps, from object to transform to child to component, and passes null on at
 * each one. A caller can therefore check just the final result.
 */
#include "ui/OrlUIPrefs.h"

#include "ui/OrlUITools.h"

namespace quillon {

engine::Transform* OrlUIPrefs::FindCall(const engine::Transform* Ts, std::string_view node) {
    return Ts ? Ts->Find(node) : nullptr;
}

engine::GameObject* OrlUIPrefs::GO_FindCall(const engine::Transform* Ts, std::string_view node) {
    // A path that matches no child ends here as null instead of being dereferenced.
    engine::Transform* t = FindCall(Ts, node);
    return t ? t->gameObject() : nullptr;
}

engine::GameObject* OrlUIPrefs::GO_FindCall_X(const engine::GameObject* s, std::string_view n) {
    return s ? GO_FindCall(s->transform(), n) : nullptr;
}

toolkit::Label* OrlUIPrefs::FindCallText(const engine::GameObject* s, std::string_view n) {
    return FindComponent<toolkit::Label>(s, n);
}

toolkit::Sprite* OrlUIPrefs::FindCallSprite(const engine::GameObject* s, std::string_view n) {
    return FindComponent<toolkit::Sprite>(s, n);
}

LazyTexture* OrlUIPrefs::FindCallLazySprite(const engine::GameObject* s, std::string_view n) {
    return FindComponent<LazyTexture>(s, n);
}

void OrlUIPrefs::SetLabelObvious(toolkit::Label* s, bool b) {
    // A null label is skipped, so a result of FindCallText can be passed straight in.
    if (s) OrlUITools::SetActive(s->gameObject(), b, true);
}

void OrlUIPrefs::SetSpriteObvious(toolkit::Sprite* s, bool b) {
    // Acts on the whole object, so other components on it are switched along with the sprite.
    if (s) OrlUITools::SetActive(s->gameObject(), b, true);
}

}  // namespace quillon

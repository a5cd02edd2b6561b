// Small tools of the UI layer: activation and safe destruction of engine objects, and raw
// files under the device's persistent data folder. Given none, the tools do nothing or
// answer none.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Object.h"

namespace quillon {

class OrlUITools {
public:
    // `go` exists and is active in the hierarchy.
    static bool GetActive(const engine::GameObject* go);
    static void SetActive(engine::GameObject* go, bool state) { SetActive(go, state, true); }
    // Activates through Activate (in `compatibilityMode` as asked), deactivates through Deactivate.
    static void SetActive(engine::GameObject* go, bool state, bool compatibilityMode);
    static void SetActiveSelf(engine::GameObject* go, bool state);
    static void Activate(engine::Transform* t) { Activate(t, false); }
    // Activates `t`'s object. In compatibility mode, when none of its direct children is
    // active itself, every direct child is activated the same way, down the tree.
    static void Activate(engine::Transform* t, bool compatibilityMode);
    // Deactivates `t`'s object only; its children keep their own flags.
    static void Deactivate(engine::Transform* t);

    // The component T on `go`, else on its nearest ancestor that has one.
    template <class T>
    static T* FindInParents(const engine::GameObject* go) {
        for (const engine::Transform* t = go ? go->transform() : nullptr; t; t = t->parent()) {
            if (T* c = t->gameObject()->GetComponent<T>()) return c;
        }
        return nullptr;
    }

    // Destroys `obj`; nothing when it is null or gone. A scene object (or a transform,
    // meaning its object) leaves its parent first and goes at the end of the frame;
    // outside play mode it goes at once, where it is. Any other object goes at the end of
    // the frame during play, at once otherwise.
    static void DestroyGameObject(engine::Object* obj);

    static bool fileAccess() { return true; }
    // Writes `bytes` to `fileName` under the persistent data path (replacing the file as a
    // whole); with none, deletes the file when it is there. False, with an error log line,
    // for a name that would leave the folder (absolute, "..", a backslash, a NUL) or a
    // write that fails.
    static bool Save(std::string_view fileName, std::optional<std::span<const uint8_t>> bytes);
    // The whole file under the persistent data path; none when it is missing or the name
    // would leave the folder (error log line).
    static std::optional<std::vector<uint8_t>> Load(std::string_view fileName);
};

}  // namespace quillon

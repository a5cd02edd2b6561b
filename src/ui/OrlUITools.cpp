/*
 * Switches engine objects on and off, destroys them in the way the play state calls for, and
 * stores raw bytes as files. The activation calls take null and do nothing. Both file calls first
 * turn the name into a path through DataFile, which logs a refused name itself, so they just
 * return on failure. The class keeps no state between calls.
 */
#include "ui/OrlUITools.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/FileUtil.h"
#include "host/FileIo.h"
#include "host/PathCheck.h"

namespace quillon {
namespace {

// The file `fileName` under the persistent data path; false (error log) for an unsafe name.
bool DataFile(std::string_view fileName, const char* op, std::string& path) {
    if (host::PathCheck::Join(engine::Application::persistentDataPath(), fileName, path)) return true;
    engine::Debug::LogError(std::string("OrlUITools.") + op + ": refused the file name \"" + std::string(fileName) +
                            "\"");
    return false;
}

}  // namespace

bool OrlUITools::GetActive(const engine::GameObject* go) { return go && !go->destroyed() && go->activeInHierarchy(); }

void OrlUITools::SetActive(engine::GameObject* go, bool state, bool compatibilityMode) {
    if (!go) return;
    if (state) {
        Activate(go->transform(), compatibilityMode);
    } else {
        Deactivate(go->transform());
    }
}

void OrlUITools::SetActiveSelf(engine::GameObject* go, bool state) {
    if (go) go->SetActive(state);
}

void OrlUITools::Activate(engine::Transform* t, bool compatibilityMode) {
    if (!t) return;
    t->gameObject()->SetActive(true);
    if (!compatibilityMode) return;
    // All children are checked before one is switched on, since the first activated child would
    // otherwise end the descent. With children off, off, on, nothing below `t` changes; with all
    // three off, each is activated in turn.
    for (const engine::Transform* child : t->children()) {
        if (child->gameObject()->activeSelf()) return;
    }
    // By index: an activated child's callbacks may change the list.
    for (int i = 0; i < t->childCount(); ++i) Activate(t->GetChild(i), true);
}

void OrlUITools::Deactivate(engine::Transform* t) {
    if (t) t->gameObject()->SetActive(false);
}

void OrlUITools::DestroyGameObject(engine::Object* obj) {
    if (!obj || obj->destroyed()) return;
    if (!engine::Application::isPlaying()) {
        engine::Object::DestroyImmediate(obj);
        return;
    }
    engine::GameObject* go = dynamic_cast<engine::GameObject*>(obj);
    if (auto* t = dynamic_cast<engine::Transform*>(obj)) go = t->gameObject();
    if (go) {
        // Destroy waits for the end of the frame, so detaching now keeps the parent's child list
        // and count free of the doomed object for the rest of it.
        go->transform()->SetParent(nullptr);
        engine::Object::Destroy(go);
        return;
    }
    engine::Object::Destroy(obj);
}

bool OrlUITools::Save(std::string_view fileName, std::optional<std::span<const uint8_t>> bytes) {
    std::string path;
    if (!DataFile(fileName, "Save", path)) return false;
    // No value means delete, while an empty span is still a value and writes an empty file.
    if (!bytes) {
        std::error_code ec;
        // std::filesystem::remove would also delete an empty directory, so a directory is turned
        // away first; `ec` is then clear and the log line carries no reason.
        if (!std::filesystem::is_directory(path, ec)) {
            std::filesystem::remove(path, ec);  // a missing file is no error
            if (!ec) return true;
        }
        engine::Debug::LogError("OrlUITools.Save: cannot delete " + path + (ec ? ": " + ec.message() : ""));
        return false;
    }
    std::string error;
    if (!host::FileIo::WriteAtomic(path, *bytes, error)) {
        engine::Debug::LogError("OrlUITools.Save: " + error);
        return false;
    }
    return true;
}

std::optional<std::vector<uint8_t>> OrlUITools::Load(std::string_view fileName) {
    std::string path;
    if (!DataFile(fileName, "Load", path)) return std::nullopt;
    const std::optional<std::string> text = engine::FileUtil::ReadAll(path);
    if (!text) return std::nullopt;
    return std::vector<uint8_t>(text->begin(), text->end());
}

}  // namespace quillon

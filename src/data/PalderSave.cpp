/*
 * Carries the level text between memory and its two scrambled copies. Loading walks the copies in
 * order until one decodes to an object; a missing copy is passed over, an unreadable one holds
 * saves off, a damaged one goes to KeepAside. Saving serialises once for both.
 */
#include "data/PalderSave.h"

#include <exception>
#include <optional>
#include <stdexcept>

#include "app/FWDebugUtil.h"
#include "data/LocalSave.h"

namespace quillon {

void PalderSave::ToJson(OrderedJson& out) const { out["LevelSave"] = mVelkinSave; }

void PalderSave::DeserializeOverwrite(const OrderedJson& data) {
    if (!data.is_object()) JsonHelper::TypeError(data, "object");
    auto it = data.find("LevelSave");
    if (it == data.end() || it->is_null()) return;
    if (!it->is_string()) JsonHelper::TypeError(*it, "string");
    mVelkinSave = it->get_ref<const std::string&>();
}

void PalderSave::Load() {
    SetReadFailed({});
    for (const std::string* uri : {&mConfigUri, &mConfigTmpUri}) {
        std::string text, error;
        const FileRead read = ReadFile(*uri, text, error);
        if (read == FileRead::Missing) continue;
        if (read == FileRead::Failed) {
            SetReadFailed(*uri);
            FWDebugUtil::LogError("PalderSave error : {0}", error + "; nothing replaces the save in this run");
            // Skips KeepAside, since a file that could not be read may still be intact.
            continue;
        }
        try {
            // Sends a damaged file through the same catch and KeepAside as text that fails to
            // decode.
            if (read == FileRead::Damaged) throw std::runtime_error(error);
            // A copy that gives no object, or one whose text does not fit, is damaged.
            const std::optional<OrderedJson> data = LocalSave::DecodeJson(std::move(text));
            if (data && data->is_object()) {
                DeserializeOverwrite(*data);
                // An object without "LevelSave" also ends the load, with the text unchanged and no
                // further copy tried.
                return;
            }
        } catch (const std::exception& e) {
            FWDebugUtil::LogError("PalderSave error : {0}", e.what());
        }
        KeepAside(*uri);
    }
}

void PalderSave::Save() {
    try {
        LocalSave::SaveEncrypt2Text(*this, SerializeToStore());
    } catch (const std::exception& e) {
        FWDebugUtil::LogError("PalderSave error : {0}", e.what());
    }
}

}  // namespace quillon

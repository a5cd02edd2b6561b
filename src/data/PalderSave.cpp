#include "data/PalderSave.h"

#include <exception>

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
    // A copy that gives no object, or one whose text does not fit, counts as damaged:
    // the main file is the fallback.
    for (const std::string* uri : {&mConfigTmpUri, &mConfigUri}) {
        try {
            std::optional<OrderedJson> data = LocalSave::ReadJson(*uri);
            if (!data || !data->is_object()) continue;
            DeserializeOverwrite(*data);
            return;
        } catch (const std::exception& e) {
            FWDebugUtil::LogError("PalderSave error : {0}", e.what());
        }
    }
}

void PalderSave::Save() {
    try {
        LocalSave::SaveEncrypt2Text(*this, Serialize());
    } catch (const std::exception& e) {
        FWDebugUtil::LogError("PalderSave error : {0}", e.what());
    }
}

}  // namespace quillon

// Holds the assets named in its list for as long as the component exists, so that an
// unload of unused assets leaves them loaded.
#pragma once

#include <vector>

#include "engine/Behaviour.h"
#include "engine/ObjectHandle.h"

namespace quillon {

class AssetRefList : public engine::Behaviour {
    ENGINE_TYPE(AssetRefList, engine::Behaviour, "")
public:
    AssetRefList() = default;
    static void DescribeFields(engine::FieldList& fields) {
        Behaviour::DescribeFields(fields);
        fields.Field("assets", &AssetRefList::assets);
    }

    std::vector<engine::Ref<engine::Object>> assets;

    void Awake() override;
    void OnDestroy() override;

private:
    std::vector<engine::ObjectHandle> mHeld;
};

}  // namespace quillon

// The flow area of a screen: the rectangle between two corner markers, measured in the
// frame of the component's own object once the screen is measured, and the random points
// on its two horizontal edges that the scripts ask for through the library
// "BlockFlowing". The top edge is the one with the negative y. Until the first
// measurement the area is 2 × 2. Without a flow area, or without its markers, the
// library answers nil and logs it once.
#pragma once

#include <cstdint>
#include <lua.hpp>
#include <string_view>

#include "engine/Behaviour.h"
#include "engine/Math.h"

namespace quillon {

class StretchedSticker;

class BlockFlowHandler : public engine::Behaviour {
    ENGINE_TYPE(BlockFlowHandler, engine::Behaviour, "")
public:
    static constexpr std::string_view libName = "BlockFlowing";

    BlockFlowHandler() = default;
    // Templates: "topPosition", "bottomPosition", "Container".
    static void DescribeFields(engine::FieldList& fields);
    // Opens the script library "BlockFlowing" with GetTopPosition and GetBottomPosition.
    static void Register(lua_State* state);

    void DoSticker();
    engine::Vector2 GetTopPosition() const;
    engine::Vector2 GetBottomPosition() const;
    // Both markers are there.
    bool HasMarkers() const { return topPosition && bottomPosition; }

    engine::Ref<engine::GameObject> topPosition;
    engine::Ref<engine::GameObject> bottomPosition;
    engine::Ref<engine::GameObject> Container;
    engine::Ref<StretchedSticker> mSticker;
    engine::Ref<engine::Transform> mTrans;
    int32_t mRawWidth = 2;
    int32_t mRawHeight = 2;
    static inline BlockFlowHandler* main = nullptr;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    float RandomX() const;
};

}  // namespace quillon

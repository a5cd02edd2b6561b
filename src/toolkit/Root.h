// The top of a UI: it scales its object so that its active height (the UI's virtual
// height in units) spans 2 world units, so half the active height is one world unit. The
// active height is the manual height, or the screen height kept between the minimum and
// the maximum when the root follows the screen. The toolkit's screen-resize notification
// runs after every root has taken the new size.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/Behaviour.h"

namespace toolkit {

enum class Scaling : int32_t { Manual = 0, FollowScreen = 1 };
const engine::Type& ScalingType();

class Root : public engine::Behaviour {
    ENGINE_TYPE(Root, engine::Behaviour, "Toolkit")
public:
    Root() = default;
    static void DescribeFields(engine::FieldList& fields);

    Scaling scaling = Scaling::Manual;
    int manualHeight = 1280;
    int minimumHeight = 320;
    int maximumHeight = 1536;

    int activeHeight() const;
    // UI units per screen pixel: the active height over the screen height.
    float pixelSizeAdjustment() const;
    // Sets the object's scale to 2 / active height now.
    void UpdateScale();

    // The nearest enabled root on `t` or above it; null when none.
    static Root* Find(const engine::Transform* t);
    static const std::vector<Root*>& list();

    // The toolkit's screen-resize notification; listeners stay until removed. Ids are never 0.
    static int AddScreenResizeListener(std::function<void()> listener);
    static void RemoveScreenResizeListener(int id);

    void OnEnable() override;
    void OnDisable() override;
    void Update() override { UpdateScale(); }
};

}  // namespace toolkit

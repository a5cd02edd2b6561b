// Plays the states of its controller on a scene object.
#pragma once

#include "engine/Behaviour.h"
#include "engine/RuntimeAnimatorController.h"
#include "engine/SerializedField.h"

namespace engine {

class Animator final : public Behaviour {
    ENGINE_TYPE(Animator, Behaviour, "Engine")
public:
    Animator() = default;
    static void DescribeFields(FieldList& fields) {
        Behaviour::DescribeFields(fields);
        fields.Field("runtimeAnimatorController", &Animator::mController);
    }

    RuntimeAnimatorController* runtimeAnimatorController() const { return mController.get(); }
    void set_runtimeAnimatorController(RuntimeAnimatorController* controller) { mController = controller; }

private:
    Ref<RuntimeAnimatorController> mController;
};

}  // namespace engine

// Answers the device's low-memory notice: logs it and lets the engine release
// every asset that nothing references any more.
#pragma once

#include <string>

#include "engine/Behaviour.h"

namespace quillon {

class LowMemoryManager : public engine::Behaviour {
    ENGINE_TYPE(LowMemoryManager, engine::Behaviour, "")
public:
    // The one watcher, set when the component is made; reads null once its object is gone.
    static inline engine::Ref<LowMemoryManager> instance;
    // Adds the watcher to `go` unless one exists already.
    static void Load(engine::GameObject* go);
    void ReceivedMemoryWarning(const std::string& message);

protected:
    void OnAttached() override;
    void Awake() override;
    void OnDestroy() override;

private:
    int mListener = 0;
};

}  // namespace quillon

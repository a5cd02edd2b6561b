#include "engine/Resources.h"

namespace engine {

std::shared_ptr<AsyncOperation> Resources::UnloadUnusedAssets() {
    ++sUnloads;
    auto op = std::make_shared<AsyncOperation>();
    AsyncOperation::Track(op);
    return op;
}

}  // namespace engine

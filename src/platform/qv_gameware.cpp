#include "platform/qv_gameware.h"

#include "engine/Application.h"

namespace quillon {

std::string qv_gameware::dataPath = engine::Application::dataPath();

}  // namespace quillon

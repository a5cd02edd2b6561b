#include "platform/qv_gameware.h"

#include <chrono>

#include "engine/Application.h"

namespace quillon {

std::string qv_gameware::dataPath = engine::Application::dataPath();

int32_t qv_gameware::GetCurTime() {
    const int64_t device = sDeviceClock ? *sDeviceClock
                                        : std::chrono::duration_cast<std::chrono::seconds>(
                                              std::chrono::system_clock::now().time_since_epoch())
                                              .count();
    return static_cast<int32_t>(device + nSvrTimeDiff);
}

}  // namespace quillon

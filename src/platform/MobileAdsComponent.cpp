#include "platform/MobileAdsComponent.h"

namespace quillon {

bool MobileAdsComponent::HandleAdEvent(AdChannel channel, std::string_view event,
                                       std::span<const std::string_view> details) {
    return false;
}

}  // namespace quillon

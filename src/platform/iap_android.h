// The bridge on the device: its commands and set-up go to the host activity's methods
// "init_host" and "cmd_host", on the one current activity (the host stand-in, which
// needs no handle to it).
#pragma once

#include "platform/iap.h"

namespace quillon {

class iap_android final : public iap {
    ENGINE_TYPE(iap_android, iap, "")
public:
    // Names the receiver of the host's answers.
    int32_t do_init(std::string_view obj, std::string_view method) override;
    int32_t do_setcallback(std::string_view obj, std::string_view method) override { return 0; }
    int32_t do_cmd(std::string_view cmd, std::string_view param) override;
};

}  // namespace quillon

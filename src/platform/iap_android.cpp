/*
 * Both overrides copy their views into owned strings and hand them to a named host method in
 * parameter order; do_init answers 0 whatever the host did, do_cmd passes on the host's integer.
 */
#include "platform/iap_android.h"

#include "host/HostActivity.h"
#include "host/HostMethods.h"

namespace quillon {

int32_t iap_android::do_init(std::string_view obj, std::string_view method) {
    host::HostActivity::Call(std::string(host::methods::kInitHost), {std::string(obj), std::string(method)});
    return 0;
}

int32_t iap_android::do_cmd(std::string_view cmd, std::string_view param) {
    return host::HostActivity::CallInt(std::string(host::methods::kCmdHost), {std::string(cmd), std::string(param)});
}

}  // namespace quillon

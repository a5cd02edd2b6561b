#include "host/AnalyticsSdk.h"

namespace host {

void AnalyticsSdk::CheckAndFixDependenciesAsync(std::function<void(bool)> done) {
    sChecked = true;
    if (done) done(true);
}

}  // namespace host

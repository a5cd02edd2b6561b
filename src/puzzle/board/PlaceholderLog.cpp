/*
 * Keeps recent calls in a ring indexed by the running total, which also tells the readers how many
 * slots are filled and which is newest.
 */
#include "puzzle/board/PlaceholderLog.h"

#include <algorithm>

namespace quillon {

std::array<PlaceholderLog::Call, PlaceholderLog::kCapacity> PlaceholderLog::sCalls{};
size_t PlaceholderLog::sTotal = 0;

void PlaceholderLog::Add(const engine::Object* obj, std::string_view name, int32_t arg) {
    // A null object is filed under id 0. The name is stored as a view, so its text must outlive
    // the entry.
    sCalls[sTotal % kCapacity] = {obj ? obj->GetInstanceID() : 0, name, arg};
    ++sTotal;
}

int PlaceholderLog::Count(const engine::Object* obj, std::string_view name) {
    const int32_t id = obj ? obj->GetInstanceID() : 0;
    // Unfilled slots are left out, since their blank entries carry id 0 as well.
    const size_t kept = std::min(sTotal, kCapacity);
    int n = 0;
    for (size_t i = 0; i < kept; ++i) {
        if (sCalls[i].instanceId == id && sCalls[i].name == name) ++n;
    }
    return n;
}

int32_t PlaceholderLog::LastArg(const engine::Object* obj, std::string_view name, int32_t fallback) {
    const int32_t id = obj ? obj->GetInstanceID() : 0;
    const size_t kept = std::min(sTotal, kCapacity);
    for (size_t k = 0; k < kept; ++k) {
        // Walks back from the newest: after 258 calls the first slot read is 257 % 256 = 1.
        const Call& call = sCalls[(sTotal - 1 - k) % kCapacity];
        if (call.instanceId == id && call.name == name) return call.arg;
    }
    return fallback;
}

void PlaceholderLog::Clear() {
    sCalls.fill({});
    sTotal = 0;
}

}  // namespace quillon

// The HTTP request queue: one request at a time, served by a routine on the root
// object. For now it holds no requests; the queue joins with the HTTP client.
#pragma once

namespace quillon {

class HTTPWrapMgr {
public:
    static HTTPWrapMgr* Get();
    // Get(), then starts the routine "HTTPRoutine" on the root object.
    static void Create();
    // Empties the queue; the singleton and its routine stay.
    static void Destroy();

private:
    static inline HTTPWrapMgr* instance = nullptr;
    bool mDaemonStarted = false;
};

}  // namespace quillon

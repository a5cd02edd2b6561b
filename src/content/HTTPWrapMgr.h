// The HTTP request queue: scripts' requests run strictly one after another. A routine on
// the root object sends the oldest request, calls its begin callback, waits frame by
// frame until the client is done with it (moving the client on once a frame), calls the
// finish callback and disposes the client's request. A request that ends in the client's
// error state is sent again, at most three times; a POST only when the failed attempt
// never reached a server, so that a request that may have had its effect is not
// repeated. Main thread only.
#pragma once

#include <any>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Routine.h"
#include "host/HTTPRequest.h"

namespace quillon {

// A callback with the client's request (valid during the call only) and the caller's value.
using OnHTTPFunc = std::function<void(host::HTTPRequest* http, const std::any& refData)>;

// One queued request.
class HTTPBundle {
public:
    static constexpr double kConnectTimeout = 4;
    static constexpr double kTimeout = 8;
    static constexpr int32_t kMaxResend = 3;
    // The time-outs requests are made with (seconds); tests shorten them.
    static inline double connectTimeout = kConnectTimeout;
    static inline double timeout = kTimeout;

    std::string fileUri;
    std::optional<std::vector<uint8_t>> post;  // none: GET
    std::unique_ptr<host::HTTPRequest> http;
    OnHTTPFunc funcBegin;
    OnHTTPFunc funcFinish;
    int32_t handle = 0;
    std::any refData;

    // Makes and sends the client's request once; later calls return the same request.
    host::HTTPRequest* CreateHTTP();
    void Preprocess();
    // The finish callback, then the client's request is disposed.
    void Postprocess();
    bool isCreate() const { return http != nullptr; }
    // Disposes and frees the client's request, and lets go of the caller's value, which
    // may know the request.
    void Dispose();
    void OnPut();

    // The client's completion: the re-send rule.
    static void OnHTTPRequestFinished(host::HTTPRequest& req, host::HTTPResponse* resp);
};

// Recycled records: at most `max`, each cleared on return.
class HTTPBundlePool {
public:
    int32_t max = 5;

    std::shared_ptr<HTTPBundle> Get();
    void Put(std::shared_ptr<HTTPBundle> bundle);
    void Clear() { pool.clear(); }
    size_t Count() const { return pool.size(); }

private:
    std::deque<std::shared_ptr<HTTPBundle>> pool;
};

class HTTPWrapMgr {
public:
    bool mIsStop = false;
    // Oldest first; the front entry is the request in flight, if any. The routine keeps
    // its own hold on that entry, so it outlives a stop or a destroy.
    std::list<std::shared_ptr<HTTPBundle>> mRequestHTTP;
    HTTPBundlePool mBundlePool;
    int32_t m_handle = 0;

    static HTTPWrapMgr* Get();
    // Get(), then starts the routine "HTTPRoutine" on the root object.
    static void Create();
    static int32_t CreateHTTPRequest(std::string url, std::optional<std::vector<uint8_t>> post, std::any weak,
                                     OnHTTPFunc funcBegin, OnHTTPFunc funcFinish);
    static void StopHTTPRequest(int32_t handle);
    // Disposes every queued request without a callback; the singleton and its routine stay.
    static void Destroy();
    // Forgets the singleton (tests); a running routine ends at its next step.
    static void Reset();

    int32_t OnCreateHTTPRequest(std::string u, std::optional<std::vector<uint8_t>> post, std::any data,
                                OnHTTPFunc funcBegin, OnHTTPFunc funcFinish);
    void OnStopHTTPRequest(int32_t handle);

private:
    static engine::Routine HTTPRoutine();
    void StartDaemon();

    static inline std::unique_ptr<HTTPWrapMgr> instance;
};

}  // namespace quillon

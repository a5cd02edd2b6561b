/*
 * Runs queued HTTP requests one after another from a single coroutine. A call to CreateHTTPRequest
 * fills a recycled bundle and appends it to mRequestHTTP; HTTPRoutine sends the front one, waits
 * frame by frame, takes it off the queue, reports to its finish callback and returns the bundle to
 * the pool. Nothing is sent until Create has started that routine. The routine may outlive the
 * manager, so it fetches the instance again after each wait.
 */
#include "content/HTTPWrapMgr.h"

#include <exception>

#include "app/FWDebugUtil.h"
#include "app/GameApp.h"

namespace quillon {
namespace {

// A callback that throws must not end the queue's routine for good.
void Call(const OnHTTPFunc& fn, host::HTTPRequest* http, const std::any& refData) {
    try {
        fn(http, refData);
    } catch (...) {
        FWDebugUtil::Exception(std::current_exception());
    }
}

}  // namespace

host::HTTPRequest* HTTPBundle::CreateHTTP() {
    // A bundle sends once: while it holds a request, further calls return that one.
    if (http) return http.get();
    const host::HTTPMethods method = post ? host::HTTPMethods::Post : host::HTTPMethods::Get;
    http = std::make_unique<host::HTTPRequest>(fileUri, method, &HTTPBundle::OnHTTPRequestFinished);
    if (post) http->SetRawData(*post);
    http->SetConnectTimeout(connectTimeout);
    http->SetTimeout(timeout);
    http->Send();
    return http.get();
}

// The request has already been sent when this callback runs, since CreateHTTP comes first.
void HTTPBundle::Preprocess() {
    if (funcBegin && http) Call(funcBegin, http.get(), refData);
}

void HTTPBundle::Postprocess() {
    // A bundle disposed by Destroy has no request left, so its finish callback is not called.
    if (!http) return;
    if (funcFinish) Call(funcFinish, http.get(), refData);
    Dispose();
}

void HTTPBundle::Dispose() {
    if (http) {
        http->Dispose();
        http.reset();
    }
    refData.reset();
}

// A parked bundle must not keep the caller's data or callbacks alive, nor pass an old body on to
// the next request. The handle is replaced on reuse.
void HTTPBundle::OnPut() {
    fileUri.clear();
    post.reset();
    http.reset();
    funcBegin = nullptr;
    funcFinish = nullptr;
    refData.reset();
}

void HTTPBundle::OnHTTPRequestFinished(host::HTTPRequest& req, host::HTTPResponse* resp) {
    if (req.State() != host::HTTPRequestStates::Error) return;
    // A POST that may have reached the server reports its error rather than repeat its effect.
    if (req.MethodType() == host::HTTPMethods::Post && req.RequestSent()) return;
    int32_t count = 1;
    // The tag counts the resends. The first failure finds none and sends again as number 1, a tag
    // of 1 leads to number 2, and so on until kMaxResend is reached.
    if (const int32_t* tag = std::any_cast<int32_t>(&req.Tag)) {
        if (*tag >= kMaxResend) return;
        count = *tag + 1;
    }
    // The count is stored before sending, so a failure of this attempt already finds it.
    req.Tag = count;
    req.Send();
    FWDebugUtil::LogNote("HTTPRequest.Send retry {0}", count);
}

std::shared_ptr<HTTPBundle> HTTPBundlePool::Get() {
    if (pool.empty()) return std::make_shared<HTTPBundle>();
    std::shared_ptr<HTTPBundle> bundle = std::move(pool.front());
    pool.pop_front();
    return bundle;
}

void HTTPBundlePool::Put(std::shared_ptr<HTTPBundle> bundle) {
    if (!bundle) return;
    // A full pool just lets go of the bundle, which is freed with its last owner.
    if (static_cast<int32_t>(pool.size()) >= max) return;
    bundle->OnPut();
    pool.push_back(std::move(bundle));
}

HTTPWrapMgr* HTTPWrapMgr::Get() {
    if (!instance) instance = std::make_unique<HTTPWrapMgr>();
    return instance.get();
}

void HTTPWrapMgr::Create() { Get()->StartDaemon(); }

void HTTPWrapMgr::StartDaemon() {
    // Without a GameApp no routine starts, and requests stay queued.
    if (GameApp* root = GameApp::mInstance.get()) root->StartCoroutine(HTTPRoutine());
}

int32_t HTTPWrapMgr::CreateHTTPRequest(std::string url, std::optional<std::vector<uint8_t>> post, std::any weak,
                                       OnHTTPFunc funcBegin, OnHTTPFunc funcFinish) {
    return Get()->OnCreateHTTPRequest(std::move(url), std::move(post), std::move(weak), std::move(funcBegin),
                                      std::move(funcFinish));
}

void HTTPWrapMgr::StopHTTPRequest(int32_t handle) { Get()->OnStopHTTPRequest(handle); }

int32_t HTTPWrapMgr::OnCreateHTTPRequest(std::string u, std::optional<std::vector<uint8_t>> post, std::any data,
                                         OnHTTPFunc funcBegin, OnHTTPFunc funcFinish) {
    std::shared_ptr<HTTPBundle> bundle = mBundlePool.Get();
    bundle->fileUri = std::move(u);
    bundle->post = std::move(post);
    bundle->funcBegin = std::move(funcBegin);
    bundle->funcFinish = std::move(funcFinish);
    bundle->refData = std::move(data);
    bundle->handle = m_handle++;
    mRequestHTTP.push_back(bundle);
    return bundle->handle;
}

// An entry still waiting disappears without either callback. One already in flight only leaves the
// queue: its request runs on, and its finish callback is still called.
void HTTPWrapMgr::OnStopHTTPRequest(int32_t handle) {
    for (auto it = mRequestHTTP.end(); it != mRequestHTTP.begin();) {
        --it;
        if ((*it)->handle == handle) {
            mRequestHTTP.erase(it);
            return;
        }
    }
}

void HTTPWrapMgr::Destroy() {
    FWDebugUtil::LogNote("[HTTPWrapMgr] destroy...");
    HTTPWrapMgr* mgr = Get();
    mgr->mBundlePool.Clear();
    // Disposing also reaches the request in flight, which ends the routine's wait. The manager and
    // the routine live on, so requests made later are still served.
    for (auto it = mgr->mRequestHTTP.rbegin(); it != mgr->mRequestHTTP.rend(); ++it) (*it)->Dispose();
    mgr->mRequestHTTP.clear();
}

void HTTPWrapMgr::Reset() { instance.reset(); }

engine::Routine HTTPWrapMgr::HTTPRoutine() {
    for (;;) {
        HTTPWrapMgr* mgr = instance.get();
        if (!mgr) co_return;
        if (mgr->mRequestHTTP.empty()) {
            co_yield nullptr;
            continue;
        }
        // Our own hold: a stop or a destroy meanwhile only takes the entry off the queue.
        const std::shared_ptr<HTTPBundle> bundle = mgr->mRequestHTTP.front();
        bundle->CreateHTTP();
        bundle->Preprocess();
        // Watches the record's request, not a copy of it: once a destroy disposed the
        // request, the record no longer holds it and the wait ends without touching it.
        while (bundle->http && bundle->http->InProgress()) {
            co_yield nullptr;
            host::HTTPRequest::Update();
        }
        // The manager may have been reset during the wait; if there is none now, the routine ends
        // without calling the finish callback.
        mgr = instance.get();
        if (!mgr) co_return;
        // The entry is searched for, not popped, because a stop may have removed it and put
        // another at the front.
        for (auto it = mgr->mRequestHTTP.begin(); it != mgr->mRequestHTTP.end(); ++it) {
            if (*it == bundle) {
                mgr->mRequestHTTP.erase(it);
                break;
            }
        }
        // The callback runs after the entry has left the queue and before Put, whose OnPut would
        // erase it.
        bundle->Postprocess();
        mgr->mBundlePool.Put(bundle);
        co_yield nullptr;
    }
}

}  // namespace quillon

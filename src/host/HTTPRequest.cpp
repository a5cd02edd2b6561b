/*
 * Runs HTTP transfers without blocking, through one libcurl multi handle that all requests share.
 * Send sets up the request's own easy handle and adds it to the multi handle, Update drives the
 * transfers, and OnData gathers the body as it arrives. Update takes an ended transfer out of the
 * multi handle before Complete settles its state and runs the callback. The shared count inFlight
 * follows each add and removal, so Update and Wait return at once when nothing runs.
 */
#include "host/HTTPRequest.h"

#include <curl/curl.h>

namespace host {
namespace {

// The one transfer engine of the process; main thread only.
struct Client {
    CURLM* multi = nullptr;
    int inFlight = 0;

    Client() {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        multi = curl_multi_init();
    }
    // Requests that outlive the client (statics torn down after it) find it gone.
    ~Client() {
        if (multi) curl_multi_cleanup(multi);
        multi = nullptr;
        inFlight = 0;
        curl_global_cleanup();
    }
};

// Built on first use. Send calls this before curl_easy_init, so the global initialisation comes
// ahead of the first handle.
Client& TheClient() {
    static Client client;
    return client;
}

// Rounds to the nearest millisecond: 1.5 gives 1500, 0.0004 gives 0. To libcurl a 0 means its
// default connect time-out, or no limit on the total time.
long Millis(double seconds) { return seconds > 0 ? static_cast<long>(seconds * 1000.0 + 0.5) : 0; }

}  // namespace

HTTPRequest::HTTPRequest(std::string uri, HTTPMethods method, OnRequestFinished callback)
    : mUri(std::move(uri)), mMethod(method), mCallback(std::move(callback)), mErrorBuffer(CURL_ERROR_SIZE, '\0') {}

HTTPRequest::~HTTPRequest() {
    // The easy handle has to leave the multi handle before it is cleaned up, and the header list
    // must outlive the handle that points to it.
    Dispose();
    if (mEasy) curl_easy_cleanup(static_cast<CURL*>(mEasy));
    if (mHeaders) curl_slist_free_all(static_cast<curl_slist*>(mHeaders));
}

void HTTPRequest::Send() {
    if (mDisposed || InProgress()) return;
    Client& client = TheClient();
    if (!client.multi) {
        mState = HTTPRequestStates::Error;
        mError = "no HTTP client";
        return;
    }
    if (!mEasy) mEasy = curl_easy_init();
    CURL* easy = static_cast<CURL*>(mEasy);
    mResponse = HTTPResponse{};
    mError.clear();
    mRequestSent = false;
    if (!easy) {
        mState = HTTPRequestStates::Error;
        mError = "no HTTP handle";
        return;
    }
    // Emptied so that Complete can't append the text of an earlier attempt; libcurl writes into
    // this buffer during the transfer.
    mErrorBuffer.assign(CURL_ERROR_SIZE, '\0');
    curl_easy_setopt(easy, CURLOPT_URL, mUri.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    // Straight to the server: no proxy from the environment.
    curl_easy_setopt(easy, CURLOPT_PROXY, "");
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, Millis(mConnectTimeout));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, Millis(mTimeout));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HTTPRequest::OnData);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    // Update gets only the easy handle back from libcurl and finds the request through this
    // pointer.
    curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, mErrorBuffer.data());
    if (mMethod == HTTPMethods::Post) {
        // The whole body goes with the request; no wait for a "100 Continue".
        if (!mHeaders) mHeaders = curl_slist_append(nullptr, "Expect:");
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, static_cast<curl_slist*>(mHeaders));
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(mRawData.size()));
        // libcurl doesn't copy the body but reads it from mRawData while sending, so those bytes
        // must stay in place until the transfer ends. An empty body passes "" because a null
        // pointer would make libcurl ask a read callback for data.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, mRawData.empty() ? "" : reinterpret_cast<const char*>(mRawData.data()));
    } else {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }
    if (curl_multi_add_handle(client.multi, easy) != CURLM_OK) {
        mState = HTTPRequestStates::Error;
        mError = "the request could not be started";
        return;
    }
    mInMulti = true;
    ++client.inFlight;
    mState = HTTPRequestStates::Processing;
}

size_t HTTPRequest::OnData(char* data, size_t size, size_t count, void* self) {
    auto* request = static_cast<HTTPRequest*>(self);
    const size_t bytes = size * count;
    std::vector<uint8_t>& out = request->mResponse.Data;
    // The data held never exceeds the limit, so the subtraction can't wrap. With 33554000 bytes
    // held, 432 more fit and a chunk of 500 is refused.
    if (bytes > kMaxResponseBytes - out.size()) return 0;  // ends the transfer with a write error
    out.insert(out.end(), reinterpret_cast<const uint8_t*>(data), reinterpret_cast<const uint8_t*>(data) + bytes);
    return bytes;
}

// Runs after the handle has left the multi handle, so the callback may call Send on the same
// request.
void HTTPRequest::Complete(int curlCode) {
    CURL* easy = static_cast<CURL*>(mEasy);
    long requestSize = 0;
    curl_easy_getinfo(easy, CURLINFO_REQUEST_SIZE, &requestSize);
    mRequestSent = requestSize > 0;
    const auto code = static_cast<CURLcode>(curlCode);
    if (code == CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        mResponse.StatusCode = static_cast<int>(status);
        mState = HTTPRequestStates::Finished;
    } else {
        mError = curl_easy_strerror(code);
        if (mErrorBuffer[0] != '\0') {
            mError += ": ";
            mError += mErrorBuffer.data();
        }
        if (code == CURLE_OPERATION_TIMEDOUT) {
            curl_off_t connected = 0;
            // The connect time stays 0 until the connection stands, which tells a server that was
            // never reached from one that was too slow.
            curl_easy_getinfo(easy, CURLINFO_CONNECT_TIME_T, &connected);
            mState = connected > 0 ? HTTPRequestStates::TimedOut : HTTPRequestStates::ConnectionTimedOut;
        } else {
            mState = HTTPRequestStates::Error;
        }
        // Drops a partly received body.
        mResponse = HTTPResponse{};
    }
    if (mCallback) mCallback(*this, Response());
}

void HTTPRequest::Dispose() {
    if (mDisposed) return;
    mDisposed = true;
    if (mInMulti) {
        Client& client = TheClient();
        if (client.multi) curl_multi_remove_handle(client.multi, static_cast<CURL*>(mEasy));
        mInMulti = false;
        if (client.inFlight > 0) --client.inFlight;
    }
    // A request that has already ended keeps its final state; only one still running becomes
    // Aborted.
    if (mState == HTTPRequestStates::Processing) mState = HTTPRequestStates::Aborted;
    mCallback = nullptr;
}

void HTTPRequest::Update() {
    Client& client = TheClient();
    if (client.inFlight == 0 || !client.multi) return;
    int running = 0;
    curl_multi_perform(client.multi, &running);
    // One message at a time: a completion may send again or dispose other requests,
    // which takes their messages off the queue.
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(client.multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        CURL* easy = msg->easy_handle;
        // Copied out first, because removing the handle invalidates the message.
        const CURLcode code = msg->data.result;
        HTTPRequest* request = nullptr;
        curl_easy_getinfo(easy, CURLINFO_PRIVATE, &request);
        curl_multi_remove_handle(client.multi, easy);
        --client.inFlight;
        if (!request) continue;
        // Cleared before the callback runs: a Send in there sets it again, and a Dispose doesn't
        // remove the handle a second time.
        request->mInMulti = false;
        request->Complete(code);
    }
}

void HTTPRequest::Wait(int milliseconds) {
    Client& client = TheClient();
    if (client.inFlight == 0 || !client.multi || milliseconds <= 0) return;
    // Only waits for activity; the transfers advance and complete in the next Update.
    curl_multi_poll(client.multi, nullptr, 0, milliseconds, nullptr);
}

}  // namespace host

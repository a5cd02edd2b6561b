// The HTTP client the game's request queue talks to, on libcurl: a request for one URI,
// GET or POST with a raw body, connect and total time-outs, a state, a tag slot for one
// value, the response's status and data, and a completion callback. Server certificates
// and host names are always verified; only http and https are spoken, no proxy is used,
// and redirects are not followed. Everything runs on the main thread: `Update`, called
// once a frame by the client's user, moves the transfers on and runs the callbacks of
// those that ended.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace host {

enum class HTTPMethods : uint8_t { Get, Post };

enum class HTTPRequestStates : uint8_t {
    Initial,
    Processing,
    Finished,  // a response arrived, whatever its status
    Error,
    Aborted,
    ConnectionTimedOut,
    TimedOut,
};

struct HTTPResponse {
    int StatusCode = 0;
    std::vector<uint8_t> Data;
    std::string DataAsText() const { return std::string(Data.begin(), Data.end()); }
};

class HTTPRequest {
public:
    using OnRequestFinished = std::function<void(HTTPRequest& request, HTTPResponse* response)>;

    static constexpr size_t kMaxResponseBytes = 32u << 20;

    HTTPRequest(std::string uri, HTTPMethods method, OnRequestFinished callback);
    // Disposes the request.
    ~HTTPRequest();
    HTTPRequest(const HTTPRequest&) = delete;
    HTTPRequest& operator=(const HTTPRequest&) = delete;

    const std::string& Uri() const { return mUri; }
    HTTPMethods MethodType() const { return mMethod; }
    void SetRawData(std::vector<uint8_t> body) { mRawData = std::move(body); }
    void SetConnectTimeout(double seconds) { mConnectTimeout = seconds; }
    void SetTimeout(double seconds) { mTimeout = seconds; }

    // Sends the request, or sends it again once it has ended; the response of an
    // earlier attempt is dropped. Nothing happens while it is in flight or disposed.
    void Send();
    HTTPRequestStates State() const { return mState; }
    bool InProgress() const { return mState == HTTPRequestStates::Processing; }
    // The response once the state is Finished; null otherwise.
    HTTPResponse* Response() { return mState == HTTPRequestStates::Finished ? &mResponse : nullptr; }
    // What went wrong in the Error and time-out states.
    const std::string& Exception() const { return mError; }
    // Whether the last attempt handed any of its request to a server; an attempt that
    // failed before (no connection, name not resolved) left the server untouched.
    bool RequestSent() const { return mRequestSent; }

    // One value of the user's.
    std::any Tag;

    // Stops the transfer; no callback follows. Idempotent.
    void Dispose();
    bool IsDisposed() const { return mDisposed; }

    // Moves every transfer on and runs the completions of those that ended. Main thread.
    static void Update();
    // Blocks at most `milliseconds` until a transfer has something to do (for callers
    // that have nothing else to do but wait for the network).
    static void Wait(int milliseconds);

private:
    void Complete(int curlCode);
    static size_t OnData(char* data, size_t size, size_t count, void* self);

    std::string mUri;
    HTTPMethods mMethod;
    OnRequestFinished mCallback;
    std::vector<uint8_t> mRawData;
    double mConnectTimeout = 20;
    double mTimeout = 60;
    HTTPRequestStates mState = HTTPRequestStates::Initial;
    HTTPResponse mResponse;
    std::string mError;
    bool mRequestSent = false;
    bool mDisposed = false;
    std::vector<char> mErrorBuffer;
    void* mEasy = nullptr;  // the curl handle, made on the first send
    void* mHeaders = nullptr;
    bool mInMulti = false;
};

}  // namespace host

// Scripts' HTTP requests: "NetWWWRequest" queues one on the game's request queue with a
// begin and a finish function, "NetStopWWWRequest" drops one still waiting, "NetGetPing"
// times a UDP probe. Both functions get the request as an object of the script class
// "HTTPRequest" (members "error", "bytes", "dataAsText", "Dispose"). The queue owns the
// client's request and frees it after the finish call: the script object is a weak view
// that reads as no request from then on, so a script that keeps it past its finish
// function gets a script error, never freed memory. URLs come with content, which is
// signed; they follow no address rule. Main thread only.
#pragma once

#include <any>
#include <array>
#include <lua.hpp>
#include <memory>
#include <string>
#include <string_view>

#include "content/HTTPWrapMgr.h"
#include "engine/Type.h"
#include "host/HTTPRequest.h"
#include "script/runtime/TypeOf.h"

namespace quillon {

class LuaToHttpRequest {
public:
    // What a script holds of a request: the client's request while the queue keeps it.
    class Request {
    public:
        static const engine::Type& StaticType();
        host::HTTPRequest* http = nullptr;  // null once the queue let go of it
    };
    using RequestPtr = std::shared_ptr<Request>;

    // The user object that travels with one queued request: slot 0 the begin function,
    // slot 1 the finish function, either may be empty; and the request's script object,
    // made at its first call. Going with the queue's record, it ends the script object.
    class RefWeaks {
    public:
        static constexpr int kBegin = 0;
        static constexpr int kFinish = 1;

        RefWeaks() = default;
        RefWeaks(const RefWeaks&) = delete;
        RefWeaks& operator=(const RefWeaks&) = delete;
        ~RefWeaks();

        // An index outside 0 and 1 stores nothing and reads nothing.
        void PutFunc(int index, ScriptFunctionPtr fn);
        ScriptFunctionPtr GetFunc(int index) const;
        // The script object of `http`, made on first use.
        const RequestPtr& ScriptRequest(host::HTTPRequest* http);
        // The request reads as gone for scripts from now on.
        void Release();

        std::array<ScriptFunctionPtr, 2> refWeaks;
        RequestPtr request;
    };

    // The two queue callbacks, shared by every request.
    static const OnHTTPFunc OnHTTPBegin;
    static const OnHTTPFunc OnHTTPComplete;

    // Opens the script class "HTTPRequest" with its members and `GetClassType`.
    static void Register(lua_State* state);

    // "NetWWWRequest"(url, post, begin, finish): the queued request's handle. A url
    // without "http://" or "https://" (any letter case) gets "http://" in front; an empty
    // or missing post makes a GET, any other a POST of its bytes.
    static int NetWWWRequest(lua_State* L);
    // "NetStopWWWRequest"(handle): a request still waiting is never sent, and neither of
    // its functions is called.
    static int NetStopWWWRequest(lua_State* L);
    // "NetGetPing"("host:port", timeoutMs): milliseconds to the first UDP answer, or -1.
    static int NetGetPing(lua_State* L);

    // Members of "HTTPRequest". Slot 1 that holds no live request is the script error
    // "unknown member name <member>" for a table, "attempt to index <member> on a nil
    // value" for anything else.
    // "error": nil on success (2xx, 304), else the status code; without a response the
    // client's error text with a line feed, or "No Exception" (time-outs, aborts).
    static int get_error(lua_State* L);
    // "bytes": the body as an array indexed from 0; no response is a script error.
    static int get_bytes(lua_State* L);
    // "dataAsText": the body decoded as UTF-8, malformed bytes as U+FFFD; "" without a body.
    static int get_dataAsText(lua_State* L);
    // "Dispose"(): stops the transfer; the queue still finishes and frees the request.
    static int Dispose(lua_State* L);

    static void OnBeginHTTP(host::HTTPRequest* http, const std::any& data);
    static void OnCompleteHTTP(host::HTTPRequest* http, const std::any& data);
    // Calls the function in `slot` of the request's RefWeaks with the request, protected:
    // a script error is logged as "[PCall error]{0}" and the queue goes on.
    static void CallHTTPFunc(host::HTTPRequest* http, const std::any& data, int slot);

    // `body` as UTF-8 text: every malformed sequence becomes U+FFFD.
    static std::string DecodeUtf8(std::string_view body);
};

}  // namespace quillon

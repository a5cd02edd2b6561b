/*
 * Turns script calls into queued HTTP requests and turns queue callbacks back into script calls. A
 * request's functions and script object share one RefWeaks, which travels inside the queue's
 * std::any and comes back with both callbacks. The begin and finish calls pass the same script
 * object, whose raw `http` pointer is refreshed before a call and cleared after the finish.
 * Property reads go through LiveRequest, which checks that pointer first, so clearing it is what
 * cuts a script off from a request the queue has freed. Response bodies are copied or decoded at
 * the moment they are read.
 */
#include "script/library/LuaToHttpRequest.h"

#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/qv_gameware.h"
#include "script/runtime/LuaObjectKey.h"
#include "script/runtime/LuaRgsHelper.h"
#include "script/runtime/LuaToAddonMgr.h"

namespace quillon {
namespace {

using R = LuaToHttpRequest;

constexpr std::string_view kHttp = "http://";
constexpr std::string_view kHttps = "https://";
// U+FFFD encoded as UTF-8: one code point, three bytes.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
constexpr std::string_view kNoException = "No Exception";

// Statuses a request counts as a success with.
constexpr int kFirstOk = 200;
constexpr int kLastOk = 299;
constexpr int kNotModified = 304;

bool StartsWithIgnoreCase(std::string_view text, std::string_view head) {
    if (text.size() < head.size()) return false;
    for (size_t i = 0; i < head.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != head[i]) return false;
    }
    return true;
}

// A function argument: nil and a missing argument give none; any other value that is no
// function is the converter's script error.
ScriptFunctionPtr OptionalFunction(lua_State* L, int i) {
    return lua_isnoneornil(L, i) ? nullptr : LuaRgsHelper::Get<ScriptFunctionPtr>(i);
}

// The body of a response as scripts index it: a length and bytes from 0.
class BodyBytes final : public IManagedArray {
public:
    explicit BodyBytes(std::vector<uint8_t> bytes) : mBytes(std::move(bytes)) {}
    int Length() const override { return static_cast<int>(mBytes.size()); }
    // The index is not checked here: the caller must keep it from 0 to Length() - 1.
    void PushElement(int index) const override { lua_pushinteger(LuaRgsHelper::L(), mBytes[static_cast<size_t>(index)]); }

private:
    // A copy owned by the array, so a script can keep the bytes after the queue has freed the
    // response they came from.
    std::vector<uint8_t> mBytes;
};

// The client's request behind slot 1, while the queue keeps it; otherwise the script error
// that reading `member` of that value gives.
host::HTTPRequest* LiveRequest(lua_State* L, std::string_view member) {
    // The type is tested before Get, so a wrong value in slot 1 ends in the error below rather
    // than in the converter's own. The raw pointer returned is not kept alive by anything here:
    // use it within the current call and do not store it. Callers dereference it unchecked and so
    // depend on RgsError not returning.
    if (LuaRgsHelper::IsType<R::RequestPtr>(1)) {
        const R::RequestPtr request = LuaRgsHelper::Get<R::RequestPtr>(1);
        if (request && request->http) return request->http;
    }
    const std::string text = lua_istable(L, 1) ? "unknown member name " + std::string(member)
                                               : "attempt to index " + std::string(member) + " on a nil value";
    LuaRgsHelper::RgsError(false, text);
    return nullptr;
}

// A request has no response before one arrives or when the transfer fails, so the body members
// come through here, while "error" handles that case itself.
host::HTTPResponse& ResponseOf(host::HTTPRequest& http, std::string_view member) {
    host::HTTPResponse* response = http.Response();
    if (!response) throw std::runtime_error("HTTPRequest." + std::string(member) + ": the request has no response");
    return *response;
}

}  // namespace

const OnHTTPFunc LuaToHttpRequest::OnHTTPBegin = &LuaToHttpRequest::OnBeginHTTP;
const OnHTTPFunc LuaToHttpRequest::OnHTTPComplete = &LuaToHttpRequest::OnCompleteHTTP;

const engine::Type& LuaToHttpRequest::Request::StaticType() {
    static const engine::Type type("Quillon", "HTTPRequest", nullptr);
    return type;
}

// Covers a request that leaves the queue without a finish call: a script may still share the
// Request object, and its pointer must not outlive the queue's record.
LuaToHttpRequest::RefWeaks::~RefWeaks() { Release(); }

void LuaToHttpRequest::RefWeaks::PutFunc(int index, ScriptFunctionPtr fn) {
    if (index < kBegin || index > kFinish) return;
    refWeaks[static_cast<size_t>(index)] = std::move(fn);
}

ScriptFunctionPtr LuaToHttpRequest::RefWeaks::GetFunc(int index) const {
    if (index < kBegin || index > kFinish) return nullptr;
    return refWeaks[static_cast<size_t>(index)];
}

const LuaToHttpRequest::RequestPtr& LuaToHttpRequest::RefWeaks::ScriptRequest(host::HTTPRequest* http) {
    // Both calls share one object, so a value a script stores on it or compares in the begin
    // function is still the same object in the finish function.
    if (!request) request = std::make_shared<Request>();
    request->http = http;
    return request;
}

void LuaToHttpRequest::RefWeaks::Release() {
    // Clears the pointer in the shared object instead of dropping the object, because copies held
    // by scripts have to see the change.
    if (request) request->http = nullptr;
}

void LuaToHttpRequest::Register(lua_State* state) {
    LuaRgsHelper::RgsObject cls = LuaRgsHelper::RgsClass<Request>("HTTPRequest");
    LuaRgsHelper::ClassType<Request>();
    LuaRgsHelper::PropertyX("error", get_error, nullptr);
    LuaRgsHelper::PropertyX("bytes", get_bytes, nullptr);
    LuaRgsHelper::PropertyX("dataAsText", get_dataAsText, nullptr);
    LuaRgsHelper::FunctionX("Dispose", Dispose);
}

int LuaToHttpRequest::NetWWWRequest(lua_State* L) {
    std::string url = LuaRgsHelper::Get<std::string>(1);
    if (!StartsWithIgnoreCase(url, kHttp) && !StartsWithIgnoreCase(url, kHttps)) url.insert(0, kHttp);
    const std::string post = LuaRgsHelper::Get<std::string>(2);
    // No value and an empty vector are different things to pass on: an empty post leaves this
    // without a value, which makes the request a GET.
    std::optional<std::vector<uint8_t>> body;
    if (!post.empty()) body.emplace(post.begin(), post.end());
    auto weaks = std::make_shared<RefWeaks>();
    weaks->PutFunc(RefWeaks::kBegin, OptionalFunction(L, 3));
    weaks->PutFunc(RefWeaks::kFinish, OptionalFunction(L, 4));
    // The callbacks are the same for all requests; what differs travels in `weaks`. It must be
    // passed as std::shared_ptr<RefWeaks>, the exact type the callbacks cast back to.
    const int32_t handle =
        HTTPWrapMgr::CreateHTTPRequest(std::move(url), std::move(body), std::move(weaks), OnHTTPBegin, OnHTTPComplete);
    return LuaRgsHelper::Put<int32_t>(handle);
}

int LuaToHttpRequest::NetStopWWWRequest(lua_State* L) {
    HTTPWrapMgr::StopHTTPRequest(LuaRgsHelper::Get<int32_t>(1));
    return 0;
}

int LuaToHttpRequest::NetGetPing(lua_State* L) {
    const std::string host = LuaRgsHelper::Get<std::string>(1);
    return LuaRgsHelper::Put<int32_t>(qv_gameware::MyPingByUDP(host, LuaRgsHelper::Get<int32_t>(2)));
}

void LuaToHttpRequest::OnBeginHTTP(host::HTTPRequest* http, const std::any& data) {
    CallHTTPFunc(http, data, RefWeaks::kBegin);
}

void LuaToHttpRequest::OnCompleteHTTP(host::HTTPRequest* http, const std::any& data) {
    // The finish function has to run before the release, since it is where a script reads the
    // result. The release happens even when no finish function was given.
    CallHTTPFunc(http, data, RefWeaks::kFinish);
    // The queue frees the request once this returns.
    if (const auto* weaks = std::any_cast<std::shared_ptr<RefWeaks>>(&data); weaks && *weaks) (*weaks)->Release();
}

void LuaToHttpRequest::CallHTTPFunc(host::HTTPRequest* http, const std::any& data, int slot) {
    // The pointer form of any_cast gives null for another stored type instead of throwing, so
    // foreign data is ignored.
    const auto* weaks = std::any_cast<std::shared_ptr<RefWeaks>>(&data);
    if (!weaks || !*weaks || !http) return;
    const ScriptFunctionPtr fn = (*weaks)->GetFunc(slot);
    lua_State* L = LuaToAddonMgr::m_L;
    // The queue may outlive the script host.
    if (!fn || !L) return;
    // Order matters on the Lua stack: PCallCreate sets up the function, the request is pushed as
    // its one argument, then PCall runs it from `top`.
    const int top = LuaRgsHelper::PCallCreate(L, fn);
    LuaRgsHelper::Put<RequestPtr>((*weaks)->ScriptRequest(http));
    LuaRgsHelper::PCall(L, top, 1);
}

int LuaToHttpRequest::get_error(lua_State* L) {
    host::HTTPRequest* http = LiveRequest(L, "error");
    if (const host::HTTPResponse* response = http->Response()) {
        const int status = response->StatusCode;
        // A script can tell the outcomes apart by type: 204 and 304 give nil, 404 gives the number
        // 404, and a request without a response gives a string. Only nil means success, as "No
        // Exception" is returned for time-outs too.
        if ((status >= kFirstOk && status <= kLastOk) || status == kNotModified) return LuaRgsHelper::PutNil();
        return LuaRgsHelper::Put<int32_t>(status);
    }
    // Only the client's error state holds an exception; time-outs and aborts are states
    // of their own. The client keeps no stack trace: the line feed ends the message.
    if (http->State() == host::HTTPRequestStates::Error) return LuaRgsHelper::Put<std::string>(http->Exception() + "\n");
    return LuaRgsHelper::Put<std::string>(std::string(kNoException));
}

int LuaToHttpRequest::get_bytes(lua_State* L) {
    host::HTTPResponse& response = ResponseOf(*LiveRequest(L, "bytes"), "bytes");
    // Each read of "bytes" copies the whole body again, so a loop should read the property once
    // and index the result. The pointer is typed as the interface so that Box receives an
    // IManagedArray, not a BodyBytes.
    std::shared_ptr<IManagedArray> bytes = std::make_shared<BodyBytes>(response.Data);
    LuaToAddonMgr::PushObject(VarObject::Box(std::move(bytes)));
    return 1;
}

int LuaToHttpRequest::get_dataAsText(lua_State* L) {
    const host::HTTPResponse& response = ResponseOf(*LiveRequest(L, "dataAsText"), "dataAsText");
    const std::string text =
        DecodeUtf8({reinterpret_cast<const char*>(response.Data.data()), response.Data.size()});
    // Pushed with its length, so zero bytes in the body do not cut the text short.
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

int LuaToHttpRequest::Dispose(lua_State* L) {
    LiveRequest(L, "Dispose")->Dispose();
    return 0;
}

// Walks the body one sequence at a time. Each pass either copies a whole valid sequence or writes
// one replacement, and moves `i` on by at least one byte, so the loop ends on any input.
std::string LuaToHttpRequest::DecodeUtf8(std::string_view body) {
    std::string out;
    out.reserve(body.size());
    const size_t n = body.size();
    size_t i = 0;
    while (i < n) {
        const auto b = static_cast<uint8_t>(body[i]);
        if (b < 0x80) {
            out += static_cast<char>(b);
            ++i;
            continue;
        }
        // The continuation bytes a lead byte takes, and the range of the first of them
        // (which rules out overlong forms, surrogates and code points past U+10FFFF).
        int need = 0;
        // These limits apply to the first continuation byte alone; later ones take the full 80 to
        // BF. E0 needs A0 or more because smaller values would fit in two bytes, and F4 stops at
        // 8F because F4 8F BF BF is U+10FFFF.
        uint8_t low = 0x80, high = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) {
            need = 1;
        } else if (b == 0xE0) {
            need = 2;
            low = 0xA0;
        } else if (b == 0xED) {
            // ED has to be tested before the E1 to EF range that contains it, or surrogates such
            // as ED A0 80 would pass.
            need = 2;
            high = 0x9F;
        } else if (b >= 0xE1 && b <= 0xEF) {
            need = 2;
        } else if (b == 0xF0) {
            need = 3;
            low = 0x90;
        } else if (b >= 0xF1 && b <= 0xF3) {
            need = 3;
        } else if (b == 0xF4) {
            need = 3;
            high = 0x8F;
        } else {
            // Stray continuation bytes, C0, C1 and F5 to FF cannot start a sequence, so each is
            // replaced by itself.
            out += kReplacement;
            ++i;
            continue;
        }
        size_t j = i + 1;
        int taken = 0;
        for (; taken < need && j < n; ++taken, ++j) {
            const auto c = static_cast<uint8_t>(body[j]);
            if (c < (taken == 0 ? low : 0x80) || c > (taken == 0 ? high : 0xBF)) break;
        }
        if (taken == need) {
            out.append(body.substr(i, static_cast<size_t>(need) + 1));
        } else {
            // One replacement for the longest start of a sequence that could have been valid.
            out += kReplacement;
        }
        // Resumes at the byte that broke the sequence, so it is not lost. E2 82 41 takes 82, stops
        // at 41 and gives one replacement followed by "A"; E0 80 80 fails at once and gives three
        // replacements.
        i = j;
    }
    return out;
}

}  // namespace quillon

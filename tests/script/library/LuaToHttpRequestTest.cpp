/*
 * Sends HTTP requests from Lua through the wrapper's queue to a local server and checks what the
 * script's begin and finish functions see. NetWWWRequest queues a request and returns its handle;
 * stepping the player moves the queue on, and RunUntil alternates frames with network waits until
 * a condition holds. The finish functions write into Lua tables, which the tests then read with
 * Eval. The queue and its time-out are static, so the fixture resets them around the tests.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "content/HTTPWrapMgr.h"
#include "host/HTTPRequest.h"
#include "script/library/LuaToHttpRequest.h"
#include "script/runtime/ScriptCases.h"
#include "support/HttpServer.h"
#include "support/LogCapture.h"
#include "support/Loopback.h"

namespace hosttest {
namespace {

using quillon::HTTPBundle;
using quillon::HTTPWrapMgr;
using quillon::LuaToHttpRequest;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;

constexpr float kFrame = 1.0f / 60;

// A started host whose root object runs the request queue, beside a test server. The
// script helpers: Finish(name) makes a finish function that stores what the request
// shows in R[name] (error, dataAsText and bytes, or the errors reading them gave, and
// how often it was called) and keeps the request in `kept`; Begin(name) one that
// records the begin call in B[name]. URL(path) is the server's address without scheme.
class LuaToHttpRequestTest : public ScriptCaseTest {
protected:
    // The queue is reset before the host starts, so a test begins without requests from an earlier
    // one and can expect handles from 0.
    void SetUp() override {
        HTTPWrapMgr::Reset();
        ScriptCaseTest::SetUp();
        // The server is a member and therefore already has its port here. Members are read through
        // pcall, so one that raises is stored as text starting with err: and the rest of the
        // record is still filled. Begin writes to the table BG, and a repeated finish raises count
        // instead of hiding the first call.
        ASSERT_EQ(Run("P = " + std::to_string(server.port()) + R"(
            function URL(path) return '127.0.0.1:' .. P .. path end
            R, BG, order = {}, {}, {}
            local function read(f)
                local ok, v = pcall(f)
                if ok then return v end
                return 'err:' .. v
            end
            function Finish(name) return function(req)
                local r = {count = (R[name] and R[name].count or 0) + 1}
                r.error = read(function() return req.error end)
                r.text = read(function() return req.dataAsText end)
                r.bytes = read(function()
                    local a, t = req.bytes, {}
                    for i = 0, a.Length - 1 do t[#t + 1] = a[i] end
                    return table.concat(t, ',')
                end)
                R[name] = r
                order[#order + 1] = name
                kept = req
            end end
            function Begin(name) return function(req)
                BG[name] = read(function() return req.bytes end)
            end end
        )"),
                  "");
    }
    void TearDown() override {
        // Restored here as well as in the test that shortens it, because a failed ASSERT would
        // leave that test before its own reset.
        HTTPBundle::timeout = HTTPBundle::kTimeout;
        ScriptCaseTest::TearDown();
        HTTPWrapMgr::Reset();
    }

    // Runs frames until `done`, waiting on the network between frames.
    bool RunUntil(const std::function<bool()>& done) {
        // The limit turns a request that never finishes into a false result, and so into a failed
        // ASSERT, instead of an endless loop. A condition that already holds costs no frame.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            player->Step(kFrame);
            host::HTTPRequest::Wait(5);
        }
        return true;
    }
    // The name is pasted between single quotes in Lua source, so it must not contain one. Field
    // also needs the record to exist, so call it after the request has finished.
    bool Finished(const std::string& name) { return Eval("R['" + name + "'] ~= nil") == "true"; }
    std::string Field(const std::string& name, const char* field) {
        return Eval("R['" + name + "']." + field);
    }
    // The newest queued request. Valid right after queueing; calling it on an empty queue would be
    // undefined.
    const quillon::HTTPBundle& Last() { return *HTTPWrapMgr::Get()->mRequestHTTP.back(); }

    testsupport::HttpServer server;
};

// Queues seven requests without stepping a frame, inspects each one as it enters the queue, then
// runs them and checks the results.
TEST_F(LuaToHttpRequestTest, UrlsGetTheirSchemeBodiesPickTheMethodAndStatusesReadAsErrors) {
    struct Queued {
        const char* call;
        const char* uri;  // after the address of the server
        const char* post;  // null: GET
    };
    const std::string base = "http://127.0.0.1:" + std::to_string(server.port());
    const Queued queued[] = {
        {"Quillon.NetWWWRequest(URL('/echo'), nil, nil, Finish('get'))", "/echo", nullptr},
        {"Quillon.NetWWWRequest(URL('/echo'), '', Begin('empty'), Finish('empty'))", "/echo", nullptr},
        {"Quillon.NetWWWRequest('HTtp://' .. URL('/echo'), 'a=1', nil, Finish('post'))", "/echo", "a=1"},
        {"Quillon.NetWWWRequest(URL('/status/404'), nil, nil, Finish('404'))", "/status/404", nullptr},
        {"Quillon.NetWWWRequest(URL('/status/304'), nil, nil, Finish('304'))", "/status/304", nullptr},
        {"Quillon.NetWWWRequest(URL('/body'), nil, nil, Finish('body'))", "/body", nullptr},
        {"Quillon.NetWWWRequest(URL('/echo'))", "/echo", nullptr},
    };
    // Holds a two-byte character and a lone FF byte, so decoded text and raw bytes have to differ.
    server.SetBody("h\xC3\xA9\xFF!");
    for (size_t i = 0; i < std::size(queued); ++i) {
        EXPECT_EQ(Eval(queued[i].call), std::to_string(i)) << "handles count up from 0";
        // Row 2 brings its own scheme in mixed case, which must be recognised and kept as written,
        // not prefixed a second time.
        const std::string prefix = i == 2 ? "HTtp://127.0.0.1:" + std::to_string(server.port()) : base;
        EXPECT_EQ(Last().fileUri, prefix + queued[i].uri) << queued[i].call;
        // An empty string as body counts as no body, so the row called empty goes out as GET just
        // like the one with nil.
        EXPECT_EQ(Last().post.has_value(), queued[i].post != nullptr) << queued[i].call;
    }
    // A secure address is used as it is, in any letter case; this one never leaves the queue.
    EXPECT_EQ(Eval("Quillon.NetWWWRequest('HTTPS://' .. URL('/x'), nil, nil, Finish('tls'))"), "7");
    EXPECT_EQ(Last().fileUri, "HTTPS://127.0.0.1:" + std::to_string(server.port()) + "/x");
    // No frame has run since it was queued, so the request is removed before a connection is
    // tried; R.tls stays nil below.
    ASSERT_EQ(Run("Quillon.NetStopWWWRequest(7)"), "");

    // The last request has no finish function and can be seen only at the server. It is the fourth
    // to /echo, after get, empty and post, so both conditions are needed to know that the queue is
    // done.
    ASSERT_TRUE(RunUntil([&] { return Finished("body") && server.Count("/echo") == 4; }));
    // A 404 gives its status as a number and keeps its text, while 304 is no error. In the body
    // text the FF byte turns into the replacement character 239,191,189; the bytes keep 255.
    ExpectCases({
        {"R.get.error", "nil"},
        {"R.get.text", "GET "},
        {"R.empty.text", "GET "},
        {"R.post.text", "POST a=1"},
        {"R['404'].error", "404"},
        {"type(R['404'].error)", "number"},
        {"R['404'].text", "s404"},
        {"R['304'].error", "nil"},
        {"R['304'].text", ""},
        {"R.body.error", "nil"},
        {"B(R.body.text)", "104,195,169,239,191,189,33"},
        {"R.body.bytes", "104,195,169,255,33"},
        {"R.tls", "nil"},
    });
    EXPECT_THAT(Eval("BG.empty"), HasSubstr("[SafeCall] : exception")) << "no response yet at the begin call";
    EXPECT_EQ(Eval("table.concat(order, ' ')"), "get empty post 404 304 body") << "one at a time, in order";
}

TEST_F(LuaToHttpRequestTest, ErrorsAreResentTimeOutsAreNoExceptionAndStoppedRequestsCallNothing) {
    testsupport::LogCapture log;
    // A port with no listener makes the connection fail at once, which exercises the resend path
    // without waiting for a time-out.
    const std::string refused = "127.0.0.1:" + std::to_string(testsupport::ClosedLoopbackPort()) + "/x";
    ASSERT_EQ(Run("Quillon.NetWWWRequest('" + refused + "', nil, nil, Finish('refused'))"), "");
    ASSERT_TRUE(RunUntil([&] { return Finished("refused"); }));
    // One first attempt and three retries, each logged once, yet the script's finish function is
    // called a single time after the last.
    for (int n = 1; n <= 3; ++n) EXPECT_EQ(log.Count("HTTPRequest.Send retry " + std::to_string(n)), 1) << n;
    EXPECT_EQ(log.Count("HTTPRequest.Send retry"), 3) << "sent four times in all";
    EXPECT_EQ(Field("refused", "count"), "1");
    const std::string error = Field("refused", "error");
    EXPECT_THAT(error, EndsWith("\n"));
    // The message ends in a line break, so a length above 1 proves that there is text before it.
    EXPECT_GT(error.size(), 1u) << "the client's error text";
    EXPECT_THAT(Field("refused", "text"), HasSubstr("has no response"));

    // Shortened so that the held request runs out soon; it is put back right after, since the
    // value is shared by the requests that follow.
    HTTPBundle::timeout = 0.3;
    ASSERT_EQ(Run("Quillon.NetWWWRequest(URL('/hold'), nil, nil, Finish('hold'))"), "");
    ASSERT_TRUE(RunUntil([&] { return Finished("hold"); }));
    EXPECT_EQ(Field("hold", "error"), "No Exception");
    HTTPBundle::timeout = HTTPBundle::kTimeout;

    // A request its begin function disposes of ends at once, without an exception.
    ASSERT_EQ(Run("Quillon.NetWWWRequest(URL('/hold'), nil, function(req) req:Dispose() req:Dispose() end, "
                  "Finish('disposed'))"),
              "");
    ASSERT_TRUE(RunUntil([&] { return Finished("disposed"); }));
    EXPECT_EQ(Field("disposed", "error"), "No Exception");

    // A request still waiting is dropped; the others keep their order.
    ASSERT_EQ(Run(R"(
        Quillon.NetWWWRequest(URL('/late'), nil, nil, Finish('late'))
        stopped = Quillon.NetWWWRequest(URL('/drop'), nil, Begin('stopped'), Finish('stopped'))
        Quillon.NetWWWRequest(URL('/echo'), nil, nil, Finish('after'))
        Quillon.NetWWWRequest(URL('/echo'))
    )"),
              "");
    // Once the server has seen /late, that request occupies the queue and the one to drop is
    // certain to be still waiting behind it.
    ASSERT_TRUE(RunUntil([&] { return server.Count("/late") == 1; }));
    // 999 belongs to no request in this test and must be ignored without an error.
    ASSERT_EQ(Run("Quillon.NetStopWWWRequest(stopped) Quillon.NetStopWWWRequest(999)"), "");
    server.AnswerLate();
    // The second /echo comes from the request without a finish function, so waiting for it also
    // covers the one recorded as after.
    ASSERT_TRUE(RunUntil([&] { return server.Count("/echo") == 2; }));
    ExpectCases({
        {"R.late.text", "late"},
        {"R.after.text", "GET "},
        {"R.stopped", "nil"},
        {"BG.stopped", "nil"},
        {"table.concat(order, ' ')", "refused hold disposed late after"},
    });
    EXPECT_EQ(server.Count("/drop"), 0);
}

TEST_F(LuaToHttpRequestTest, ARequestKeptPastItsFinishReadsAsNoRequest) {
    testsupport::LogCapture log;
    // A first request makes what every later one shares (the classes' metatables).
    ASSERT_EQ(Run("Quillon.NetWWWRequest(URL('/echo'), nil, Begin('warm'), Finish('warm'))"), "");
    ASSERT_TRUE(RunUntil([&] { return Finished("warm"); }));
    // The same clean-up as at the end of the test, dropping the kept request, collecting and
    // stepping three frames, so that the two reference counts can be compared.
    ASSERT_EQ(Run("kept = nil collectgarbage()"), "");
    for (int i = 0; i < 3; ++i) player->Step(kFrame);
    const int references = testsupport::LiveReferences(L);
    // The first finish function raises an error; the second request shows that the queue carries
    // on regardless.
    ASSERT_EQ(Run(R"(
        Quillon.NetWWWRequest(URL('/echo'), nil, nil, function() error('finish fails') end)
        Quillon.NetWWWRequest(URL('/echo'), nil, nil, Finish('kept'))
    )"),
              "");
    ASSERT_TRUE(RunUntil([&] { return Finished("kept"); }));
    EXPECT_TRUE(log.Has("[PCall error]")) << log.Dump();
    EXPECT_THAT(log.Dump(), HasSubstr("finish fails"));
    // One frame after the finish call the native request has been let go, while the Lua global
    // still holds its handle.
    player->Step(kFrame);
    const char* none = "attempt to index %s on a nil value";
    for (const char* member : {"error", "bytes", "dataAsText"}) {
        char expected[64];
        std::snprintf(expected, sizeof expected, none, member);
        // pcall returns false and the message; select(2, ...) picks the message so that it can be
        // compared in full.
        EXPECT_EQ(Eval(std::string("select(2, pcall(function() return kept.") + member + " end))"), expected);
    }
    EXPECT_EQ(Eval("select(2, pcall(function() kept:Dispose() end))"), "attempt to index Dispose on a nil value");
    // Through the class table the members are unknown names, as there is no request to read from.
    // Calling the getter stored for bytes directly with the number 5 reports the missing request
    // in the same words as a request that has gone.
    ExpectCases({
        {"select(2, pcall(function() return HTTPRequest.bytes end))", "unknown member name bytes"},
        {"select(2, pcall(function() return HTTPRequest.error end))", "unknown member name error"},
        {"select(2, pcall(getmetatable(HTTPRequest).bytes[1], 5))", "attempt to index bytes on a nil value"},
        {"type(HTTPRequest.GetClassType())", "userdata"},
    });
    // Nothing listens on that port, so the ping reports -1 instead of a duration.
    EXPECT_EQ(Eval("Quillon.NetGetPing('127.0.0.1:" + std::to_string(testsupport::ClosedLoopbackPort()) + "', 50)"),
              "-1");
    // The functions went with the requests.
    ASSERT_EQ(Run("kept = nil R = {} order = {} collectgarbage()"), "");
    for (int i = 0; i < 3; ++i) player->Step(kFrame);
    // Equal counts show that the failed finish function gave up its registry reference just as the
    // one that succeeded.
    EXPECT_EQ(testsupport::LiveReferences(L), references);
}

TEST_F(LuaToHttpRequestTest, UserObjectsKeepTheirTwoSlots) {
    LuaToHttpRequest::RefWeaks weaks;
    // Slots are 0 and 1, so 2 and -1 lie just past either end: storing there is ignored and
    // reading there gives null, like a slot that was never filled.
    weaks.PutFunc(2, nullptr);
    weaks.PutFunc(-1, nullptr);
    EXPECT_EQ(weaks.GetFunc(2), nullptr);
    EXPECT_EQ(weaks.GetFunc(0), nullptr);
    // Anything that is no RefWeaks is no user object of a script's request.
    LuaToHttpRequest::CallHTTPFunc(nullptr, std::any(5), 0);

    // Both fields are std::string rather than char pointers because one case has a zero byte in
    // the middle.
    struct Case {
        std::string body;
        std::string text;
    };
    // EF BF BD is the replacement character U+FFFD. Bytes that can start no valid sequence are
    // replaced one by one, so the overlong pair gives two and the surrogate three, whereas a
    // sequence that is merely cut short gives one. Literals such as "a\xFF" "b" are split because
    // a hex escape would otherwise swallow the following b.
    const Case cases[] = {
        {"plain", "plain"},
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"a\xFF" "b", "a\xEF\xBF\xBD" "b"},
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},               // overlong
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate
        {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // past U+10FFFF
        {"\xE2\x82", "\xEF\xBF\xBD"},                            // cut short
        {"\xE2\x82" "x", "\xEF\xBF\xBD" "x"},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const Case& c : cases) EXPECT_EQ(LuaToHttpRequest::DecodeUtf8(c.body), c.text) << c.body;
}

}  // namespace
}  // namespace hosttest

/*
 * Drives the HTTP request queue against a local test server and records what its callbacks report.
 * Queue adds a request and ties its callbacks to a slot in results; RunUntil then steps the player
 * frame by frame until a condition holds. Since the callbacks note the frame they ran in, the
 * tests can tell order and overlap from frame numbers. The remaining tests cover resending,
 * destroying the queue and stopping a request before or after it was sent.
 */
#include "content/HTTPWrapMgr.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "support/HttpServer.h"
#include "support/LogCapture.h"
#include "support/Loopback.h"

namespace {

using quillon::HTTPWrapMgr;

using TestHttpServer = testsupport::HttpServer;

// What the callbacks saw of one request. A frame of -1 means that the callback has not run, which
// is how the tests prove that a request was dropped.
struct Result {
    int handle = -1;
    int beginFrame = -1;
    int finishFrame = -1;
    host::HTTPRequestStates state = host::HTTPRequestStates::Initial;
    int status = 0;
    std::string body;
};

class HTTPWrapMgrTest : public ::testing::Test {
protected:
    void SetUp() override {
        HTTPWrapMgr::Reset();
        engine::GameObject* go = engine::GameObject::Create("GameApp");
        // The object stays inactive until gamePlay is set, so that the component finds the value
        // in place when activation starts it.
        go->SetActive(false);
        go->AddComponent<quillon::GameApp>()->gamePlay = quillon::GameChoose::Browse;
        go->SetActive(true);  // creates the queue and starts its routine
    }
    void TearDown() override {
        player.Quit();
        HTTPWrapMgr::Reset();
    }

    // Queues a request whose callbacks fill `results[i]`.
    int Queue(size_t i, std::string url, std::optional<std::vector<uint8_t>> post = std::nullopt) {
        // The callbacks capture the index and not a reference to the slot, because a later Queue
        // call may resize results and move its elements.
        auto begin = [this, i](host::HTTPRequest* http, const std::any&) {
            ASSERT_NE(http, nullptr);
            results[i].beginFrame = player.frame();
        };
        auto finish = [this, i](host::HTTPRequest* http, const std::any& data) {
            Result& r = results[i];
            r.finishFrame = player.frame();
            r.state = http->State();
            // A request that ended in an error may have no response; status then stays 0 and body
            // stays empty.
            if (http->Response()) {
                r.status = http->Response()->StatusCode;
                r.body = http->Response()->DataAsText();
            }
            // any_cast needs the exact type that was stored. The index is passed on as a size_t,
            // so casting to int here would throw.
            EXPECT_EQ(std::any_cast<size_t>(data), i);
        };
        // Grows the list but never shrinks it: index 2 with two slots gives three, index 0 with
        // three slots leaves three. The slot has to exist before the request is created, as the
        // callbacks write to it.
        results.resize(std::max(results.size(), i + 1));
        results[i].handle = HTTPWrapMgr::CreateHTTPRequest(std::move(url), std::move(post), i, begin, finish);
        return results[i].handle;
    }

    // Runs frames until `done`, waiting on the network between frames.
    bool RunUntil(const std::function<bool()>& done) {
        // The limit is real time, not frames, so a request that hangs makes the caller's assertion
        // fail instead of blocking the run. If the condition already holds, no frame is stepped.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            player.Step(1.0f / 60.0f);
            host::HTTPRequest::Wait(5);
        }
        return true;
    }
    // True once the finish callback has run, whether the request succeeded or ended in an error.
    bool Finished(size_t i) const { return results[i].finishFrame >= 0; }

    engine::Player player;
    std::vector<Result> results;
};

TEST_F(HTTPWrapMgrTest, RequestsRunOneAtATimeInQueueOrder) {
    TestHttpServer server;
    EXPECT_EQ(Queue(0, server.Url("/echo")), 0);
    // Passing a body is what turns the request into a POST; the echo server answers with the
    // method, a space and the body.
    EXPECT_EQ(Queue(1, server.Url("/echo"), std::vector<uint8_t>{'a', '=', '1'}), 1);
    EXPECT_EQ(Queue(2, server.Url("/echo")), 2);
    ASSERT_TRUE(RunUntil([&] { return Finished(2); }));

    EXPECT_EQ(results[0].body, "GET ");
    EXPECT_EQ(results[1].body, "POST a=1");
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(results[i].state, host::HTTPRequestStates::Finished) << i;
        EXPECT_EQ(results[i].status, 200) << i;
        EXPECT_LE(results[i].beginFrame, results[i].finishFrame) << i;
        if (i > 0) {
            // The comparison is strict: the next request may not even begin in the frame in which
            // the previous one finished.
            EXPECT_GT(results[i].beginFrame, results[i - 1].finishFrame) << i;
        }
    }
    EXPECT_EQ(server.Count("/echo"), 3);
}

TEST_F(HTTPWrapMgrTest, ErrorsAreResentThreeTimesUnlessAPostMayHaveReachedTheServer) {
    TestHttpServer server;
    struct Case {
        std::string url;
        bool post;
        int retries;
        std::string path;  // requests the server saw, when it was reached
        int served;
    };
    // Nothing listens on the closed port, so even a POST cannot have arrived and is resent. The
    // server counts over the whole test: the dropped GET is seen 1 + 3 = 4 times, and the dropped
    // POST, sent once, brings the count to 5.
    const Case cases[] = {
        {"http://127.0.0.1:" + std::to_string(testsupport::ClosedLoopbackPort()) + "/x", false, 3, "", 0},
        {"http://127.0.0.1:" + std::to_string(testsupport::ClosedLoopbackPort()) + "/x", true, 3, "", 0},
        {server.Url("/drop"), false, 3, "/drop", 4},
        {server.Url("/drop"), true, 0, "/drop", 5},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // A fresh capture per case keeps the retry lines of earlier cases out of the counts.
        testsupport::LogCapture log;
        Queue(i, c.url, c.post ? std::optional<std::vector<uint8_t>>(std::vector<uint8_t>{'p'}) : std::nullopt);
        ASSERT_TRUE(RunUntil([&] { return Finished(i); })) << i;
        EXPECT_EQ(results[i].state, host::HTTPRequestStates::Error) << i;
        for (int n = 1; n <= 3; ++n) {
            EXPECT_EQ(log.Count("HTTPRequest.Send retry " + std::to_string(n)), n <= c.retries ? 1 : 0) << i;
        }
        if (!c.path.empty()) {
            EXPECT_EQ(server.Count(c.path), c.served) << i;
        }
    }
}

TEST_F(HTTPWrapMgrTest, DestroyWithARequestInFlightCallsNothingAndLaterRequestsRun) {
    TestHttpServer server;
    Queue(0, server.Url("/hold"));
    Queue(1, server.Url("/echo"));
    // Waiting for the server's count as well as the begin callback makes sure that the request has
    // really arrived before the queue is destroyed.
    ASSERT_TRUE(RunUntil([&] { return results[0].beginFrame >= 0 && server.Count("/hold") == 1; }));

    testsupport::LogCapture log;
    HTTPWrapMgr::Destroy();
    EXPECT_EQ(log.Count("[HTTPWrapMgr] destroy..."), 1);
    Queue(2, server.Url("/echo"));
    ASSERT_TRUE(RunUntil([&] { return Finished(2); }));
    // A few more frames give a late callback of the destroyed requests the chance to show up.
    for (int i = 0; i < 5; ++i) player.Step(1.0f / 60.0f);
    EXPECT_FALSE(Finished(0));
    EXPECT_EQ(results[1].beginFrame, -1);  // emptied with the queue
    EXPECT_EQ(results[2].body, "GET ");
    EXPECT_EQ(server.Count("/echo"), 1);
}

TEST_F(HTTPWrapMgrTest, AStoppedRequestThatWasNotSentIsNeverSent) {
    TestHttpServer server;
    Queue(0, server.Url("/echo"));
    const int stopped = Queue(1, server.Url("/drop"));
    Queue(2, server.Url("/echo"));
    // No frame has been stepped yet, so the request is still waiting in the queue. Stopping it
    // takes it out without calling either of its callbacks, and its neighbours run as usual.
    HTTPWrapMgr::StopHTTPRequest(stopped);
    HTTPWrapMgr::StopHTTPRequest(99);  // not queued: nothing happens
    ASSERT_TRUE(RunUntil([&] { return Finished(2); }));
    EXPECT_EQ(results[1].beginFrame, -1);
    EXPECT_FALSE(Finished(1));
    EXPECT_EQ(server.Count("/drop"), 0);
    EXPECT_EQ(server.Count("/echo"), 2);
}

TEST_F(HTTPWrapMgrTest, AStoppedRequestInFlightGoesOnToItsEndAndItsFinishCallbackIsCalled) {
    TestHttpServer server;
    const int inFlight = Queue(0, server.Url("/late"));
    Queue(1, server.Url("/echo"));
    ASSERT_TRUE(RunUntil([&] { return results[0].beginFrame >= 0 && server.Count("/late") == 1; }));

    HTTPWrapMgr::StopHTTPRequest(inFlight);
    // The server holds back the answer to /late until AnswerLate is called, so these frames show
    // that stopping neither ends the request early nor frees the queue for the next one.
    for (int i = 0; i < 3; ++i) player.Step(1.0f / 60.0f);
    EXPECT_FALSE(Finished(0)) << "still waiting for its answer";
    EXPECT_EQ(results[1].beginFrame, -1) << "the next waits for it";
    server.AnswerLate();
    ASSERT_TRUE(RunUntil([&] { return Finished(1); }));
    EXPECT_EQ(results[0].state, host::HTTPRequestStates::Finished);
    EXPECT_EQ(results[0].body, "late");
    EXPECT_GT(results[1].beginFrame, results[0].finishFrame);
    EXPECT_EQ(results[1].body, "GET ");
}

}  // namespace

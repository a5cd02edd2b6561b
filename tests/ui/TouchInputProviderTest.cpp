/*
 * Injects fingers and mouse buttons into the engine's input and checks which receivers hear of
 * them, and in what order. Frame clears the log and steps the player once; the dispatcher then
 * calls the registered receivers, and each Recorder appends to that log. Registrations are static
 * state of TouchInputProvider, so the fixture resets them after each test. TouchControl is tested
 * by direct calls, without player or dispatcher.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Player.h"
#include "support/AllocationCounter.h"
#include "support/LogCapture.h"
#include "ui/TouchControl.h"
#include "ui/TouchInputProvider.h"

namespace {

using engine::Input;
using engine::Vector2;
using quillon::ITouchEvent;
using quillon::TouchControl;
using quillon::TouchInputProvider;
using Calls = std::vector<std::string>;

// A receiver that writes "<name> <call> <finger> <x>,<y>" and then runs its reaction.
class Recorder final : public ITouchEvent {
public:
    Recorder(std::string n, Calls& log) : name(std::move(n)), mLog(log) {}
    bool OnTouchBegin(int32_t id, Vector2 p) override {
        Record("begin", id, p);
        return accept;
    }
    void OnTouchMove(int32_t id, Vector2 p) override { Record("move", id, p); }
    void OnTouchEnd(int32_t id, Vector2 p) override { Record("end", id, p); }

    std::string name;
    bool accept = true;
    std::function<void(const std::string& call)> react;

private:
    void Record(const std::string& call, int32_t id, Vector2 p) {
        mLog.push_back(name + " " + call + " " + std::to_string(id) + " " + std::to_string(static_cast<int>(p.x)) +
                       "," + std::to_string(static_cast<int>(p.y)));
        // Runs after the entry is written and while the dispatcher is still calling receivers, so
        // a reaction can register, unregister or throw in mid-dispatch and its own call is still
        // in the log.
        if (react) react(call);
    }
    Calls& mLog;
};

class TouchInputProviderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The dispatcher made by Init is an object in the player's world, so the player is made
        // first and, in TearDown, goes last.
        player = std::make_unique<engine::Player>();
        TouchInputProvider::Init();
    }
    void TearDown() override {
        TouchInputProvider::Reset();
        player.reset();
    }
    // One frame; the calls it made.
    Calls Frame() {
        // Cleared before the step, so the result holds this frame's calls alone.
        log.clear();
        player->Step(1.0f / 60);
        return log;
    }
    Recorder& Receiver(const std::string& name) {
        // Each recorder has its own allocation because the provider and the tests keep its address
        // while this vector grows.
        receivers.push_back(std::make_unique<Recorder>(name, log));
        return *receivers.back();
    }

    std::unique_ptr<engine::Player> player;
    std::vector<std::unique_ptr<Recorder>> receivers;
    Calls log;
};

TEST_F(TouchInputProviderTest, FingersAndMouseButtonsReachTheReceiversThatKeepThem) {
    using Inject = std::function<void(std::vector<Recorder*>&)>;
    // `inject` runs just before its frame, and `calls` must match that frame exactly and in order.
    // A finger stays down across frames until its release.
    struct Step {
        Inject inject;
        Calls calls;
    };
    struct Case {
        const char* what;
        int receivers;  // A, B, C..., registered before the first frame
        std::vector<Step> frames;
    };
    auto nothing = [](std::vector<Recorder*>&) {};
    auto press = [](int id, Vector2 p) { return [=](std::vector<Recorder*>&) { Input::PressTouch(id, p); }; };
    auto move = [](int id, Vector2 p) { return [=](std::vector<Recorder*>&) { Input::MoveTouch(id, p); }; };
    auto release = [](int id) { return [=](std::vector<Recorder*>&) { Input::ReleaseTouch(id); }; };
    auto unregisterOn = [](int who, const char* call) {
        return [=](std::vector<Recorder*>& r) {
            // Looked up when the frame is injected, since the loop makes new recorders for each
            // case. The call that triggers the reaction is still listed; the next one is missing.
            Recorder* self = r[who];
            self->react = [=](const std::string& c) {
                if (c == call) TouchInputProvider::UnregisterTouch(self);
            };
        };
    };
    // A finger is offered to receivers only when it goes down, so the one registered in the first
    // case's second frame hears neither its move nor its end.
    const Case cases[] = {
        {"no receiver while a finger goes down, one registered while it is down",
         0,
         {{press(0, {1, 1}), {}},
          {[](std::vector<Recorder*>& r) { TouchInputProvider::RegisterTouch(r[0]); }, {}},
          {move(0, {2, 2}), {}},
          {release(0), {}}}},
        {"two receivers keep one finger",
         2,
         {{press(0, {10, 20}), {"A begin 0 10,20", "B begin 0 10,20"}},
          {move(0, {30, 40}), {"A move 0 30,40", "B move 0 30,40"}},
          {release(0), {"A end 0 30,40", "B end 0 30,40"}},
          {nothing, {}}}},
        {"a receiver that refuses gets nothing of that touch",
         1,
         {{press(0, {1, 1}), {"A begin 0 1,1"}},
          {release(0), {"A end 0 1,1"}},
          {[](std::vector<Recorder*>& r) {
               r[0]->accept = false;
               Input::PressTouch(0, {1, 1});
           },
           {"A begin 0 1,1"}},
          {move(0, {2, 2}), {}},
          {release(0), {}}}},
        {"a receiver that unregisters in its end",
         2,
         {{press(0, {1, 1}), {"A begin 0 1,1", "B begin 0 1,1"}},
          {unregisterOn(0, "end"), {"A move 0 1,1", "B move 0 1,1"}},
          {release(0), {"A end 0 1,1", "B end 0 1,1"}},
          {press(0, {1, 1}), {"B begin 0 1,1"}}}},
        {"a receiver that unregisters in its move",
         3,
         {{press(0, {1, 1}), {"A begin 0 1,1", "B begin 0 1,1", "C begin 0 1,1"}},
          {unregisterOn(1, "move"), {"A move 0 1,1", "B move 0 1,1", "C move 0 1,1"}},
          {nothing, {"A move 0 1,1", "C move 0 1,1"}},
          {release(0), {"A end 0 1,1", "C end 0 1,1"}}}},
        {"a receiver registered during a begin is offered it",
         1,
         {{[](std::vector<Recorder*>& r) {
               // A's reaction runs inside the dispatch of this begin. B joins the list there and
               // is offered the same begin in the same frame, after A.
               r[0]->react = [r](const std::string& c) {
                   if (c == "begin") TouchInputProvider::RegisterTouch(r[1]);
               };
               Input::PressTouch(0, {1, 1});
           },
           {"A begin 0 1,1", "B begin 0 1,1"}}}},
        {"touches and the mouse in one frame: the touches only",
         1,
         {{[](std::vector<Recorder*>&) {
               // The button stays down after the finger is gone, yet the third frame is silent: a
               // press that arrived along with touches does not become a finger later, so its
               // release gives no end either.
               Input::PressTouch(0, {10, 10});
               Input::SetMousePosition({50, 50});
               Input::PressMouse(0);
           },
           {"A begin 0 10,10"}},
          {release(0), {"A end 0 10,10"}},
          {nothing, {}},
          {[](std::vector<Recorder*>&) { Input::ReleaseMouse(0); }, {}}}},
        {"a button held without touches is finger 0, one end per press",
         1,
         {{[](std::vector<Recorder*>&) {
               // The button number serves as the finger id, so button 2 in the last frame begins
               // finger 2. It begins at (7, 8) because the mouse position stays until set again.
               Input::SetMousePosition({5, 6});
               Input::PressMouse(0);
           },
           {"A begin 0 5,6"}},
          {nothing, {"A move 0 5,6"}},
          {[](std::vector<Recorder*>&) { Input::SetMousePosition({7, 8}); }, {"A move 0 7,8"}},
          {[](std::vector<Recorder*>&) { Input::ReleaseMouse(0); }, {"A end 0 7,8"}},
          {nothing, {}},
          {[](std::vector<Recorder*>&) { Input::PressMouse(2); }, {"A begin 2 7,8"}}}},
        {"a stationary finger moves every frame",
         1,
         {{press(3, {1, 2}), {"A begin 3 1,2"}}, {nothing, {"A move 3 1,2"}}, {nothing, {"A move 3 1,2"}}}},
    };
    for (const Case& c : cases) {
        // Reset comes before `receivers.clear()`, so no recorder is destroyed while the provider
        // still lists it.
        TouchInputProvider::Reset();
        player = std::make_unique<engine::Player>();
        TouchInputProvider::Init();
        receivers.clear();
        std::vector<Recorder*> r;
        for (const char* name : {"A", "B", "C"}) r.push_back(&Receiver(name));
        for (int i = 0; i < c.receivers; ++i) TouchInputProvider::RegisterTouch(r[i]);
        for (size_t f = 0; f < c.frames.size(); ++f) {
            c.frames[f].inject(r);
            EXPECT_EQ(Frame(), c.frames[f].calls) << c.what << ", frame " << f + 1;
        }
        if (c.receivers == 0) {
            EXPECT_TRUE(TouchInputProvider::mTouchItems.empty()) << c.what;
        }
    }
}

TEST_F(TouchInputProviderTest, AThrowingReceiverEndsTheFramesDispatchOnly) {
    testsupport::LogCapture capture;
    Recorder& a = Receiver("A");
    Recorder& b = Receiver("B");
    TouchInputProvider::RegisterTouch(&a);
    TouchInputProvider::RegisterTouch(&b);
    // Clears itself before throwing, so the third frame can show that dispatch goes on as before.
    a.react = [&](const std::string& call) {
        if (call != "move") return;
        a.react = nullptr;
        throw std::runtime_error("receiver broke");
    };
    Input::PressTouch(0, {1, 1});
    Input::PressTouch(1, {2, 2});
    EXPECT_EQ(Frame(), (Calls{"A begin 0 1,1", "B begin 0 1,1", "A begin 1 2,2", "B begin 1 2,2"}));
    // Finger 0 goes to A, then B, before finger 1 is handled. A's throw therefore costs B its move
    // of finger 0 and both receivers their move of finger 1.
    EXPECT_EQ(Frame(), (Calls{"A move 0 1,1"})) << "the rest of the frame is skipped";
    EXPECT_EQ(capture.Count("receiver broke"), 1) << capture.Dump();
    EXPECT_EQ(Frame(), (Calls{"A move 0 1,1", "B move 0 1,1", "A move 1 2,2", "B move 1 2,2"}));
}

TEST_F(TouchInputProviderTest, AReceiverThatIsGoneIsDropped) {
    Recorder& a = Receiver("A");
    TouchInputProvider::RegisterTouch(&a);
    {
        // Destroyed at the end of this block while it still holds finger 0, without a call to
        // UnregisterTouch here.
        Recorder gone("gone", log);
        TouchInputProvider::RegisterTouch(&gone);
        Input::PressTouch(0, {1, 1});
        EXPECT_EQ(Frame(), (Calls{"A begin 0 1,1", "gone begin 0 1,1"}));
    }
    EXPECT_EQ(Frame(), (Calls{"A move 0 1,1"}));
    EXPECT_EQ(TouchInputProvider::mTouchItems.at(0).size(), 1u);
    // After this begin the dead receiver must be out of the registered list too, not just out of
    // finger 0's holders.
    Input::PressTouch(1, {2, 2});
    EXPECT_EQ(Frame(), (Calls{"A move 0 1,1", "A begin 1 2,2"}));
    EXPECT_EQ(TouchInputProvider::mTouchEvents.size(), 1u);
}

// Keeps every finger and counts its calls.
struct Counter final : ITouchEvent {
    // Counting up from zero, the result is at least 1, so the begin is accepted. A Recorder would
    // not do here, as its log strings can allocate.
    bool OnTouchBegin(int32_t, Vector2) override { return ++calls > 0; }
    void OnTouchMove(int32_t, Vector2) override { ++calls; }
    void OnTouchEnd(int32_t, Vector2) override { ++calls; }
    int calls = 0;
};

TEST_F(TouchInputProviderTest, AfterEachFingersFirstTouchTheDispatchAllocatesNothing) {
    Counter a, b;
    TouchInputProvider::RegisterTouch(&a);
    TouchInputProvider::RegisterTouch(&b);
    // Both fingers begin, move in two frames and end, and the fifth frame is quiet. Finger 1 gets
    // its moves although the input leaves it in place.
    auto touch = [&] {
        Input::PressTouch(0, {1, 1});
        Input::PressTouch(1, {2, 2});
        player->Step(1.0f / 60);
        Input::MoveTouch(0, {3, 3});
        player->Step(1.0f / 60);
        player->Step(1.0f / 60);
        Input::ReleaseTouch(0);
        Input::ReleaseTouch(1);
        player->Step(1.0f / 60);
        player->Step(1.0f / 60);
    };
    // The first round lets storage grow to the size it needs; counting starts only after it.
    touch();
    a.calls = 0;
    testsupport::AllocationCounter counter;
    touch();
    EXPECT_EQ(counter.count(), 0u);
    EXPECT_EQ(a.calls, 8) << "two begins, two moves in each of two frames, two ends";
}

TEST_F(TouchInputProviderTest, TheDispatcherIsMadeOnceUnderTheRootObject) {
    // Destroy takes effect during a frame, so one has to pass before the instance reads null.
    engine::Object::Destroy(TouchInputProvider::instance()->gameObject());
    Frame();
    EXPECT_EQ(TouchInputProvider::instance(), nullptr);
    Recorder& a = Receiver("A");
    // Registering works without a dispatcher and lasts until one is made: A gets finger 1 at the
    // end without registering again.
    TouchInputProvider::RegisterTouch(&a);
    Input::PressTouch(0, {1, 1});
    EXPECT_EQ(Frame(), Calls{}) << "nothing is delivered before the dispatcher exists";

    engine::GameObject* root = engine::GameObject::Create("GameApp");
    root->SetActive(false);
    root->AddComponent<quillon::GameApp>()->gamePlay = quillon::GameChoose::Browse;
    root->SetActive(true);
    TouchInputProvider::Init();
    TouchInputProvider* first = TouchInputProvider::instance();
    TouchInputProvider::Init();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(TouchInputProvider::instance(), first);
    EXPECT_EQ(first->gameObject()->name(), "TouchInputProvider");
    EXPECT_EQ(first->transform()->parent(), root->transform());
    // Finger 0 went down while there was no dispatcher, so nobody holds it and its release
    // produces no end.
    Input::ReleaseTouch(0);
    Input::PressTouch(1, {3, 3});
    EXPECT_EQ(Frame(), (Calls{"A begin 1 3,3"}));
}

TEST(TouchControlTest, KeepsOneFingerThatBeginsOnItsBoard) {
    TouchControl control;
    // The board takes in its lower edges and leaves out its upper ones: x = 0 is inside, x = 100
    // is not.
    control.mTouchBoard = {0, 0, 100, 100};
    struct Step {
        const char* what;
        bool fillSecond;  // the second slot holds finger 5 at (9, 9) before the step
        bool begin;       // else an end
        int32_t finger;
        Vector2 pos;
        bool accepted;
        int32_t held, second;
    };
    // The steps share one control, so each starts from the slots the previous one left, and their
    // order matters; -1 is an empty slot.
    const Step steps[] = {
        {"the right edge is outside", false, true, 1, {100, 50}, false, -1, -1},
        {"the top edge is outside", false, true, 1, {50, 100}, false, -1, -1},
        {"the bottom left corner is inside", false, true, 1, {0, 0}, true, 1, -1},
        {"a second begin while one is held", false, true, 2, {50, 50}, false, 1, -1},
        {"another finger's end clears the second slot", true, false, 7, {}, false, 1, -1},
        {"the held finger's end takes the second slot", true, false, 1, {}, false, 5, -1},
        {"the next end empties it", false, false, 5, {}, false, -1, -1},
    };
    for (const Step& s : steps) {
        // Filled by hand, because no begin in these steps reaches the second slot: finger 2 is
        // refused while finger 1 is held.
        if (s.fillSecond) {
            control.mTouchIndex2 = 5;
            control.mLastPos2 = {9, 9};
        }
        if (s.begin) {
            EXPECT_EQ(control.OnTouchBegin(s.finger, s.pos), s.accepted) << s.what;
        } else {
            control.OnTouchEnd(s.finger, s.pos);
        }
        EXPECT_EQ(control.mTouchIndex, s.held) << s.what;
        EXPECT_EQ(control.mTouchIndex2, s.second) << s.what;
    }
    // The last two ends pass an empty position, so (9, 9) can only have come from mLastPos2.
    EXPECT_EQ(control.mLastPos, Vector2(9, 9)) << "the second slot's position came with it";
}

}  // namespace

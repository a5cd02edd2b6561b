/*
 * Exercises the host activity as the engine side sees it: commands go in through Call, CallInt and
 * CallString, and answers come back as messages to a named object and method. Answers are queued
 * and delivered when the player steps a frame, so a test must name the receiver with init_host and
 * then run a frame before it looks at what was heard. The activity and the message table are
 * static, so the fixture resets both around its own player.
 */
#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Messages.h"
#include "engine/Player.h"
#include "host/HostActivity.h"
#include "host/HostMethods.h"

namespace {

using host::HostActivity;

// Adds no behaviour; it only gives the message handler a component to be registered on.
class Receiver final : public engine::Behaviour {};

class HostActivityTest : public ::testing::Test {
protected:
    // The object and method names must equal those InitHost passes, or the answers find no
    // handler.
    void SetUp() override {
        HostActivity::Reset();
        player = std::make_unique<engine::Player>();
        Receiver* r = engine::GameObject::Create("iap_android")->AddComponent<Receiver>();
        engine::Messages::Register(r, "CallbackFromPlugin", [this](const std::any& data) {
            heard.push_back(std::any_cast<std::string>(data));
            frames.push_back(player->frame());
        });
    }
    // The handler refers to this fixture and its player, so the queued answers and the handler go
    // before the player does.
    void TearDown() override {
        HostActivity::Reset();
        engine::Messages::Reset();
        player.reset();
    }
    void Frame() { player->Step(1.0f / 60.0f); }
    void InitHost() { HostActivity::Call("init_host", {"iap_android", "CallbackFromPlugin"}); }

    std::unique_ptr<engine::Player> player;
    std::vector<std::string> heard;
    std::vector<int> frames;  // the frame each answer came in
};

// The first answer is given before init_host and must be kept, not dropped, and later come out
// ahead of the second.
TEST_F(HostActivityTest, AnswersWaitForTheReceiverAndGoOutAtTheNextFrameInOrder) {
    HostActivity::Answer("a 1");
    Frame();
    EXPECT_TRUE(heard.empty()) << "no receiver named yet";
    InitHost();
    EXPECT_EQ(HostActivity::callbackObject(), "iap_android");
    EXPECT_EQ(HostActivity::callbackMethod(), "CallbackFromPlugin");
    HostActivity::Answer("b 2");
    EXPECT_TRUE(heard.empty()) << "never during the call";
    // The number is taken before the step, so both answers are expected in the very next frame and
    // not one frame apart.
    const int next = player->frame() + 1;
    Frame();
    EXPECT_EQ(heard, (std::vector<std::string>{"a 1", "b 2"}));
    EXPECT_EQ(frames, (std::vector<int>{next, next}));
    // A further frame must not deliver the same answers again.
    Frame();
    EXPECT_EQ(heard.size(), 2u);
    EXPECT_EQ(HostActivity::waitingAnswers(), 0u);

    // A new player gets the answers too.
    player = std::make_unique<engine::Player>();
    Receiver* r = engine::GameObject::Create("iap_android")->AddComponent<Receiver>();
    engine::Messages::Register(r, "CallbackFromPlugin",
                               [this](const std::any& data) { heard.push_back(std::any_cast<std::string>(data)); });
    HostActivity::Answer("c");
    Frame();
    EXPECT_EQ(heard.back(), "c");
}

TEST_F(HostActivityTest, TheDeviceAnswersItsMethodsAndRecordsEveryCall) {
    InitHost();
    HostActivity::deviceId = "dev";
    HostActivity::adId = "";
    HostActivity::eea = "1";
    HostActivity::commandResults["npa"] = 1;
    EXPECT_EQ(HostActivity::CallString("GetUniquePsuedoID"), "dev");
    EXPECT_EQ(HostActivity::CallString("GetAdID"), "");
    // A method without a set answer gives an empty string, just as a command without a set result
    // gives 0 below.
    EXPECT_EQ(HostActivity::CallString("other"), "");
    EXPECT_EQ(HostActivity::CallInt("cmd_host", {"npa", ""}), 1);
    EXPECT_EQ(HostActivity::CallInt("cmd_host", {"isCN", ""}), 0);
    HostActivity::Call("CheckForConsent");
    // A restore answers once for each owned purchase, in list order, with the entry's text after
    // the tag.
    HostActivity::owned = {"p r1 t s", "q r2 t s"};
    HostActivity::CallInt("cmd_host", {"restore", ""});
    HostActivity::CallInt("cmd_host", {"buy", "gem 0 0"});
    HostActivity::storeMode = HostActivity::StoreMode::Error;
    HostActivity::storeError = "no money";
    HostActivity::CallInt("cmd_host", {"buy", "gem 0 0"});
    // A silent store records the command but never answers, so six commands lead to only five
    // answers.
    HostActivity::storeMode = HostActivity::StoreMode::Silent;
    HostActivity::CallInt("cmd_host", {"buy", "gem 0 0"});
    // One frame delivers everything queued so far, in the order of the commands.
    Frame();
    EXPECT_EQ(heard, (std::vector<std::string>{"eea 1", "buy_rst p r1 t s", "buy_rst q r2 t s",
                                               "buy_rst gem order-1 token-1 sig-1", "buy_err no money"}));
    EXPECT_EQ(HostActivity::commands(),
              (std::vector<std::string>{"npa|", "isCN|", "restore|", "buy|gem 0 0", "buy|gem 0 0", "buy|gem 0 0"}));
    EXPECT_TRUE(HostActivity::WasCalled("GetAdID"));
    EXPECT_FALSE(HostActivity::WasCalled("ShowGDPR"));
    // The count includes init_host: 1 + 3 CallString + 2 CallInt + 1 consent check + 1 restore + 3
    // purchases = 11.
    EXPECT_EQ(HostActivity::calls().size(), 11u);
}

// The chooser is the recorded activity, and the intent to send is reached only through its target.
TEST_F(HostActivityTest, StartedActivitiesAreRecordedWithTheChooserAroundItsIntent) {
    host::Intent send;
    send.putExtra(host::Intent::EXTRA_TEXT, "hello");
    send.setType("text/plain");
    send.setAction(host::Intent::ACTION_SEND);
    HostActivity::StartActivity(host::Intent::CreateChooser(send, "Share"));
    // The size is asserted first because the next line takes the first element by reference. That
    // reference is not used after the Reset below.
    ASSERT_EQ(HostActivity::startedActivities().size(), 1u);
    const host::Intent& chooser = HostActivity::startedActivities()[0];
    EXPECT_EQ(chooser.action, host::Intent::ACTION_CHOOSER);
    EXPECT_EQ(chooser.Extra(host::Intent::EXTRA_TITLE), "Share");
    ASSERT_TRUE(chooser.target);
    EXPECT_EQ(chooser.target->className, "android.content.Intent");
    EXPECT_EQ(chooser.target->Extra(host::Intent::EXTRA_TEXT), "hello");
    // An extra that was not put reads as an empty string.
    EXPECT_EQ(chooser.target->Extra("missing"), "");
    EXPECT_EQ(chooser.target->type, "text/plain");
    EXPECT_EQ(chooser.target->action, host::Intent::ACTION_SEND);
    HostActivity::Reset();
    EXPECT_TRUE(HostActivity::startedActivities().empty());
}

}  // namespace

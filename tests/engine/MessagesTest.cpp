/*
 * Sends messages by object name and method name and checks which components receive them. Listen
 * registers a handler that appends its tag and any string data to got, so the order of delivery
 * can be compared as well as the returned count.
 */
#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Messages.h"
#include "engine/Player.h"

namespace {

using engine::GameObject;
using engine::Messages;

class Receiver final : public engine::Behaviour {};

class MessagesTest : public ::testing::Test {
protected:
    // The registry is static and its handlers capture this fixture, so they must go before the
    // fixture does.
    void TearDown() override { Messages::Reset(); }
    engine::Player player;
    std::vector<std::string> got;

    Receiver* Listen(GameObject* go, const std::string& tag, const char* method = "Ping") {
        Receiver* r = go->AddComponent<Receiver>();
        Messages::Register(r, method, [this, tag](const std::any& data) {
            got.push_back(tag + (data.has_value() ? "=" + std::any_cast<std::string>(data) : ""));
        });
        return r;
    }
};

TEST_F(MessagesTest, TheFirstActiveObjectOfTheNameGetsItOnEveryHandlingComponent) {
    GameObject* parent = GameObject::Create("Parent");
    GameObject* off = GameObject::Create("Off");
    off->SetActive(false);
    // Active itself but under an inactive parent, so it is passed over although it was created
    // first.
    GameObject* underOff = GameObject::Create("Target", off);
    GameObject* child = GameObject::Create("Target", parent);
    GameObject* later = GameObject::Create("Target");
    Listen(underOff, "underOff");
    Listen(child, "first");
    Listen(child, "second");
    Listen(child, "other", "Pong");
    Listen(later, "later");

    // Two, because the third component on child listens for Pong, and the search stops at the
    // first active object.
    EXPECT_EQ(Messages::SendMessage("Target", "Ping", std::string("x")), 2);
    EXPECT_EQ(got, (std::vector<std::string>{"first=x", "second=x"}));
    got.clear();
    EXPECT_EQ(Messages::SendMessage("Nobody", "Ping"), 0);
    EXPECT_EQ(Messages::SendMessage("Parent", "Ping"), 0) << "no handler there";
    child->SetActive(false);
    EXPECT_EQ(Messages::SendMessage("Target", "Ping"), 1);
    EXPECT_EQ(got, std::vector<std::string>{"later"});
}

TEST_F(MessagesTest, AHandlerIsReplacedRemovedAndGoesWithItsComponent) {
    GameObject* go = GameObject::Create("T");
    Receiver* r = Listen(go, "old");
    // The same component and method again, so this takes the place of the handler Listen added.
    Messages::Register(r, "Ping", [this](const std::any&) { got.push_back("new"); });
    Messages::SendMessage("T", "Ping");
    EXPECT_EQ(got, std::vector<std::string>{"new"});
    Messages::Unregister(r, "Ping");
    EXPECT_EQ(Messages::SendMessage("T", "Ping"), 0);

    Receiver* doomed = Listen(go, "doomed");
    engine::Object::DestroyImmediate(doomed);
    EXPECT_EQ(Messages::SendMessage("T", "Ping"), 0);
}

}  // namespace

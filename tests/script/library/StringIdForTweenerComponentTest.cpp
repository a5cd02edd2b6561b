/*
 * Checks that asking one object twice gives the same component, that two objects carry different
 * ids, and that an id is 32 lowercase hex digits with no repeat over a thousand draws.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "engine/GameObject.h"
#include "engine/Player.h"
#include "script/library/StringIdForTweenerComponent.h"

namespace {

using quillon::StringIdForTweenerComponent;

TEST(StringIdForTweenerComponentTest, EveryComponentHasItsOwnHexId) {
    engine::Player player;
    engine::GameObject* a = engine::GameObject::Create("a");
    engine::GameObject* b = engine::GameObject::Create("b");
    auto* first = StringIdForTweenerComponent::CheckArg(a);
    auto* second = StringIdForTweenerComponent::CheckArg(b);
    EXPECT_EQ(StringIdForTweenerComponent::CheckArg(a), first);
    EXPECT_NE(first->StringIdForTweener, second->StringIdForTweener);

    const std::regex hex("^[0-9a-f]{32}$");
    std::set<std::string> ids{first->StringIdForTweener, second->StringIdForTweener};
    for (int i = 0; i < 1000; ++i) ids.insert(StringIdForTweenerComponent::Generate());
    // Two component ids plus 1000 generated ones; the set drops duplicates, so a single collision
    // would leave 1001.
    EXPECT_EQ(ids.size(), 1002u);
    for (const std::string& id : ids) EXPECT_TRUE(std::regex_match(id, hex)) << id;
}

}  // namespace

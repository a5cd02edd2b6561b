// The monster behaviour of the tree demon (kind 2004): grabs bubbles with its hands. For now it has the
// base's behaviour: its object, body and life bar are found and it takes hits; what it
// does in its rounds comes with the monsters.
#pragma once

#include <string_view>

#include "puzzle/board/EntityAIHandler.h"
#include "puzzle/board/KindViews.h"
#include "puzzle/board/PlaceholderLog.h"

namespace quillon {

class TreeDemonAIHandler : public EntityAIHandler {
    ENGINE_TYPE(TreeDemonAIHandler, EntityAIHandler, "")
public:
    static constexpr std::string_view kTemplate = "addons/briskos/TreeAICreator";
    static constexpr std::string_view kBodyPath = "TREE";

    TreeDemonAIHandler() = default;
    static void DescribeFields(engine::FieldList& fields) { EntityAIHandler::DescribeFields(fields); }
    static TreeDemonAIHandler* Create(engine::GameObject* parent) {
        return KindViews::Spawn<TreeDemonAIHandler>(parent, kTemplate);
    }
    // Turns the eyes to the aim; the eyes come with the monster's own visuals, so the
    // call is recorded for now (PlaceholderLog).
    void SetEyePosition(const engine::Vector3& direction) {
        PlaceholderLog::Add(this, "SetEyePosition", static_cast<int32_t>(direction.x * 1000));
    }

protected:
    void Awake() override { FindParts(kBodyPath); }
};

}  // namespace quillon

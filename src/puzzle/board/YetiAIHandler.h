// The monster behaviour of the yeti (kind 2009): the common set-up of a monster (its body
// on "YETI" and its life bar) and the base's behaviour, nothing of its own. Nothing places
// it: a kind-2009 cell shows a plain sprite.
#pragma once

#include <string_view>

#include "puzzle/board/EntityAIHandler.h"

namespace quillon {

class YetiAIHandler : public EntityAIHandler {
    ENGINE_TYPE(YetiAIHandler, EntityAIHandler, "")
public:
    static constexpr std::string_view kBodyPath = "YETI";

    YetiAIHandler() = default;
    static void DescribeFields(engine::FieldList& fields) { EntityAIHandler::DescribeFields(fields); }

protected:
    void Awake() override { FindParts(kBodyPath); }
};

}  // namespace quillon

// A monster behaviour for the round tests: it counts what the monster round asks of it
// and may run the test's own step when it acts.
#pragma once

#include <functional>

#include "engine/GameObject.h"
#include "puzzle/board/BubbleWidget.h"
#include "puzzle/board/EntityAIHandler.h"

namespace testsupport {

// Puts a new behaviour T on `cell` in place of its kind object (back to its pool).
template <class T>
T* AttachMonster(quillon::BubbleWidget* cell) {
    if (!cell) return nullptr;
    cell->InitBubbleEtc();
    engine::GameObject* go = engine::GameObject::Create("bossai", cell->gameObject());
    auto* monster = go->AddComponent<T>();
    monster->mBubbleParent = cell;
    cell->mBubbleEtc = go;
    return monster;
}

class RoundProbe : public quillon::EntityAIHandler {
    ENGINE_TYPE(RoundProbe, quillon::EntityAIHandler, "Tests")
public:
    void SpellCast() override {
        ++casts;
        if (onCast) onCast();
    }
    void SkipCast() override { ++skips; }
    void InitBoard() override { ++setUps; }
    int Rounds() const { return casts + skips; }

    int setUps = 0, casts = 0, skips = 0;
    std::function<void()> onCast;
};

}  // namespace testsupport

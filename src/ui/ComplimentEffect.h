// The praise word shown after a combo (Good to Amesome) and the moves-left notices: a
// pooled notice that pops, rises, fades and returns itself to the object pool, 1 s in all.
// Playing it again during a run restarts it; the earlier run is dropped, not completed.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/Behaviour.h"
#include "ui/LazyTexture.h"

namespace quillon {

class ComplimentEffect : public engine::Behaviour {
    ENGINE_TYPE(ComplimentEffect, engine::Behaviour, "")
public:
    // By praise kind.
    static constexpr std::array<std::string_view, 6> FileUri{
        "addons/briskos/PS_A1_Good",  "addons/briskos/PS_A2_Great",   "addons/briskos/PS_A3_Cool",
        "addons/briskos/PS_A4_Nice",  "addons/briskos/PS_A5_Amazing", "addons/briskos/PS_A6_Amesome"};
    // 5 and 10 moves left.
    static constexpr std::array<std::string_view, 2> MovesLeftUri{"addons/briskos/PS_5MovesLeft",
                                                                  "addons/briskos/PS_10MovesLeft"};
    static constexpr float kPopScale = 1.2f;
    static constexpr float kPopTime = 0.1f;
    static constexpr float kRise = 0.05f;
    static constexpr float kRiseTime = 0.5f;
    static constexpr float kFadeAt = 0.6f;
    static constexpr float kFadeTime = 0.4f;

    ComplimentEffect() = default;
    // Templates: "playOnAwake".
    static void DescribeFields(engine::FieldList& fields);

    // The notice of praise kind `shape` under `parent2` at its origin; none (logged) for a
    // kind outside the table or when the pool gives nothing.
    static ComplimentEffect* Create(engine::GameObject* parent2, int32_t shape);
    // The same for the moves-left notices, `shape` 0 or 1.
    static ComplimentEffect* CreateMovesLeft(engine::GameObject* parent2, int32_t shape);

    void Play();
    // The end of the notice: back to the pool.
    void Callback();

    bool playOnAwake = false;
    engine::Ref<engine::Transform> mTrans;
    engine::Ref<engine::Transform> mComboTrans;  // child "TEXT"
    engine::Ref<LazyTexture> mComboTex;          // on "TEXT"

protected:
    void Awake() override;
    void OnEnable() override;

private:
    template <size_t N>
    static ComplimentEffect* Spawn(engine::GameObject* parent2, const std::array<std::string_view, N>& table,
                                   int32_t shape);
    std::string mKey;
};

}  // namespace quillon

// The turn pump: one object per step of a turn (idle, match, cloud, create, end, clear,
// fail), each asked once a frame by the controller's pump routine for the step of the
// next frame. A step that waits returns itself until its condition holds; none blocks.
// The controller creates one of each and keeps them for its life. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/GameObject.h"

namespace quillon {

class BubblePuzzle;
class BubbleWidget;

enum class PUMP_STATE : uint8_t { PLAY = 0, IDLE = 1, WAIT = 2, DROP = 3, MATCH = 4, CLOUD = 5, CREATE = 6, END = 7, CLEAR = 8, FAIL = 9 };

class GamePump {
public:
    virtual ~GamePump() = default;
    virtual PUMP_STATE State() const = 0;
    virtual GamePump* Next() = 0;
    virtual void ResetPump() {}
    virtual void Init() {}

    // The running controller.
    static BubblePuzzle* PC();
    // After a completed turn: clear, fail or idle.
    static GamePump* GetNext();
};

class IdlePump final : public GamePump {
public:
    PUMP_STATE State() const override { return PUMP_STATE::IDLE; }
    GamePump* Next() override { return this; }
};

class MatchPump final : public GamePump {
public:
    using BubbleList = std::vector<engine::Ref<BubbleWidget>>;
    // A falling group: its first bubble and the bubbles that fall with it.
    struct DropGroup {
        engine::Ref<BubbleWidget> key;
        BubbleList bubbles;
    };
    using DropMap = std::vector<DropGroup>;

    PUMP_STATE State() const override { return PUMP_STATE::MATCH; }
    GamePump* Next() override;
    void ResetPump() override;
    void Init() override;

    void SetUnlinkBubbles(const DropMap& dropBubbles, const BubbleList& wingBubbles, const BubbleList& itemPlusBubbles);
    // A new group of `drops` keyed by `key`, its list taken from the spare lists.
    DropGroup& AddDropGroup(DropMap& drops, BubbleWidget* key);
    // Empties `drops`, keeping the groups' lists for later turns.
    void RecycleDropGroups(DropMap& drops);
    const DropMap& GetUnlinkBubbles() const { return mDropBubbles; }
    void SetBossDeadTime(bool isBossDeadOver, float waitTime) {
        mIsBossDeadOver = isBossDeadOver;
        mBossDeadTime = waitTime;
    }
    void SetBlockerOver(bool isBlockerOver, float waitTime) {
        mIsBlockerOver = isBlockerOver;
        mBlockerTime = waitTime;
    }
    // Completion of the drop.
    void Callback(float returnDropTime);

    DropMap mDropBubbles;
    BubbleList mWingBubbles;
    BubbleList mItemPlusBubbles;
    bool mIsWait = false;
    bool mIsDropOver = false;
    bool mIsFinished = false;
    bool mIsBossDeadOver = false;
    float mBossDeadTime = 0;
    float mBlockerTime = 0;
    bool mIsBlockerOver = false;
    int32_t matchCount = 0;

private:
    std::vector<BubbleList> mSpareLists;
};

class CloudPump final : public GamePump {
public:
    PUMP_STATE State() const override { return PUMP_STATE::CLOUD; }
    GamePump* Next() override;
    void ResetPump() override {
        mWaitPopTime = 0;
        mIsWait = false;
    }
    // Completion of the cloud pops.
    void Callback(float returnPopTime) {
        if (returnPopTime > 0) mWaitPopTime = returnPopTime;
    }

    bool mIsWait = false;
    float mWaitPopTime = 0;
};

class CreateBubblePump final : public GamePump {
public:
    PUMP_STATE State() const override { return PUMP_STATE::CREATE; }
    GamePump* Next() override;
};

class EndPump final : public GamePump {
public:
    PUMP_STATE State() const override { return PUMP_STATE::END; }
    GamePump* Next() override;
    void ResetPump() override { mIsWait = mIsFinished = false; }
    // Completion of the board scroll.
    void Callback(float returnPopTime);

    bool mIsWait = false;
    bool mIsFinished = false;
};

class ClearStatePump final : public GamePump {
public:
    PUMP_STATE State() const override { return PUMP_STATE::CLEAR; }
    GamePump* Next() override;
    void ResetPump() override {
        mWaitTime = 0;
        mIsWaitOver = false;
    }
    void SetWaitTime(bool isWait, float waitTime) {
        mWaitTime = waitTime;
        mIsWaitOver = isWait;
    }

    bool mIsWaitOver = false;  // a wait is pending
    float mWaitTime = 0;
};

class FailPump final : public GamePump {
public:
    PUMP_STATE State() const override { return PUMP_STATE::FAIL; }
    GamePump* Next() override;
};

// What a rotary wheel's turn leaves without hold, handed to the controller's drop. Not a
// turn pump: the wheels turn on a timer of their own.
class RotaryWheelPump {
public:
    void SetUnlinkBubbles(const MatchPump::DropMap& dropBubbles, const MatchPump::BubbleList& wingBubbles,
                          const MatchPump::BubbleList& itemPlusBubbles);
    MatchPump::DropMap& GetUnlinkBubbles() { return mDropBubbles; }
    void ResetPump();
    // The drop empties the three containers as it takes them.
    void DropCallback(BubblePuzzle& pc);

    MatchPump::DropMap mDropBubbles;
    MatchPump::BubbleList mWingBubbles;
    MatchPump::BubbleList mItemPlusBubbles;
};

}  // namespace quillon

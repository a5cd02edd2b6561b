// The illustration of a dialogue step: where its window sits, a map position to move
// to, and how it shows (popup, circle or finger mask, finger trigger).
#pragma once

#include "data/Storyteller.h"
#include "engine/Math.h"
#include "engine/NodeGraph.h"

namespace quillon::Storyteller {

class IllustrateNode : public engine::Node {
public:
    IllustrateNode() { AddOutput("mOutput"); }

    float WindowPosY() const { return mPosY; }
    bool GetIsMapOffset() const { return mMapIsOffset; }
    bool GetIsMapMoveAtOnce() const { return mMapMoveAtOnce; }
    bool GetIsPopupType() const { return mIsPopupType; }
    bool GetIsCircleMask() const { return mIsCircleMask; }
    bool GetIsFingerMask() const { return mIsFingerMask; }
    void MoveAndPivotPosition() {}
    void MoveAndFingerTrigger() {}

    float mPosY = 0;
    engine::Vector2 mMapPosition;
    bool mMapIsOffset = false;
    bool mMapMoveAtOnce = false;
    bool mIsPopupType = false;
    bool mIsCircleMask = false;
    bool mIsFingerMask = false;
    FingerTrigger mGotoTrigger = FingerTrigger::None;
};

}  // namespace quillon::Storyteller

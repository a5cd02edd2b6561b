#include "tween/Tweens.h"

namespace tween {

void Tweens::Init(bool recycleAllByDefault, bool useSafeMode, LogBehaviour logBehaviour) {
    sInitialized = true;
    sRecycle = recycleAllByDefault;
    sSafeMode = useSafeMode;
    sLog = logBehaviour;
}

void Tweens::SetTweensCapacity(int tweeners, int sequences) {
    sTweeners = tweeners;
    sSequences = sequences;
}

void Tweens::Reset() {
    sInitialized = sRecycle = sSafeMode = false;
    sLog = LogBehaviour::Default;
    sTweeners = 200;
    sSequences = 50;
}

}  // namespace tween

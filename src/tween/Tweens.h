// Stand-in for the tween library: global set-up and capacities for now.
#pragma once

namespace tween {

enum class LogBehaviour { Default, Verbose, ErrorsOnly };

class Tweens {
public:
    static void Init(bool recycleAllByDefault, bool useSafeMode, LogBehaviour logBehaviour);
    static void SetTweensCapacity(int tweeners, int sequences);

    static bool initialized() { return sInitialized; }
    static bool recycling() { return sRecycle; }
    static bool safeMode() { return sSafeMode; }
    static LogBehaviour logBehaviour() { return sLog; }
    static int tweenerCapacity() { return sTweeners; }
    static int sequenceCapacity() { return sSequences; }
    static void Reset();

private:
    static inline bool sInitialized = false;
    static inline bool sRecycle = false;
    static inline bool sSafeMode = false;
    static inline LogBehaviour sLog = LogBehaviour::Default;
    static inline int sTweeners = 200;
    static inline int sSequences = 50;
};

}  // namespace tween

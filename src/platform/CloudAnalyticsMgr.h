// Analytics holder: on its first frame it starts the SDK's dependency check; when the
// check reports the dependencies available it sets the SDK up (collection on, the
// platform as sign-up method, the bridge's device id as user id, a 30-minute session)
// and from then on sends the game's free events, whose parameters come from a flat JSON
// object, and the level-up event. Events sent before that, or after a failed check, are
// dropped with a warning, not queued.
//
// The check answers on a task thread. Its continuation only stores the status; the
// set-up runs on the main thread in the next frame, so the SDK, the device id and the
// platform name are only touched there. Everything else is main-thread only.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "host/AnalyticsSdk.h"

namespace quillon {

class CloudAnalyticsMgr : public engine::Behaviour {
    ENGINE_TYPE(CloudAnalyticsMgr, engine::Behaviour, "")
public:
    static constexpr std::chrono::minutes kSessionTimeout{30};

    static inline CloudAnalyticsMgr* mInstance = nullptr;
    // The check's result; Other until it has answered.
    static inline std::atomic<host::DependencyStatus> mDependencyStatus{host::DependencyStatus::Other};
    // Set once, last, when the SDK is set up; never cleared in a run.
    static inline std::atomic<bool> analyticsInitialized{false};
    // The parameters of the free event being sent; one list, refilled for each event.
    static inline std::vector<host::AnalyticsParameter> pl;

    static void Init();
    // The manager's scene object; null before Init.
    static engine::GameObject* GetGameObject();
    // Releases the SDK's default application object (on quit).
    static void ReleaseApp();

    // The event `e` with the members of the JSON object `jsonDataString` as text
    // parameters, in document order: a string's characters, a number as written, other
    // values as compact JSON. Not JSON: an error line and no event; JSON that is no
    // object, or no text at all: no event and no line. A name holding "Adward" is also
    // logged by the host activity as an ad impression.
    static void LogEvent(std::string_view e, std::string_view jsonDataString);
    // The SDK's level-up event (level, character), then the host's achievement log.
    static void EventLevelUp(int64_t lvl, std::string_view str);

    // The SDK set-up; main thread.
    void InitializeAnalytics();

    // Back to the state of a fresh start (tests).
    static void Reset();

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    // Set by the check's continuation after it stored the status.
    static inline std::atomic<bool> sCheckAnswered{false};
    bool mAnswerTaken = false;
    // The answer is taken from the frame after the check started, however fast it came.
    bool mStartFrame = false;
};

}  // namespace quillon

// An engine operation that completes over frames. The player advances every
// operation in flight once per frame (after the every-frame callbacks); a routine
// may yield one and resumes once it is done.
#pragma once

#include <functional>
#include <memory>

#include "engine/Routine.h"

namespace engine {

class AsyncOperation : public YieldInstruction, public std::enable_shared_from_this<AsyncOperation> {
public:
    AsyncOperation() = default;
    ~AsyncOperation() override = default;

    bool isDone() const { return mDone; }
    float progress() const { return mDone ? 1.0f : mProgress; }
    int priority = 0;
    bool allowSceneActivation = true;
    bool keepWaiting() const override { return !mDone; }

    // Called once, on the main thread, when the operation completes.
    std::function<void(AsyncOperation&)> completed;

    // Starts advancing the operation each frame.
    static void Track(const std::shared_ptr<AsyncOperation>& op);
    // Advances every tracked operation once; the player calls it every frame.
    static void TickAll();
    static size_t InFlight();
    static void ClearAll();

    // Finishes the operation now (tests, synchronous paths).
    void Complete();

protected:
    // One frame of work; true when the operation is done.
    virtual bool Advance() { return true; }
    void set_progress(float p) { mProgress = p; }

private:
    bool mDone = false;
    float mProgress = 0;
};

}  // namespace engine

// Base of every load handle of the content pipeline: the caller polls `IsDone`, reads
// the result through `asset` and releases the handle once per reference it holds.
// The working request kinds are not built yet; until they are, loads hand out a
// `PendingRequest`, which stays in flight until the pipeline (or a test) finishes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/Object.h"
#include "engine/Routine.h"

namespace quillon {

class Request : public engine::YieldInstruction {
public:
    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;

    // Number of holders; every holder calls `Release` once.
    int32_t RefCount = 0;

    virtual bool IsDone() const { return false; }
    // The loaded engine object; null until done, or when the load produced nothing.
    virtual engine::Object* asset() const { return nullptr; }

    void AddRef() { ++RefCount; }
    // One holder lets go. At 0 a done request is disposed; one that is not done yet
    // stays with whoever finishes it.
    void Release();
    void Clear() { RefCount = 0; }

    // A routine that yields a request resumes once it is done.
    bool keepWaiting() const override { return !IsDone(); }

protected:
    Request() = default;
    ~Request() override = default;
    virtual void OnDispose() {}
};

// A load in flight until `Finish`; the request that loads hand out for now.
class PendingRequest final : public Request {
public:
    // A new request for `name` with one reference, in flight.
    static PendingRequest* New(std::string_view name);
    // The oldest request in flight for `name`, or null.
    static PendingRequest* Find(std::string_view name);
    static size_t PendingCount();
    // Frees every request still in flight (tests and a fresh start); handles on them
    // must be dropped first.
    static void ResetAll();

    const std::string& name() const { return mName; }
    bool IsDone() const override { return mDone; }
    engine::Object* asset() const override { return mAsset.get(); }

    // Ends the load with `obj` (null for a load that produced nothing). A request that
    // nobody holds any more goes at once. A second call does nothing.
    void Finish(engine::Object* obj);

protected:
    void OnDispose() override;

private:
    explicit PendingRequest(std::string_view name) : mName(name) {}
    ~PendingRequest() override = default;

    std::string mName;
    engine::Ref<engine::Object> mAsset;
    bool mDone = false;
};

}  // namespace quillon

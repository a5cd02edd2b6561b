/*
 * Passes log messages to one sink and then to the registered hooks. Write delivers at once on the
 * main thread; on another thread it copies the message into a mutex-guarded queue that
 * DeliverQueued empties later. A main-thread message can therefore overtake older ones still
 * queued. DeliverQueued does not check its thread, so the caller must run it on the main thread.
 */
#include "engine/Debug.h"

#include <mutex>
#include <thread>
#include <vector>

namespace engine {
namespace {

struct Queued {
    LogType type;
    std::string text;
    std::string stack;
};

struct LogState {
    std::mutex lock;  // guards `queued` only; hooks and sink are main-thread state
    std::vector<Queued> queued;
    std::vector<std::pair<int, LogHook>> hooks;
    std::function<void(LogType, std::string_view)> sink;
    // Starts as whichever thread first touches the state; SetMainThread replaces it.
    std::thread::id mainThread = std::this_thread::get_id();
    int nextHookId = 1;
};

LogState& State() {
    static LogState state;
    return state;
}

void Deliver(LogState& s, LogType type, std::string_view text, std::string_view stack) {
    if (s.sink) s.sink(type, text);
    // A hook may add or remove hooks while it runs: walk by index over a stable count.
    const size_t count = s.hooks.size();
    // The count is taken before the walk, so a hook added by a hook first sees the next message.
    // The second bound stops the walk when removals shrink the list.
    for (size_t i = 0; i < count && i < s.hooks.size(); ++i) {
        s.hooks[i].second(text, stack, type);
    }
}

}  // namespace

void Debug::Write(LogType type, std::string_view text, std::string_view stack) {
    LogState& s = State();
    if (std::this_thread::get_id() != s.mainThread) {
        std::lock_guard<std::mutex> guard(s.lock);
        // Copies both texts, because the caller's views may be gone by the time the queue is
        // delivered.
        s.queued.push_back({type, std::string(text), std::string(stack)});
        return;
    }
    Deliver(s, type, text, stack);
}

void Debug::Log(std::string_view text) { Write(LogType::Log, text); }
void Debug::LogWarning(std::string_view text) { Write(LogType::Warning, text); }
void Debug::LogError(std::string_view text) { Write(LogType::Error, text); }
void Debug::LogException(std::string_view text) { Write(LogType::Exception, text); }

int Debug::AddLogHook(LogHook hook) {
    LogState& s = State();
    const int id = s.nextHookId++;
    s.hooks.emplace_back(id, std::move(hook));
    return id;
}

void Debug::RemoveLogHook(int id) {
    auto& hooks = State().hooks;
    for (auto it = hooks.begin(); it != hooks.end(); ++it) {
        if (it->first == id) {
            hooks.erase(it);
            return;
        }
    }
}

void Debug::SetSink(std::function<void(LogType, std::string_view)> sink) { State().sink = std::move(sink); }

void Debug::DeliverQueued() {
    LogState& s = State();
    std::vector<Queued> batch;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        if (s.queued.empty()) return;
        // Takes the whole queue and releases the lock before delivery, so other threads can keep
        // logging while hooks run. What they add waits for the next call.
        batch.swap(s.queued);
    }
    for (const Queued& q : batch) Deliver(s, q.type, q.text, q.stack);
}

void Debug::SetMainThread() { State().mainThread = std::this_thread::get_id(); }

std::string_view Debug::LevelName(LogType type) {
    switch (type) {
        case LogType::Error: return "error";
        case LogType::Assert: return "assert";
        case LogType::Warning: return "warning";
        case LogType::Log: return "info";
        case LogType::Exception: return "exception";
    }
    // Reached only by a value outside the enumerators, such as one cast from an int.
    return "info";
}

}  // namespace engine

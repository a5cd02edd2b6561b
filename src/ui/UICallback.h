// A callback slot of the UI framework: an engine object and a plain function that gets
// it. Copying and calling allocate nothing, a callback whose object is gone calls
// nothing, and two callbacks are equal when they name the same object and function, so
// lists of them can refuse duplicates.
#pragma once

#include "engine/Object.h"

namespace quillon {

template <class... Args>
class UICallback {
public:
    using Function = void (*)(engine::Object* owner, Args... args);

    UICallback() = default;
    UICallback(std::nullptr_t) {}
    UICallback(engine::Object* owner, Function function) : mOwner(owner), mFunction(owner ? function : nullptr) {}

    // The member function `Method` of `owner`.
    template <auto Method, class T>
    static UICallback Bind(T* owner) {
        return UICallback(owner, [](engine::Object* o, Args... args) { (static_cast<T*>(o)->*Method)(args...); });
    }

    explicit operator bool() const { return mFunction && mOwner; }
    bool operator==(const UICallback& other) const {
        return mFunction == other.mFunction && mOwner.get() == other.mOwner.get();
    }
    engine::Object* owner() const { return mOwner.get(); }

    // Calls through a copy, so a callback that replaces its own slot finishes safely.
    void operator()(Args... args) const {
        const UICallback keep = *this;
        if (engine::Object* o = keep.mOwner.get()) keep.mFunction(o, args...);
    }

private:
    engine::Ref<engine::Object> mOwner;
    Function mFunction = nullptr;
};

}  // namespace quillon

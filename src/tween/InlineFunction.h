// A move-only callable that holds captures of up to kInlineSize bytes inside itself, so
// the tween library stores callbacks, getters and setters without a heap block; larger
// callables go to the heap. It is made from anything callable with its arguments (a
// lambda, a function pointer, a std::function, which is moved in, not copied); an empty
// std::function or a null pointer makes an empty one. Calling an empty one is a bug.
#pragma once

#include <cstddef>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

namespace tween {

template <class Signature>
class InlineFunction;

namespace detail {
template <class F>
struct IsStdFunction : std::false_type {};
template <class S>
struct IsStdFunction<std::function<S>> : std::true_type {};
}  // namespace detail

template <class R, class... Args>
class InlineFunction<R(Args...)> {
public:
    static constexpr size_t kInlineSize = 48;

    InlineFunction() noexcept = default;
    InlineFunction(std::nullptr_t) noexcept {}
    template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, InlineFunction> &&
             std::is_invocable_r_v<R, std::decay_t<F>&, Args...>)
    InlineFunction(F&& f) {
        using D = std::decay_t<F>;
        if constexpr (std::is_pointer_v<D> || std::is_member_pointer_v<D> || detail::IsStdFunction<D>::value) {
            if (!f) return;
        }
        if constexpr (kFitsInline<D>) {
            ::new (static_cast<void*>(mStorage)) D(std::forward<F>(f));
            mOps = &kInlineOps<D>;
        } else {
            *reinterpret_cast<D**>(mStorage) = new D(std::forward<F>(f));
            mOps = &kHeapOps<D>;
        }
    }
    InlineFunction(InlineFunction&& other) noexcept { TakeFrom(other); }
    InlineFunction& operator=(InlineFunction&& other) noexcept {
        if (this != &other) {
            Reset();
            TakeFrom(other);
        }
        return *this;
    }
    InlineFunction& operator=(std::nullptr_t) noexcept {
        Reset();
        return *this;
    }
    InlineFunction(const InlineFunction&) = delete;
    InlineFunction& operator=(const InlineFunction&) = delete;
    ~InlineFunction() { Reset(); }

    explicit operator bool() const noexcept { return mOps != nullptr; }
    // The callable lives in this object's own bytes.
    bool isInline() const noexcept { return mOps && mOps->isInline; }

    R operator()(Args... args) const { return mOps->invoke(mStorage, std::forward<Args>(args)...); }

private:
    struct Ops {
        R (*invoke)(void* storage, Args&&... args);
        void (*move)(void* from, void* to) noexcept;  // to raw bytes; `from` is left destroyed
        void (*destroy)(void* storage) noexcept;
        bool isInline;
    };

    template <class D>
    static constexpr bool kFitsInline = sizeof(D) <= kInlineSize && alignof(D) <= alignof(std::max_align_t) &&
                                        std::is_nothrow_move_constructible_v<D>;

    template <class D>
    static R Call(D& f, Args&&... args) {
        if constexpr (std::is_void_v<R>) {
            std::invoke(f, std::forward<Args>(args)...);
        } else {
            return std::invoke(f, std::forward<Args>(args)...);
        }
    }

    template <class D>
    static constexpr Ops kInlineOps = {
        [](void* s, Args&&... args) -> R { return Call(*static_cast<D*>(s), std::forward<Args>(args)...); },
        [](void* from, void* to) noexcept {
            ::new (to) D(std::move(*static_cast<D*>(from)));
            static_cast<D*>(from)->~D();
        },
        [](void* s) noexcept { static_cast<D*>(s)->~D(); },
        true,
    };
    template <class D>
    static constexpr Ops kHeapOps = {
        [](void* s, Args&&... args) -> R { return Call(**static_cast<D**>(s), std::forward<Args>(args)...); },
        [](void* from, void* to) noexcept { *static_cast<D**>(to) = *static_cast<D**>(from); },
        [](void* s) noexcept { delete *static_cast<D**>(s); },
        false,
    };

    void TakeFrom(InlineFunction& other) noexcept {
        if (!other.mOps) return;
        other.mOps->move(other.mStorage, mStorage);
        mOps = std::exchange(other.mOps, nullptr);
    }
    void Reset() noexcept {
        if (const Ops* ops = std::exchange(mOps, nullptr)) ops->destroy(mStorage);
    }

    alignas(std::max_align_t) mutable unsigned char mStorage[kInlineSize];
    const Ops* mOps = nullptr;
};

// What the tween library runs on completion, every update and at a sequence's times.
using Callback = InlineFunction<void()>;

}  // namespace tween

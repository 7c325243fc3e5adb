#pragma once
// Timed routines as C++20 coroutines. A routine is a member function of a component that
// returns Routine; calling it (or start_routine) runs its first step at once, up to its first
// wait. The engine's scheduler then owns the suspended frame: it resumes it on the first frame
// at or after its wake time, and destroys it when the component's object is deactivated or
// destroyed, so a waiting run ends for good. Calling the same routine again starts a further,
// independent run. Parameters are taken by value (they live in the coroutine frame).

#include <concepts>
#include "platform/Coroutine.h"
#include <cstdint>
#include <exception>
#include <type_traits>

namespace sufia {

class Component;

class Routine {
public:
    struct promise_type {
        Component* owner = nullptr;

        template <class C, class... A>
        requires std::derived_from<std::remove_cvref_t<C>, Component>
        explicit promise_type(C& self, A&&...) : owner(&self) {}

        Routine get_return_object() noexcept { return {}; }
        coro::suspend_never initial_suspend() noexcept { return {}; }
        coro::suspend_never final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { std::terminate(); }
    };
};

using RoutineHandle = coro::coroutine_handle<Routine::promise_type>;

// co_await wait(seconds): resume on the first frame at or after now + seconds.
// co_await next_frame(): resume on the next frame.
struct WaitAwaiter {
    std::int64_t micros;  // < 0: the next frame
    bool await_ready() const noexcept { return false; }
    void await_suspend(RoutineHandle h) const;
    void await_resume() const noexcept {}
};

WaitAwaiter wait(double seconds);
inline WaitAwaiter next_frame() { return WaitAwaiter{-1}; }

}  // namespace sufia

#pragma once
// The three coroutine types the routines use. A standard library that still keeps them under
// <experimental/coroutine> (libc++ 13, the browser build's) gets them from there.

#if __has_include(<coroutine>)
#include <coroutine>
namespace sufia::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace sufia::coro
#else
#include <experimental/coroutine>
namespace sufia::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace sufia::coro
#endif

#pragma once

// The C++20 coroutine library. The browser build's standard library (emscripten 3.1's libc++)
// still has it only as <experimental/coroutine>; there its names are brought into std, so the
// rest of the code spells them as the standard does.
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif

#pragma once
// Timed routines: C++20 coroutines resumed by the frame schedule.
//
//   Routine BaseSessionGame() {
//       while (true) { ...; co_await Seconds(timePaso); }
//   }
//   startRoutine("BaseSessionGame", BaseSessionGame());
//
// Waits: Seconds (game time), RealSeconds (unscaled time), NextFrame, EndOfFrame, another
// Routine (runs it to the end, its first step at once), an AsyncOperation.
// Pass parameters by value and never make a capturing lambda a coroutine: the routine
// outlives the call that created it. Build awaiters with their constructors, never with
// braces around non-trivial members: g++ 12 destroys such temporaries of a co_await twice.
#include <coroutine>
#include <exception>
#include <utility>

namespace engine {

struct AsyncOperation;

enum class WaitKind { None, NextFrame, EndOfFrame, GameSeconds, RealSeconds, Operation };

// What the innermost running routine of a scheduler entry waits for. The scheduler owns one per
// entry; every routine of the entry's chain points at it from its promise.
struct WaitState {
    WaitKind kind = WaitKind::None;
    double until = 0;              // clock value for the two kinds of seconds
    unsigned long long frame = 0;  // frame in which the wait began
    const AsyncOperation* operation = nullptr;
    std::coroutine_handle<> resumePoint;
};

double gameClockNow();
double realClockNow();
unsigned long long frameNow();

class [[nodiscard]] Routine {
public:
    struct promise_type {
        std::exception_ptr error;
        std::coroutine_handle<> continuation;
        WaitState* wait = nullptr;  // the scheduler entry's, shared down the chain of awaits

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                auto c = h.promise().continuation;
                return c ? c : std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    bool valid() const { return static_cast<bool>(h_); }
    bool done() const { return !h_ || h_.done(); }
    Handle handle() const { return h_; }
    void reset() {
        if (h_) h_.destroy();
        h_ = {};
    }

    // Awaiting a routine runs it in place: its first step at once, the caller goes on when it ends.
    bool await_ready() const noexcept { return !h_ || h_.done(); }
    std::coroutine_handle<> await_suspend(Handle caller) noexcept {
        h_.promise().continuation = caller;
        h_.promise().wait = caller.promise().wait;
        return h_;
    }
    void await_resume() {
        if (h_ && h_.promise().error) std::rethrow_exception(h_.promise().error);
    }

private:
    Handle h_;
};

namespace detail {
// Records the wait in the state of the routine chain that `h` belongs to.
inline WaitState& beginWait(WaitKind kind, Routine::Handle h) {
    WaitState& w = *h.promise().wait;
    w.kind = kind;
    w.frame = frameNow();
    w.resumePoint = h;
    w.operation = nullptr;
    return w;
}
}  // namespace detail

// Waits for game seconds: stands still while the game-time scale is 0.
struct Seconds {
    double seconds;
    explicit Seconds(double s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        detail::beginWait(WaitKind::GameSeconds, h).until = gameClockNow() + seconds;
    }
    void await_resume() const noexcept {}
};

// Waits for unscaled seconds: runs on while the game is paused.
struct RealSeconds {
    double seconds;
    explicit RealSeconds(double s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        detail::beginWait(WaitKind::RealSeconds, h).until = realClockNow() + seconds;
    }
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::beginWait(WaitKind::NextFrame, h); }
    void await_resume() const noexcept {}
};

// Resumes after the frame has been drawn (screenshots read the picture here).
struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::beginWait(WaitKind::EndOfFrame, h); }
    void await_resume() const noexcept {}
};

}  // namespace engine

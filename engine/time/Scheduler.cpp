// Routines and scheduled calls: started by a component, resumed by the frame (steps 5 and 9).
#include "engine/time/Scheduler.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/scene/World.h"

namespace engine {
namespace {
// Clock values are compared with a hair of slack so that a wait of exactly N frame steps
// never slips by a frame through rounding of the accumulated time.
constexpr double kClockSlack = 1e-9;
}  // namespace

// The awaiters in Routine.h hold no scheduler, so they read the clock of the current world through
// these free functions.
double gameClockNow() {
    return World::current()->clock().time;
}
double realClockNow() {
    return World::current()->clock().unscaledTime;
}
unsigned long long frameNow() {
    return World::current()->clock().frameCount;
}

// An empty routine is ignored. For an inactive owner the routine is dropped unstarted, and its
// destructor frees the coroutine frame. Names are not checked for duplicates, so two routines of
// one name run side by side and a stop by that name ends both.
void Scheduler::startRoutine(Component& owner, std::string name, Routine r) {
    if (!r.valid()) return;
    if (!owner.object_ || !owner.object_->activeInHierarchy()) {
        Log::warn("Coroutine couldn't be started because the game object '" +
                  (owner.object_ ? owner.object_->name : std::string()) + "' is inactive!");
        return;
    }
    // The entry lives on the heap because promises keep a pointer to its wait state, which must
    // stay put while routines_ grows.
    auto e = std::make_unique<RoutineEntry>(RoutineEntry{&owner, std::move(name), std::move(r), {}});
    // A new routine is suspended before its body, so the first resume through the root handle
    // begins it.
    e->wait.resumePoint = e->root.handle();
    e->root.handle().promise().wait = &e->wait;
    RoutineEntry& ref = *e;
    // Stored before its first step, so that code run by that step can already find or stop the
    // routine by name.
    routines_.push_back(std::move(e));
    resume(ref);
}

// Runs one step, up to the next wait. The resume point may belong to a nested routine; when that
// one ends, control passes straight to its caller, so a single step can cross several routines of
// the chain.
void Scheduler::resume(RoutineEntry& e) {
    const auto point = e.wait.resumePoint;
    e.wait.kind = WaitKind::None;
    // While this is set, a stop only marks the entry: destroying a coroutine that is still
    // executing would be undefined behaviour. The last line of this method then frees it.
    e.running = true;
    point.resume();
    e.running = false;
    if (e.root.done()) {
        // An exception in a nested routine is rethrown in the routine awaiting it, so one that
        // nobody catches ends up in the root's promise.
        if (auto err = e.root.handle().promise().error) {
            try {
                std::rethrow_exception(err);
            } catch (const std::exception& ex) {
                World::logError(e.owner ? e.owner->typeName() : "?", "routine " + e.name, ex.what());
            } catch (...) {
                World::logError(e.owner ? e.owner->typeName() : "?", "routine " + e.name, "unknown error");
            }
        }
        e.cancelled = true;
    }
    // The coroutine's locals are destroyed here, but the entry stays in the list until sweep(),
    // since runRoutines may be walking it by index.
    if (e.cancelled) e.root.reset();
}

void Scheduler::stopRoutines(const Component& owner, std::string_view name) {
    for (auto& e : routines_)
        if (e->owner == &owner && !e->cancelled && e->name == name) {
            e->cancelled = true;
            if (!e->running) e->root.reset();
        }
}

void Scheduler::stopAllRoutines(const Component& owner) {
    for (auto& e : routines_)
        if (e->owner == &owner && !e->cancelled) {
            e->cancelled = true;
            if (!e->running) e->root.reset();
        }
}

bool Scheduler::isRoutineRunning(const Component& owner, std::string_view name) const {
    return std::any_of(routines_.begin(), routines_.end(),
                       [&](auto& e) { return e->owner == &owner && !e->cancelled && e->name == name; });
}

std::size_t Scheduler::routineCount() const {
    return static_cast<std::size_t>(
        std::count_if(routines_.begin(), routines_.end(), [](auto& e) { return !e->cancelled; }));
}

void Scheduler::runRoutines(bool endOfFrame) {
    // Routines started during the pass are appended beyond n and have already run their first
    // step. Indexing also survives a reallocation of the vector, which iterators would not.
    const std::size_t n = routines_.size();
    for (std::size_t i = 0; i < n; ++i) {
        RoutineEntry& e = *routines_[i];
        if (e.cancelled || e.running) continue;
        const WaitState& w = e.wait;
        bool due = false;
        if (endOfFrame) {
            // No frame check here: a wait for the end of the frame begun in step 5 ends in step 9
            // of the same frame.
            due = w.kind == WaitKind::EndOfFrame;
        } else if (clock_.frameCount > w.frame) {
            switch (w.kind) {
                case WaitKind::NextFrame:
                    due = true;
                    break;
                case WaitKind::GameSeconds:
                    // Ten steps of 0.1 add up to 0.9999999999999999; without the slack a wait
                    // until 1.0 would last an eleventh step.
                    due = clock_.time + kClockSlack >= w.until;
                    break;
                case WaitKind::RealSeconds:
                    due = clock_.unscaledTime + kClockSlack >= w.until;
                    break;
                case WaitKind::Operation:
                    due = !w.operation || w.operation->isDone;
                    break;
                default:
                    break;
            }
        }
        if (due) resume(e);
    }
}

void Scheduler::clear() {
    routines_.clear();
    calls_.clear();
}

void Scheduler::sweep() {
    // An entry whose step is still on the call stack is kept for a later sweep.
    std::erase_if(routines_, [](auto& e) { return e->cancelled && !e->running; });
    std::erase_if(calls_, [](auto& c) { return c->cancelled; });
}

// The delay counts in game time from now, and the stored frame keeps even a delay of 0 from
// running before the next frame.
void Scheduler::invoke(Component& owner, std::string name, double delay, std::function<void()> call) {
    calls_.push_back(std::make_unique<ScheduledCall>(
        ScheduledCall{&owner, std::move(name), clock_.time + delay, clock_.frameCount, std::move(call)}));
}

// Without a name, every call of the owner is cancelled. Entries are only marked, so this may be
// used from inside a running call.
void Scheduler::cancelInvoke(const Component& owner, std::optional<std::string_view> name) {
    for (auto& c : calls_)
        if (c->owner == &owner && (!name || c->name == *name)) c->cancelled = true;
}

bool Scheduler::isInvoking(const Component& owner, std::string_view name) const {
    return std::any_of(calls_.begin(), calls_.end(),
                       [&](auto& c) { return c->owner == &owner && !c->cancelled && c->name == name; });
}

void Scheduler::runScheduledCalls() {
    const std::size_t n = calls_.size();
    for (std::size_t i = 0; i < n; ++i) {
        ScheduledCall& c = *calls_[i];
        if (c.cancelled || clock_.frameCount <= c.frame || clock_.time + kClockSlack < c.due) continue;
        // Marked before the call runs: inside it isInvoking no longer counts this entry, and
        // scheduling the same name again adds a fresh one.
        c.cancelled = true;
        auto call = std::move(c.call);
        World::dispatch(*c.owner, ("Invoke " + c.name).c_str(), call);
    }
}

}  // namespace engine

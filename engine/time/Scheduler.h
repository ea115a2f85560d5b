#pragma once
// The scheduler of routines and scheduled calls a component starts: resumed by the frame
// (steps 5 and 9), stopped with their owner. Each routine entry keeps the wait of its chain.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/time/Clock.h"
#include "engine/time/Routine.h"

namespace engine {

class Component;

class Scheduler {
public:
    explicit Scheduler(const Clock& clock) : clock_(clock) {}
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // The routine's first step runs inside this call.
    void startRoutine(Component& owner, std::string name, Routine r);
    void stopRoutines(const Component& owner, std::string_view name);
    void stopAllRoutines(const Component& owner);
    bool isRoutineRunning(const Component& owner, std::string_view name) const;
    std::size_t routineCount() const;

    void invoke(Component& owner, std::string name, double delay, std::function<void()> call);
    void cancelInvoke(const Component& owner, std::optional<std::string_view> name);
    bool isInvoking(const Component& owner, std::string_view name) const;

    // Step 5: the calls that are due, then the routines waiting for a frame or for seconds.
    void runScheduledCalls();
    // Step 5 (false) or step 9 (true, the routines waiting for the end of the frame).
    void runRoutines(bool endOfFrame);
    // After the frame: entries stopped or finished are dropped.
    void sweep();
    // Drops everything without running it (the world's teardown).
    void clear();

private:
    struct RoutineEntry {
        Component* owner;
        std::string name;
        Routine root;
        WaitState wait;
        bool cancelled = false;
        bool running = false;
    };
    struct ScheduledCall {
        Component* owner;
        std::string name;
        double due;
        unsigned long long frame;
        std::function<void()> call;
        bool cancelled = false;
    };

    void resume(RoutineEntry& e);

    const Clock& clock_;
    std::vector<std::unique_ptr<RoutineEntry>> routines_;
    std::vector<std::unique_ptr<ScheduledCall>> calls_;
};

}  // namespace engine

/*
 * Forwards a component's requests to the World of its object, passing the component itself as the
 * owner.
 */
#include "engine/scene/Component.h"

#include "engine/scene/World.h"

namespace engine {

// Without an object there is no world to tell, so only the flag changes and no hook runs from
// here.
void Component::setEnabled(bool e) {
    if (object_)
        object_->world().setComponentEnabled(*this, e);
    else
        enabled_ = e;
}

// Before the component has an object the request is dropped, not remembered.
void Component::setUpdating(bool on) {
    if (object_) object_->world().setUpdating(*this, on);
}

bool Component::updating() const {
    return object_ && object_->world().updating(*this);
}

// Needs an object: world() dereferences object_ unchecked, here and in the calls below.
void Component::startRoutine(std::string name, Routine r) {
    world().startRoutine(*this, std::move(name), std::move(r));
}
void Component::stopRoutine(std::string_view name) {
    world().stopRoutines(*this, name);
}
void Component::stopAllRoutines() {
    world().stopAllRoutines(*this);
}
bool Component::isRoutineRunning(std::string_view name) const {
    return world().isRoutineRunning(*this, name);
}

void Component::invoke(std::string name, double delaySeconds, std::function<void()> call) {
    world().invoke(*this, std::move(name), delaySeconds, std::move(call));
}
void Component::cancelInvoke(std::string_view name) {
    world().cancelInvoke(*this, name);
}
// Passes nullopt, not an empty name, to cancel without naming a call.
void Component::cancelInvoke() {
    world().cancelInvoke(*this, std::nullopt);
}
bool Component::isInvoking(std::string_view name) const {
    return world().isInvoking(*this, name);
}

}  // namespace engine

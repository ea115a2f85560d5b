#pragma once
// Behaviour components. The World calls the hooks below; each says when it runs.
// A component overrides only the hooks its behaviour needs.
//
// Fields that scenes set and clones copy are listed once, as member pointers (Fields.h):
//   template <class V> static void fields(V& v) { v("numFilas", &Tablero::numFilas); }
// Derive from Behaviour<T> to get loading, cloning, remapping and listing from that list. Public operations
// that scene controls call by name are listed the same way (Operations.h):
//   template <class V> void operations(V& v) { v("ShowPage", &ManagerUI::ShowPage); }
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/scene/Object.h"
#include "engine/scene/Ref.h"
#include "engine/time/Routine.h"

namespace engine {

class FieldLoader;
class RefRemapper;
struct FieldInfo;
struct OperationInfo;
struct OperationArg;

class Component {
public:
    Component() = default;
    // Clones are built from the field list (Behaviour<T>::clone), never copied.
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    // Once, when the component is created on an active object, or when its object is first
    // activated. Register statics here; other components may not have been created yet.
    virtual void awake() {}
    // Each time the component becomes enabled on an object active in the hierarchy.
    virtual void onEnable() {}
    // Once, at the start of the first frame after creation in which it is enabled.
    virtual void start() {}
    // Every frame, in creation order, while enabled.
    virtual void update() {}
    // Every frame after routines and scheduled calls, while enabled.
    virtual void lateUpdate() {}
    // At each fixed physics step, while enabled.
    virtual void fixedUpdate() {}
    // When it stops being enabled (component disabled, object deactivated or destroyed).
    virtual void onDisable() {}
    // Once, when the object or component is removed at the end of the frame.
    virtual void onDestroy() {}

    // Which of update, lateUpdate and fixedUpdate the type overrides (FrameHook bits): the
    // world walks only the components that have one. By default all three.
    enum FrameHook : unsigned { kUpdateHook = 1, kLateUpdateHook = 2, kFixedUpdateHook = 4, kEveryFrameHook = 7 };
    virtual unsigned frameHooks() const { return kEveryFrameHook; }

    virtual std::string_view typeName() const = 0;
    // A default-constructed instance with this one's listed fields (not yet in the world).
    virtual std::unique_ptr<Component> clone() const = 0;
    virtual void loadFields(FieldLoader&) {}
    // What is wrong with the field values just loaded from a scene, or nothing; the scene
    // reader refuses the file with it. For limits a single field's type cannot say.
    virtual std::string checkFields() const { return {}; }
    virtual void remapRefs(RefRemapper&) {}
    // The type's field list: names, runtime marks, and each value on an instance as text.
    virtual void listFields(std::vector<FieldInfo>&) const {}
    // The operations of the component's `operations` list; none without one.
    virtual void listOperations(std::vector<OperationInfo>&) {}
    // Runs the listed operation of that name whose argument kind is arg.kind (callers match the
    // argument first: engine::callOperation); false when there is none.
    virtual bool invokeOperation(std::string_view, const OperationArg&) { return false; }

    Object& gameObject() const { return *object_; }
    Transform& transform() const { return object_->transform(); }
    Handle handle() const { return handle_; }
    World& world() const { return object_->world(); }

    bool enabled() const { return enabled_; }
    void setEnabled(bool e);
    bool isActiveAndEnabled() const { return enabledCalled_; }
    bool started() const { return started_; }
    // Whether update() is called each frame (true from the start, for a type that has it). A
    // component with nothing to do until it is told something leaves (false) and joins again
    // (true) when told, keeping its place in creation order.
    void setUpdating(bool on);
    bool updating() const;

    // Routines owned by this component: they stop when its object is deactivated or destroyed.
    // The routine's first step runs inside this call.
    void startRoutine(Routine r) { startRoutine(std::string(), std::move(r)); }
    void startRoutine(std::string name, Routine r);
    void stopRoutine(std::string_view name);
    void stopAllRoutines();
    bool isRoutineRunning(std::string_view name) const;

    // Scheduled calls: run once after a delay in game seconds, cancellable by name.
    void invoke(std::string name, double delaySeconds, std::function<void()> call);
    void cancelInvoke(std::string_view name);
    void cancelInvoke();
    bool isInvoking(std::string_view name) const;

private:
    friend class World;
    friend class Scheduler;
    friend class Object;
    friend class ObjectTable;
    Object* object_ = nullptr;
    Handle handle_;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // onEnable ran and onDisable has not yet
    bool destroyPending_ = false;
    bool inOrder_ = false;     // listed in the world's per-frame order
    std::uint8_t passes_ = 0;  // the ObjectTable passes whose lists hold it (a bit each)
    std::uint64_t order_ = 0;  // its creation number in that order
};

// Gives a component its type name, its clone and its field visits from one `fields` list.
template <class Derived>
class Behaviour : public Component {
public:
    Behaviour() = default;
    std::unique_ptr<Component> clone() const override;
    std::string_view typeName() const override { return Derived::kTypeName; }
    unsigned frameHooks() const override {
        // A type derived from Derived may add hooks of its own that this cannot see.
        if (typeid(*this) != typeid(Derived)) return kEveryFrameHook;
        using Plain = void (Component::*)();
        return (std::is_same_v<decltype(&Derived::update), Plain> ? 0u : kUpdateHook) |
               (std::is_same_v<decltype(&Derived::lateUpdate), Plain> ? 0u : kLateUpdateHook) |
               (std::is_same_v<decltype(&Derived::fixedUpdate), Plain> ? 0u : kFixedUpdateHook);
    }
    void loadFields(FieldLoader& v) override;
    void remapRefs(RefRemapper& v) override;
    void listFields(std::vector<FieldInfo>& out) const override;
    void listOperations(std::vector<OperationInfo>& out) override;
    bool invokeOperation(std::string_view name, const OperationArg& arg) override;
    template <class V>
    static void fields(V&) {}
};

}  // namespace engine

// The field visitors complete Behaviour<T>'s loadFields and remapRefs, and the operation
// visitors (included by Fields.h) its listOperations and invokeOperation.
#include "engine/scene/Fields.h"

#pragma once
// Scene objects and their transforms. Objects belong to the World; everything else holds
// them by Ref<Object>. A raw pointer obtained from a Ref is valid for the current call only.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/math.h"
#include "engine/scene/Ref.h"

namespace engine {

class World;
class Component;

namespace detail {

// dynamic_cast<T*>(c) for a component, remembered per dynamic type. Lookups by type are the
// engine's most frequent question (layout alone asks each ancestor for its canvas and rect), and
// a dynamic_cast walks the class tree comparing type names. The answer, and the offset of the T
// inside the object, depend only on the object's dynamic type: a Component is a single,
// non-virtual base of every component, so the same dynamic type always gives the same answer.
// Types never change, so the table cannot go stale; a slot shared by two types just holds the
// last one asked.
template <class T, class C>
T* componentCast(C* c) {
    if (!c) return nullptr;
    static constexpr std::ptrdiff_t kNotA = PTRDIFF_MIN;
    struct Entry {
        const std::type_info* type = nullptr;
        std::ptrdiff_t offset = kNotA;
    };
    static constexpr unsigned kSlots = 32;
    thread_local Entry table[kSlots];
    const std::type_info* type = &typeid(*c);
    const auto key = reinterpret_cast<std::uintptr_t>(type);
    Entry& e = table[static_cast<unsigned>((key * 0x9E3779B97F4A7C15ull) >> 59) % kSlots];
    if (e.type != type) {
        T* t = dynamic_cast<T*>(c);
        e.type = type;
        e.offset = t ? reinterpret_cast<char*>(t) - reinterpret_cast<char*>(c) : kNotA;
        return t;
    }
    if (e.offset == kNotA) return nullptr;
    return reinterpret_cast<T*>(reinterpret_cast<char*>(c) + e.offset);
}

}  // namespace detail

class Transform {
public:
    Vec3 localPosition;
    Quat localRotation;
    Vec3 localScale{1, 1, 1};

    Object& object() const { return *owner_; }
    Transform* parent() const;
    Object* parentObject() const { return parent_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform& child(int i) const;
    const std::vector<Object*>& childObjects() const { return children_; }
    // A descendant by a '/'-separated path of names, or nullptr.
    Transform* find(std::string_view path) const;

    // Re-parents; with worldPositionStays the object keeps its place, rotation and scale in the scene.
    void setParent(Transform* parent, bool worldPositionStays = true);

    Vec3 position() const;
    void setPosition(Vec3 p);
    Quat rotation() const;
    void setRotation(Quat q);
    Vec3 lossyScale() const;
    Vec3 eulerAngles() const;  // degrees
    void setLocalEulerAngles(Vec3 deg) { localRotation = Quat::euler(deg.x, deg.y, deg.z); }

    void translate(Vec3 d) { setPosition(position() + d); }  // in scene space
    // Euler angles in degrees, in Quat::euler's axis order.
    Vec3 localEulerAngles() const { return localRotation.eulerAngles(); }
    void setEulerAngles(Vec3 deg) { setRotation(Quat::euler(deg.x, deg.y, deg.z)); }
    // The object's own axes in the scene.
    Vec3 right() const { return rotation() * Vec3{1, 0, 0}; }
    Vec3 up() const { return rotation() * Vec3{0, 1, 0}; }
    Vec3 forward() const { return rotation() * Vec3{0, 0, 1}; }
    // Moves by d measured along the object's own axes.
    void translateSelf(Vec3 d) { translate(rotation() * d); }
    // Turns about the scene-space axis through `point` by `deg` degrees: position and rotation.
    void rotateAround(Vec3 point, Vec3 axis, float deg) {
        const Quat q = Quat::axisAngle(axis, deg);
        setPosition(point + q * (position() - point));
        setRotation(q * rotation());
    }
    void rotate(Vec3 eulerDeg) { localRotation = localRotation * Quat::euler(eulerDeg.x, eulerDeg.y, eulerDeg.z); }
    Vec3 transformPoint(Vec3 local) const;
    Vec3 inverseTransformPoint(Vec3 world) const;

private:
    friend class Object;
    friend class World;
    Object* owner_ = nullptr;
    Object* parent_ = nullptr;
    std::vector<Object*> children_;
};

class Object {
public:
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;

    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    ~Object();

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    World& world() const { return *world_; }
    Handle handle() const { return handle_; }
    Ref<Object> ref() { return Ref<Object>(this); }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);
    bool compareTag(std::string_view t) const { return tag == t; }
    bool isTemplate() const { return template_; }
    bool destroyPending() const { return destroyPending_; }
    int sceneId() const { return sceneId_; }

    template <class T, class... Args>
    T* addComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        attachComponent(std::move(c));
        return raw;
    }
    void attachComponent(std::unique_ptr<Component> c);

    template <class T>
    T* getComponent() const {
        for (auto& c : components_)
            if (auto* t = detail::componentCast<T>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = detail::componentCast<T>(c.get())) out.push_back(t);
        return out;
    }
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_ && !template_) return nullptr;
        if (auto* t = getComponent<T>()) return t;
        for (Object* ch : transform_.children_)
            if (auto* t = ch->getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_ && !template_) return;
        for (auto* t : getComponents<T>()) out.push_back(t);
        for (Object* ch : transform_.children_) ch->getComponentsInChildren<T>(out, includeInactive);
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // '/'-separated names from the scene root, for messages and scene references.
    std::string path() const;

private:
    friend class World;
    friend class Transform;
    explicit Object(World& w) : world_(&w) { transform_.owner_ = this; }

    World* world_;
    Handle handle_;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    int sceneId_ = -1;  // -1: not in a scene (a template, or being built)
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool template_ = false;
    bool destroyPending_ = false;
};

// What a tree walk does after visiting an object.
enum class TreeWalk { Into, Skip, Stop };  // into its children, past them, or end the walk

// Visits `root` and its descendants, each object before its children (the last child first).
// `f(Object&)` returns nothing (always into the children) or a TreeWalk.
template <class F>
void walkTree(Object& root, F&& f) {
    std::vector<Object*> stack{&root};
    while (!stack.empty()) {
        Object* x = stack.back();
        stack.pop_back();
        if constexpr (std::is_void_v<decltype(f(*x))>) {
            f(*x);
        } else {
            const TreeWalk next = f(*x);
            if (next == TreeWalk::Stop) return;
            if (next == TreeWalk::Skip) continue;
        }
        for (Object* ch : x->transform().childObjects()) stack.push_back(ch);
    }
}

}  // namespace engine

/*
 * Answers scene-space questions about a transform by recursing up its parent links, and turns
 * scene-space values back into the local fields, which are the only pose stored here. Nothing is
 * cached, so a changed ancestor shows in the next query, and each query costs one step per
 * ancestor. Activation, attaching components and re-parenting are handed to the World.
 */
#include "engine/scene/Object.h"

#include "engine/scene/World.h"

namespace engine {

// Defined here because the header only forward-declares Component, and deleting the unique_ptr
// elements needs the complete type.
Object::~Object() = default;

void Object::setActive(bool active) {
    world_->setObjectActive(*this, active);
}

void Object::attachComponent(std::unique_ptr<Component> c) {
    world_->attachComponent(*this, std::move(c));
}

std::string Object::path() const {
    std::string p = name;
    for (Object* x = transform_.parent_; x; x = x->transform_.parent_) p = x->name + "/" + p;
    return p;
}

Transform* Transform::parent() const {
    return parent_ ? &parent_->transform_ : nullptr;
}

Transform& Transform::child(int i) const {
    return children_.at(static_cast<std::size_t>(i))->transform_;
}

// An empty path returns this transform itself. Among siblings with the same name the first wins,
// with no backtracking if the rest of the path fails under it.
Transform* Transform::find(std::string_view path) const {
    const Transform* t = this;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Object* ch : t->children_)
            if (ch->name == part) {
                next = &ch->transform_;
                break;
            }
        if (!next) return nullptr;
        t = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(t);
}

Quat Transform::rotation() const {
    return parent_ ? parent_->transform_.rotation() * localRotation : localRotation;
}

// Multiplies scales up the chain without regard to the rotations between them.
Vec3 Transform::lossyScale() const {
    return parent_ ? Vec3::scaled(parent_->transform_.lossyScale(), localScale) : localScale;
}

// Scale, then rotation, then offset: unrotated, with position x 1 and scale 2, local x 3 gives 7.
Vec3 Transform::transformPoint(Vec3 local) const {
    Vec3 p = localPosition + localRotation * Vec3::scaled(localScale, local);
    return parent_ ? parent_->transform_.transformPoint(p) : p;
}

// Undoes transformPoint from the root down, so ancestors go first: 7 becomes (7 - 1) / 2 = 3. An
// axis with zero scale yields 0 instead of dividing.
Vec3 Transform::inverseTransformPoint(Vec3 world) const {
    Vec3 p = parent_ ? parent_->transform_.inverseTransformPoint(world) : world;
    p = localRotation.inverse() * (p - localPosition);
    return {localScale.x != 0 ? p.x / localScale.x : 0, localScale.y != 0 ? p.y / localScale.y : 0,
            localScale.z != 0 ? p.z / localScale.z : 0};
}

Vec3 Transform::position() const {
    return parent_ ? parent_->transform_.transformPoint(localPosition) : localPosition;
}

void Transform::setPosition(Vec3 p) {
    localPosition = parent_ ? parent_->transform_.inverseTransformPoint(p) : p;
}

// Cancels the parent's rotation on the left, matching the parent * local order in rotation().
void Transform::setRotation(Quat q) {
    localRotation = parent_ ? parent_->transform_.rotation().inverse() * q : q;
}

Vec3 Transform::eulerAngles() const {
    return rotation().eulerAngles();
}

}  // namespace engine

namespace engine {
void Transform::setParent(Transform* parent, bool worldPositionStays) {
    owner_->world().setParent(*owner_, parent ? &parent->object() : nullptr, worldPositionStays);
}
}  // namespace engine

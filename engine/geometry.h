#pragma once
// 3D geometry shared by cameras and physics: vector products, planes, boxes and rays.
#include <cmath>

#include "engine/math.h"

namespace engine {

inline float dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// The unit vector along v; the zero vector stays zero.
inline Vec3 normalized(Vec3 v) {
    const float m = v.magnitude();
    return m > 1e-12f ? v / m : Vec3{};
}

// The points p with dot(normal, p) + distance == 0; normal is a unit vector.
struct Plane {
    Vec3 normal{0, 1, 0};
    float distance = 0;
    Plane() = default;
    Plane(Vec3 n, float d) : normal(n), distance(d) {}
    // Through three points; the normal follows the right-hand rule a -> b -> c.
    static Plane through(Vec3 a, Vec3 b, Vec3 c) {
        const Vec3 n = normalized(cross(b - a, c - a));
        return {n, -dot(n, a)};
    }
    // Signed: positive on the side the normal points to.
    float distanceToPoint(Vec3 p) const { return dot(normal, p) + distance; }
    Plane flipped() const { return {-normal, -distance}; }
};

// An axis-aligned box.
struct Bounds {
    Vec3 center;
    Vec3 size;
    Vec3 extents() const { return size * 0.5f; }
    Vec3 min() const { return center - extents(); }
    Vec3 max() const { return center + extents(); }
    static Bounds fromMinMax(Vec3 lo, Vec3 hi) { return {(lo + hi) * 0.5f, hi - lo}; }
};

struct Ray {
    Vec3 origin;
    Vec3 direction{0, 0, 1};  // unit length
    Vec3 point(float distance) const { return origin + direction * distance; }
};

// True when the box is inside or crosses every plane (normals pointing inwards); false when it
// lies wholly on the outer side of at least one.
inline bool boxTouchesPlanes(const Plane* planes, int count, const Bounds& b) {
    const Vec3 c = b.center, e = b.extents();
    for (int i = 0; i < count; ++i) {
        const Vec3 n = planes[i].normal;
        const float reach = std::abs(n.x) * e.x + std::abs(n.y) * e.y + std::abs(n.z) * e.z;
        if (planes[i].distanceToPoint(c) + reach < 0) return false;
    }
    return true;
}

}  // namespace engine

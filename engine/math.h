/*
 * Gives the engine its plain value types, passed by copy and computed without shared state. Angles
 * enter and leave in degrees and are halved into radians inside the quaternion code. The
 * quaternion operations assume unit length: the makers here produce it, products keep it up to
 * rounding, and slerp restores it. Interpolators clamp t, so they do not extrapolate. The two
 * longer quaternion functions are defined inline below the structs.
 */
#pragma once
// Small value types shared by every layer: vectors, rotations, colours, rectangles.
#include <algorithm>
#include <cmath>

namespace engine {

constexpr float kPi = 3.14159265358979f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(Vec2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vec2& operator-=(Vec2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    constexpr bool operator==(const Vec2&) const = default;
    float magnitude() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vec3& operator+=(Vec3 o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    Vec3& operator-=(Vec3 o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    // Exact float comparison with no tolerance; Physics2D relies on it to notice that a transform
    // was moved since the last step.
    constexpr bool operator==(const Vec3&) const = default;
    float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    static constexpr Vec3 scaled(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static Vec3 lerp(Vec3 a, Vec3 b, float t) {
        t = std::clamp(t, 0.0f, 1.0f);
        return a + (b - a) * t;
    }
    static float distance(Vec3 a, Vec3 b) { return (a - b).magnitude(); }
};
inline constexpr Vec3 operator*(float s, Vec3 v) {
    return v * s;
}

struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
    constexpr bool operator==(const Quat&) const = default;
    static constexpr Quat identity() { return {}; }
    // Euler angles in degrees, applied z, then x, then y (the usual game-engine order).
    static Quat euler(float xDeg, float yDeg, float zDeg) {
        // A quaternion holds the sine and cosine of half the turn, hence the factor 0.5.
        const float hx = xDeg * kDeg2Rad * 0.5f, hy = yDeg * kDeg2Rad * 0.5f, hz = zDeg * kDeg2Rad * 0.5f;
        const float cx = std::cos(hx), sx = std::sin(hx), cy = std::cos(hy), sy = std::sin(hy);
        const float cz = std::cos(hz), sz = std::sin(hz);
        // This is the product y * x * z of the three single-axis quaternions, multiplied out. The
        // rightmost factor acts first, which gives the z, x, y order.
        return Quat{cy * sx * cz + sy * cx * sz, sy * cx * cz - cy * sx * sz, cy * cx * sz - sy * sx * cz,
                    cy * cx * cz + sy * sx * sz};
    }
    // A turn of `deg` degrees about `axis` (any length; none for a zero axis).
    static Quat axisAngle(Vec3 axis, float deg) {
        const float m = axis.magnitude();
        if (m == 0) return {};
        // Dividing by the length here normalises the axis in the same step. For axis (0, 0, 2) and
        // 90 degrees, s is 0.707 / 2 = 0.354, so z becomes 0.707 and w 0.707.
        const float h = deg * kDeg2Rad * 0.5f, s = std::sin(h) / m;
        return {axis.x * s, axis.y * s, axis.z * s, std::cos(h)};
    }
    // Composes two turns: a * b applies b first, then a, so the order of the operands matters.
    Quat operator*(const Quat& q) const {
        return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y - x * q.z + y * q.w + z * q.x,
                w * q.z + x * q.y - y * q.x + z * q.w, w * q.w - x * q.x - y * q.y - z * q.z};
    }
    Vec3 operator*(Vec3 v) const {
        // v' = v + 2w(u x v) + 2u x (u x v)
        const Vec3 u{x, y, z};
        // t is 2(u x v), computed once and used in both remaining terms. The shortcut holds for
        // unit quaternions.
        const Vec3 t{2 * (u.y * v.z - u.z * v.y), 2 * (u.z * v.x - u.x * v.z), 2 * (u.x * v.y - u.y * v.x)};
        return {v.x + w * t.x + (u.y * t.z - u.z * t.y), v.y + w * t.y + (u.z * t.x - u.x * t.z),
                v.z + w * t.z + (u.x * t.y - u.y * t.x)};
    }
    // Negating the vector part gives the inverse only at unit length, since nothing is divided by
    // the squared length.
    Quat inverse() const { return {-x, -y, -z, w}; }
    // The Euler angles (degrees, each in [0, 360)) that Quat::euler turns back into this rotation.
    Vec3 eulerAngles() const {
        const float sinx = 2 * (w * x - y * z);
        // Rounding can push the sine slightly past 1, where asin would return NaN, so such values
        // become 90 degrees with the same sign.
        const float ex = std::abs(sinx) >= 1 ? std::copysign(90.0f, sinx) : std::asin(sinx) * kRad2Deg;
        const float ey = std::atan2(2 * (w * y + x * z), 1 - 2 * (x * x + y * y)) * kRad2Deg;
        const float ez = std::atan2(2 * (w * z + x * y), 1 - 2 * (x * x + z * z)) * kRad2Deg;
        // asin and atan2 return negative angles too; -90 is reported as 270.
        auto wrap = [](float a) { return a < 0 ? a + 360.0f : a; };
        return {wrap(ex), wrap(ey), wrap(ez)};
    }
    // Looks along `forward` (local +z) with local +y as close to `up` as it can be.
    static Quat lookRotation(Vec3 forward, Vec3 up = {0, 1, 0});
    // Spherical blend along the shorter arc; t is clamped to [0, 1].
    static Quat slerp(Quat a, Quat b, float t);
};

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const Color&) const = default;
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    // Channels are expected in 0 to 255 and are not clamped: 255 maps to 1, and 510 would map to
    // 2.
    static constexpr Color rgb8(int r, int g, int b, int a = 255) {
        return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    }
    static Color lerp(Color p, Color q, float t) {
        t = std::clamp(t, 0.0f, 1.0f);
        return {p.r + (q.r - p.r) * t, p.g + (q.g - p.g) * t, p.b + (q.b - p.b) * t, p.a + (q.a - p.a) * t};
    }
};

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    constexpr bool operator==(const Rect&) const = default;
    constexpr float xMax() const { return x + width; }
    constexpr float yMax() const { return y + height; }
    // The low edges belong to the rectangle and the high edges do not. With x = 0 and width = 10,
    // 0 is inside and 10 is outside, so rectangles sharing an edge do not both claim a point on
    // it. A zero width or height contains nothing.
    constexpr bool contains(Vec2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
};

inline Quat Quat::slerp(Quat a, Quat b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    float c = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // q and -q are the same rotation. A negative dot product means the blend would go the long way
    // round, so one end is negated.
    if (c < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        c = -c;
    }
    float ka = 1 - t, kb = t;
    // Close to 1 the angle's sine nears zero and the division loses precision, or fails when
    // rounding lifts c above 1. The plain linear weights are kept there; the two quaternions are
    // then less than about 1.8 degrees apart.
    if (c < 0.9995f) {
        const float angle = std::acos(c), s = std::sin(angle);
        ka = std::sin((1 - t) * angle) / s;
        kb = std::sin(t * angle) / s;
    }
    Quat q{a.x * ka + b.x * kb, a.y * ka + b.y * kb, a.z * ka + b.z * kb, a.w * ka + b.w * kb};
    // Linear weights give a result slightly shorter than unit length, so it is rescaled.
    const float m = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return m > 0 ? Quat{q.x / m, q.y / m, q.z / m, q.w / m} : Quat{};
}

inline Quat Quat::lookRotation(Vec3 f, Vec3 up) {
    auto norm = [](Vec3 v) {
        const float m = v.magnitude();
        return m > 1e-12f ? v / m : Vec3{};
    };
    auto crossp = [](Vec3 a, Vec3 b) {
        return Vec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    };
    f = norm(f);
    // Without a direction there is nothing to look along, so the result is the identity.
    if (f == Vec3{}) return {};
    Vec3 r = norm(crossp(up, f));
    // An `up` that is zero or parallel to f gives no right axis, so a substitute is crossed
    // instead. World y serves unless f itself is nearly vertical: for f = (0, 1, 0) the x axis is
    // used and r becomes (0, 0, 1).
    if (r == Vec3{}) r = norm(crossp(std::abs(f.y) < 0.99f ? Vec3{0, 1, 0} : Vec3{1, 0, 0}, f));
    // f and r are perpendicular unit vectors, so u needs no normalising.
    const Vec3 u = crossp(f, r);
    // Rotation matrix with columns r, u, f, to a quaternion.
    const float trace = r.x + u.y + f.z;
    Quat q;
    // Each branch divides by s, four times the component it solves from the diagonal, and the
    // tests pick one that is not near zero. Identity has trace 3, so s = 4 and w = 1. A half turn
    // about z has trace -1 and reaches the last branch, where s = 4 gives z = 1 and w = 0.
    if (trace > 0) {
        const float s = std::sqrt(trace + 1) * 2;
        q = {(u.z - f.y) / s, (f.x - r.z) / s, (r.y - u.x) / s, 0.25f * s};
    } else if (r.x > u.y && r.x > f.z) {
        const float s = std::sqrt(1 + r.x - u.y - f.z) * 2;
        q = {0.25f * s, (u.x + r.y) / s, (f.x + r.z) / s, (u.z - f.y) / s};
    } else if (u.y > f.z) {
        const float s = std::sqrt(1 + u.y - r.x - f.z) * 2;
        q = {(u.x + r.y) / s, 0.25f * s, (f.y + u.z) / s, (f.x - r.z) / s};
    } else {
        const float s = std::sqrt(1 + f.z - r.x - u.y) * 2;
        q = {(f.x + r.z) / s, (f.y + u.z) / s, 0.25f * s, (r.y - u.x) / s};
    }
    return q;
}

// From a to b by t, with t held to 0..1.
inline float lerpf(float a, float b, float t) {
    return a + (b - a) * std::clamp(t, 0.0f, 1.0f);
}

}  // namespace engine

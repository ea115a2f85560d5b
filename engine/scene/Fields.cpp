/*
 * Turns field values into the text used by listings and clone comparisons.
 */
#include "engine/scene/Fields.h"

#include <cstdio>

#include "engine/scene/Object.h"

namespace engine::detail {

// Nine significant digits tell any two floats apart: 0.1f gives 0.100000001.
std::string numberText(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", v);
    return buf;
}

std::string vec(std::initializer_list<float> parts) {
    std::string s = "(";
    for (float p : parts) s += (s.size() > 1 ? ", " : "") + numberText(p);
    return s + ")";
}

// An empty typeName means the handle is an Object's; the cast from void* relies on it.
std::string refText(Handle h, std::string_view typeName) {
    if (h.empty()) return "none";
    void* p = resolveHandle(h);
    if (!p) return "gone";
    if (typeName.empty()) return static_cast<Object*>(p)->path();
    return static_cast<Component*>(p)->gameObject().path() + " (" + std::string(typeName) + ")";
}

std::string operationArgText(const OperationArg& a) {
    return a.describe();
}

}  // namespace engine::detail

#pragma once
// Component types that scene files may name, with a factory each.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Fields.h"

namespace engine {

class ComponentRegistry {
public:
    using Factory = std::function<std::unique_ptr<Component>()>;
    static void add(std::string name, Factory f);
    template <class T>
    static void add() {
        add(std::string(T::kTypeName), [] { return std::make_unique<T>(); });
    }
    static std::unique_ptr<Component> create(std::string_view name);
    static bool has(std::string_view name);
    static std::vector<std::string> names();
    // The field list of a registered type (empty for an unknown name).
    static std::vector<FieldInfo> fields(std::string_view name);
};

}  // namespace engine

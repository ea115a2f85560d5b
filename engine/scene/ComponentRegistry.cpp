/*
 * Maps type names to factories in one process-wide table, with no locking.
 */
#include "engine/scene/ComponentRegistry.h"

#include <map>

namespace engine {
namespace {
// Built on first use, so a registration during static initialisation finds it ready. std::less<>
// permits lookup by string_view without making a string.
std::map<std::string, ComponentRegistry::Factory, std::less<>>& table() {
    static std::map<std::string, ComponentRegistry::Factory, std::less<>> t;
    return t;
}
}  // namespace

void ComponentRegistry::add(std::string name, Factory f) {
    table()[std::move(name)] = std::move(f);
}

std::unique_ptr<Component> ComponentRegistry::create(std::string_view name) {
    auto it = table().find(name);
    return it == table().end() ? nullptr : it->second();
}

bool ComponentRegistry::has(std::string_view name) {
    return table().find(name) != table().end();
}

std::vector<std::string> ComponentRegistry::names() {
    std::vector<std::string> out;
    for (auto& [n, f] : table()) out.push_back(n);
    return out;
}

// Lists from a temporary instance; the entries hold member pointers, not the instance, so they
// outlive it.
std::vector<FieldInfo> ComponentRegistry::fields(std::string_view name) {
    std::vector<FieldInfo> out;
    if (auto c = create(name)) c->listFields(out);
    return out;
}

}  // namespace engine

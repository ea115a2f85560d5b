/*
 * Finds a component's operation by name, converts the given argument to that operation's parameter
 * kind, and runs it. matchOperation does the lookup and conversion without calling anything and
 * reports failure as text; callOperation logs that text or dispatches the call, and runCalls takes
 * a list through callOperation entry by entry. The converted argument carries the kind of the
 * chosen operation, and invokeOperation uses that kind to pick among operations that share a name.
 */
#include "engine/scene/Operations.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/log.h"
#include "engine/scene/World.h"

namespace engine {

namespace {

std::string numberText(double n) {
    std::ostringstream s;
    s << n;
    return s.str();
}

bool hasEnumerator(const OperationInfo& op, const std::string& name) {
    for (const char* e : op.enumerators)
        if (name == e) return true;
    return false;
}

// 3.0 passes, 3.5 fails the floor test, and 3000000000 fails the range test where int has 32 bits.
// The later cast to int in argumentAs relies on this check.
bool fitsInt(double n) {
    return std::isfinite(n) && n == std::floor(n) && n >= std::numeric_limits<int>::min() &&
           n <= std::numeric_limits<int>::max();
}

// The given argument in the operation's own kind, if it fits without loss.
std::optional<OperationArg> fit(const OperationInfo& op, const OperationArg& given) {
    OperationArg a = given;
    a.kind = op.kind;
    switch (op.kind) {
        case ArgKind::None:
            if (given.kind == ArgKind::None) return a;
            break;
        case ArgKind::Text:
            if (given.kind == ArgKind::Text) return a;
            break;
        case ArgKind::Boolean:
            if (given.kind == ArgKind::Boolean) return a;
            break;
        case ArgKind::Number:
            // Both kinds keep their value in the same double, so changing the kind is the whole
            // conversion.
            if (given.kind == ArgKind::Number || given.kind == ArgKind::Integer) return a;
            break;
        case ArgKind::Integer:
            if ((given.kind == ArgKind::Integer || given.kind == ArgKind::Number) && fitsInt(given.number)) return a;
            break;
        case ArgKind::Enumerator:
            // Text is accepted because scene data writes an enumerator as a plain string. A name
            // the enumeration lacks ends in nullopt.
            if ((given.kind == ArgKind::Enumerator || given.kind == ArgKind::Text) && hasEnumerator(op, given.text))
                return a;
            break;
    }
    return std::nullopt;
}

}  // namespace

std::string OperationArg::describe() const {
    switch (kind) {
        case ArgKind::None:
            return "nothing";
        case ArgKind::Text:
            return "\"" + text + "\"";
        case ArgKind::Integer:
        case ArgKind::Number:
            return numberText(number);
        case ArgKind::Boolean:
            return boolean ? "true" : "false";
        case ArgKind::Enumerator:
            return text;
    }
    return {};
}

std::string OperationInfo::describeArgument() const {
    switch (kind) {
        case ArgKind::None:
            return "no argument";
        case ArgKind::Text:
            return "a text";
        case ArgKind::Integer:
            return "a whole number";
        case ArgKind::Number:
            return "a number";
        case ArgKind::Boolean:
            return "true or false";
        case ArgKind::Enumerator: {
            std::string s = "one of ";
            for (std::size_t i = 0; i < enumerators.size(); ++i) s += (i ? ", " : "") + std::string(enumerators[i]);
            return s;
        }
    }
    return {};
}

OperationMatch matchOperation(Component& c, std::string_view name, const OperationArg& given) {
    std::vector<OperationInfo> all;
    c.listOperations(all);
    std::vector<const OperationInfo*> named;
    for (const auto& op : all)
        if (op.name == name) named.push_back(&op);

    OperationMatch m;
    const std::string type(c.typeName());
    if (named.empty()) {
        m.error = type + " has no operation \"" + std::string(name) + "\"";
        if (all.empty()) {
            m.error += " (it offers none)";
        } else {
            m.error += " (it offers";
            // Operations may share a name, so a name is printed at its first occurrence and
            // skipped after that. Index 0 cannot be a repeat, so it can safely take the plain
            // space instead of the comma.
            for (std::size_t i = 0; i < all.size(); ++i)
                if (std::none_of(all.begin(), all.begin() + i,
                                 [&](const OperationInfo& o) { return o.name == all[i].name; }))
                    m.error += (i ? ", " : " ") + all[i].name;
            m.error += ")";
        }
        return m;
    }
    // Set before the argument is tried, so a caller can tell an unknown name from an argument that
    // fits nothing.
    m.found = true;
    // The same kind wins over a conversion: ShowPage(string) and ShowPage(int) both take 3.
    for (const auto* op : named)
        if (op->kind == given.kind)
            if (auto a = fit(*op, given)) {
                m.argument = std::move(a);
                return m;
            }
    // Nothing of the same kind fitted, so the first listed operation that can convert wins: 3.0
    // given as a Number reaches an int operation when no number operation has that name.
    for (const auto* op : named)
        if (auto a = fit(*op, given)) {
            m.argument = std::move(a);
            return m;
        }
    m.error = "operation \"" + std::string(name) + "\" of " + type + " takes ";
    for (std::size_t i = 0; i < named.size(); ++i) m.error += (i ? " or " : "") + named[i]->describeArgument();
    m.error += ", got " + given.describe();
    return m;
}

bool callOperation(Component& c, std::string_view name, const OperationArg& arg) {
    OperationMatch m = matchOperation(c, name, arg);
    const std::string hook(name);
    if (!m.argument) {
        World::logError(c.typeName(), hook, m.error);
        return false;
    }
    // The matched argument is passed on, not arg: the invoker compares kinds exactly, so a whole
    // number meant for a float operation would be skipped under its original kind.
    World::dispatch(c, hook.c_str(), [&] { c.invokeOperation(name, *m.argument); });
    return true;
}

void runCalls(const std::vector<OperationCall>& calls, std::string_view owner) {
    // A copy: an operation may change the list it was called from.
    const std::vector<OperationCall> list = calls;
    for (const OperationCall& call : list) {
        const std::string what = call.component + "." + call.operation;
        // Resolved anew for each entry, so a target destroyed by an earlier call in the list is
        // noticed here.
        Object* target = call.target.get();
        if (!target) {
            Log::error("Error in " + std::string(owner) + ": the target of " + what + " is gone");
            continue;
        }
        Component* c = nullptr;
        for (const auto& comp : target->components())
            if (comp->typeName() == call.component) {
                c = comp.get();
                break;
            }
        if (!c) {
            Log::error("Error in " + std::string(owner) + ": object \"" + target->path() + "\" has no " +
                       call.component);
            continue;
        }
        callOperation(*c, call.operation, call.argument);
    }
}

}  // namespace engine

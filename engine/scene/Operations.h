#pragma once
// A component's public operations, which scene controls (a button's onClick) and code call by
// name. A component lists them once, next to its fields:
//   template <class V> void operations(V& v) {
//       v("ShowPage", &ManagerUI::ShowPage);
//       v("SetPause", &ManagerUI::SetPause);
//   }
// Each is a public member function returning void with no parameter or one of: std::string
// (or const std::string&), int, float, double, bool, or an enumeration with enumNames(E). One
// name may be listed for several argument kinds. Components without the list offer none.
//
// In scene data a call is
//   { "target": "Canvas/Pages", "component": "ManagerUI", "operation": "ShowPage", "argument": "GameOver" }
// with "argument" left out for an operation without one; an enumerator is given by its name.
#include <cstddef>
#include <limits>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "engine/scene/Fields.h"

namespace engine {

enum class ArgKind { None, Text, Integer, Number, Boolean, Enumerator };

// An operation's argument: at most one value. Built from C++ values for calls from code:
// callOperation(c, "ShowPage", "GameOver"), callOperation(c, "PlaySound", tipoSonido::FINAL).
struct OperationArg {
    ArgKind kind = ArgKind::None;
    std::string text;   // Text; Enumerator: the enumerator's name
    double number = 0;  // Integer, Number
    bool boolean = false;

    OperationArg() = default;
    OperationArg(const char* t) : kind(ArgKind::Text), text(t) {}
    OperationArg(std::string t) : kind(ArgKind::Text), text(std::move(t)) {}
    OperationArg(int n) : kind(ArgKind::Integer), number(n) {}
    OperationArg(float n) : kind(ArgKind::Number), number(n) {}
    OperationArg(double n) : kind(ArgKind::Number), number(n) {}
    OperationArg(bool b) : kind(ArgKind::Boolean), boolean(b) {}
    template <NamedEnum E>
    OperationArg(E e) : kind(ArgKind::Enumerator) {
        const auto names = enumNames(e);
        const auto i = static_cast<std::size_t>(e);
        if (i < names.size()) text = names[i];
    }
    static OperationArg enumerator(std::string name) {
        OperationArg a;
        a.kind = ArgKind::Enumerator;
        a.text = std::move(name);
        return a;
    }
    // For messages: "GameOver" (quoted text), 3, 0.5, true, FINAL, or "nothing".
    std::string describe() const;
};

// One operation as a component offers it.
struct OperationInfo {
    std::string name;
    ArgKind kind = ArgKind::None;
    std::span<const char* const> enumerators;  // for ArgKind::Enumerator
    // "no argument", "a text", "a whole number", "a number", "true or false", "one of A, B".
    std::string describeArgument() const;
};

// One entry of a control's call list. The argument is kept in the kind of the operation it
// was matched to when the scene was read.
struct OperationCall {
    Ref<Object> target;
    std::string component;  // the type name of a component on the target
    std::string operation;
    OperationArg argument;

    template <class V>
    static void fields(V& v) {
        v("target", &OperationCall::target);
        v("component", &OperationCall::component);
        v("operation", &OperationCall::operation);
        v("argument", &OperationCall::argument);
    }
};

// The result of matching a name and an argument to a component's operations.
struct OperationMatch {
    bool found = false;                    // the component offers an operation of that name
    std::optional<OperationArg> argument;  // the argument in the fitting operation's own kind
    std::string error;                     // why nothing fits, for the scene reader and the log
};

// Fits `given` to one of the component's operations called `name`: the same kind first; then a
// text names an enumerator, a whole number serves a number parameter, and a number without a
// fraction (within range) serves an int one.
OperationMatch matchOperation(Component& c, std::string_view name, const OperationArg& given);

// Calls the component's operation through the engine's dispatch: what it throws is logged
// ("Error in ManagerUI.ShowPage: ...") and not passed on. False, with one log line, when the
// component offers no operation of that name taking such an argument.
bool callOperation(Component& c, std::string_view name, const OperationArg& arg = {});

// Runs a call list in order (a control's onClick). A target that is gone, or that no longer
// carries the component, is logged as an error of `owner` (e.g. "Button.onClick"), and the
// list goes on.
void runCalls(const std::vector<OperationCall>& calls, std::string_view owner);

namespace detail {

template <class F>
struct MemberOperation {
    static constexpr bool valid = false;
};
template <class C, class R, class... A>
struct MemberOperation<R (C::*)(A...)> {
    static constexpr bool valid = true;
    using Class = C;
    using Result = R;
    using Args = std::tuple<A...>;
};
template <class C, class R, class... A>
struct MemberOperation<R (C::*)(A...) noexcept> : MemberOperation<R (C::*)(A...)> {};
template <class C, class R, class... A>
struct MemberOperation<R (C::*)(A...) const> : MemberOperation<R (C::*)(A...)> {};
template <class C, class R, class... A>
struct MemberOperation<R (C::*)(A...) const noexcept> : MemberOperation<R (C::*)(A...)> {};

template <class>
inline constexpr bool kUnsupportedParameter = false;

template <class P>
constexpr ArgKind parameterKind() {
    using X = std::remove_cvref_t<P>;
    static_assert(!std::is_lvalue_reference_v<P> || std::is_const_v<std::remove_reference_t<P>>,
                  "an operation takes its argument by value or by const reference");
    if constexpr (std::is_same_v<X, std::string>)
        return ArgKind::Text;
    else if constexpr (std::is_same_v<X, bool>)
        return ArgKind::Boolean;
    else if constexpr (std::is_same_v<X, int>)
        return ArgKind::Integer;
    else if constexpr (std::is_same_v<X, float> || std::is_same_v<X, double>)
        return ArgKind::Number;
    else if constexpr (NamedEnum<X>)
        return ArgKind::Enumerator;
    else {
        static_assert(kUnsupportedParameter<X>,
                      "an operation's parameter is std::string, int, float, double, bool or an enum with enumNames(E)");
        return ArgKind::None;
    }
}

template <class Derived, class F>
struct OperationOf {
    using M = MemberOperation<F>;
    static_assert(M::valid, "an operation is a member function pointer, e.g. &ManagerUI::ShowPage");
    static_assert(std::is_void_v<typename M::Result>, "an operation returns nothing");
    static_assert(std::is_base_of_v<typename M::Class, Derived>, "an operation is a member of the component");
    static constexpr std::size_t arity = std::tuple_size_v<typename M::Args>;
    static_assert(arity <= 1, "an operation takes at most one argument");

    static constexpr ArgKind kind() {
        if constexpr (arity == 0)
            return ArgKind::None;
        else
            return parameterKind<std::tuple_element_t<0, typename M::Args>>();
    }
    static std::span<const char* const> enumerators() {
        if constexpr (kind() == ArgKind::Enumerator) {
            using X = std::remove_cvref_t<std::tuple_element_t<0, typename M::Args>>;
            return enumNames(X{});
        } else {
            return {};
        }
    }
};

template <class X>
X argumentAs(const OperationArg& a) {
    if constexpr (std::is_same_v<X, std::string>)
        return a.text;
    else if constexpr (std::is_same_v<X, bool>)
        return a.boolean;
    else if constexpr (std::is_same_v<X, int>)
        return static_cast<int>(a.number);
    else if constexpr (std::is_floating_point_v<X>)
        return static_cast<X>(a.number);
    else {
        const auto names = enumNames(X{});
        for (std::size_t i = 0; i < names.size(); ++i)
            if (a.text == names[i]) return static_cast<X>(i);
        throw std::invalid_argument("no enumerator \"" + a.text + "\"");
    }
}

template <class Derived>
struct OperationLister {
    std::vector<OperationInfo>& out;
    template <class F>
    void operator()(const char* name, F) {
        using Op = OperationOf<Derived, F>;
        out.push_back({name, Op::kind(), Op::enumerators()});
    }
};

template <class Derived>
struct OperationInvoker {
    Derived& self;
    std::string_view name;
    const OperationArg& arg;
    bool called = false;
    template <class F>
    void operator()(const char* n, F fn) {
        using Op = OperationOf<Derived, F>;
        if (called || Op::kind() != arg.kind || name != n) return;
        called = true;
        auto& target = static_cast<typename Op::M::Class&>(self);
        if constexpr (Op::arity == 0) {
            (target.*fn)();
        } else {
            using X = std::remove_cvref_t<std::tuple_element_t<0, typename Op::M::Args>>;
            (target.*fn)(argumentAs<X>(arg));
        }
    }
};

template <class T, class V>
concept HasOperations = requires(T& t, V& v) {
    t.operations(v);
};

}  // namespace detail

template <class Derived>
void Behaviour<Derived>::listOperations(std::vector<OperationInfo>& out) {
    if constexpr (detail::HasOperations<Derived, detail::OperationLister<Derived>>) {
        detail::OperationLister<Derived> v{out};
        static_cast<Derived*>(this)->operations(v);
    }
}

template <class Derived>
bool Behaviour<Derived>::invokeOperation(std::string_view name, const OperationArg& arg) {
    if constexpr (detail::HasOperations<Derived, detail::OperationInvoker<Derived>>) {
        detail::OperationInvoker<Derived> v{*static_cast<Derived*>(this), name, arg};
        static_cast<Derived*>(this)->operations(v);
        return v.called;
    } else {
        return false;
    }
}

}  // namespace engine

#pragma once
// A configuration error (a duplicate name, a missing key, a missing component). Game code
// throws it and never catches it: the engine's dispatch ends the call, logs it and goes on.
#include <stdexcept>
#include <string>
#include <string_view>

namespace engine {

class ConfigError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace detail {
template <class Part>
void appendPart(std::string& s, const Part& p) {
    if constexpr (requires { p.path(); })
        s += "'" + p.path() + "'";  // a scene object: where it is
    else
        s += std::string_view(p);
}
}  // namespace detail

// A piece the scene must provide (a reference, a component, a manager): returns it when it is
// there, or throws a ConfigError whose text names what is missing. The parts are joined into
// the text only on failure; a scene object among them is written as its path in quotes:
//   Object* game = require(Game.get(), "ActiveMenu: Game is not set on ", gameObject());
template <class T, class... Parts>
T* require(T* piece, const Parts&... parts) {
    if (!piece) {
        std::string text;
        (detail::appendPart(text, parts), ...);
        throw ConfigError(text);
    }
    return piece;
}

}  // namespace engine

#pragma once
// A configuration error (a duplicate name, a missing key, a missing component). Game code
// throws it and never catches it: the engine's dispatch ends the call, logs it and goes on.
#include <stdexcept>

namespace engine {

class ConfigError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace engine

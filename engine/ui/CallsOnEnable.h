#pragma once
// Runs a list of operation calls each time its object is enabled: the way a page asks for its
// music or a panel wakes a manager, in scene data instead of code.
//   { "type": "CallsOnEnable", "calls": [ { "target": "Audio", "component": "ManagerAudio",
//                                           "operation": "PlayMusic", "argument": "MENU" } ] }
#include <vector>

#include "engine/scene/Fields.h"
#include "engine/scene/Operations.h"

namespace engine {

class CallsOnEnable : public Behaviour<CallsOnEnable> {
public:
    static constexpr const char* kTypeName = "CallsOnEnable";

    std::vector<OperationCall> calls;

    template <class V>
    static void fields(V& v) {
        v("calls", &CallsOnEnable::calls);
    }

    void onEnable() override { runCalls(calls, "CallsOnEnable.calls"); }
};

}  // namespace engine

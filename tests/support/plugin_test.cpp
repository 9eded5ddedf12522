#include "tests/support/plugin_test.h"

#include <stdexcept>

#include "standin/controllers/description.h"

namespace standin {

Machine ExampleMachine(const std::string& name) {
    return ReadMachineFile(ExamplePath("machines/" + name));
}

// Not in TearDown, so that the host sets among a derived fixture's members are gone by now.
PluginTest::~PluginTest() { EXPECT_EQ(rig.Leftovers(), "") << "left behind after Terminate"; }

void PluginTest::Initialize(const Machine& machine, const RigOptions& options) {
    EXPECT_EQ(rig.Leftovers(), "") << "left behind by the run before";
    rig.Load(machine, options);
    // An exception ends the whole test, where an assertion would only end this function.
    if (rig.Initialize() != SS_STATUS_SUCCESS) throw std::runtime_error("Initialize failed");
}

void PluginTest::Initialize(const std::string& machineJson, const RigOptions& options) {
    Initialize(ParseMachineText(machineJson), options);
}

u32 PluginTest::Boot(const Machine& machine, const RigOptions& options) {
    Initialize(machine, options);
    return rig.Discover().status;
}

u32 PluginTest::Boot(const std::string& machineJson, const RigOptions& options) {
    return Boot(ParseMachineText(machineJson), options);
}

}  // namespace standin

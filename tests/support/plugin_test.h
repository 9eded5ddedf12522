// The fixture for tests that drive the built library. Put them in namespace standin.
#pragma once

#include <string>

#include <gmock/gmock.h>

#include "standin/rig/files.h"
#include "standin/rig/host_set.h"
#include "standin/rig/rig.h"
#include "tests/support/matchers.h"

namespace standin {

// One of scenarios/machines/, such as "server.json".
Machine ExampleMachine(const std::string& name);

// A healthy RAID controller without devices.
inline Machine OneController() { return Machine{.controllers = {Controller()}}; }

// A test starts with a machine without controllers and a plug-in that is not initialised. To act
// before Initialize, call rig.Load in place of Boot. Whatever the plug-in leaves behind after
// Terminate fails the test.
class PluginTest : public testing::Test {
  protected:
    explicit PluginTest(MokEntry entry = BuiltPlugin()) : rig(Machine(), {}, entry) {}
    ~PluginTest() override;

    // Loads the machine and initialises the plug-in, which must succeed. The store stays empty.
    void Initialize(const Machine& machine = OneController(), const RigOptions& options = {});
    void Initialize(const std::string& machineJson, const RigOptions& options = {});

    // The same, and then the first Discover, whose status it returns.
    u32 Boot(const Machine& machine = OneController(), const RigOptions& options = {});
    u32 Boot(const std::string& machineJson, const RigOptions& options = {});

    Rig rig;
};

}  // namespace standin

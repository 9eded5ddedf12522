// The scenes that the fault tests play use every command that the plug-in has.

#include "tests/system/every_command.h"

#include <set>

#include "tests/support/plugin_test.h"

namespace standin {
namespace {

constexpr u32 kFirstOperation = 40;
constexpr u32 kLastOperation = 117;

class EveryCommand : public PluginTest {};

TEST_F(EveryCommand, EveryCodeThatTheScenesLeaveOutIsUnsupported) {
    std::set<u32> used;
    for (const StepPlace place : CommandPlaces()) used.insert(u32(*StepAt(place).command));
    Initialize();
    for (u32 code = kFirstOperation; code <= kLastOperation; ++code) {
        if (used.contains(code)) continue;
        EXPECT_EQ(rig.Send(code, Block{}), SS_STATUS_UNSUPPORTED) << code;
    }
}

}  // namespace
}  // namespace standin

/*
 * Checks that StartBatteryMonitor rediscovers the controllers that have batteries, at once and
 * then every hour. The tests move the rig's clock forward and count the controller information
 * requests by controller id. They also cover a machine without batteries and failed allocations.
 */
#include <map>

#include "sasmok/events/sasaen.h"
#include "tests/support/internals_test.h"

namespace standin {
namespace {

using namespace std::chrono_literals;
using testing::IsEmpty;

// A model that has a battery only when its warning is on.
Controller WithoutBattery(u32 index = 0) {
    Controller controller(Library::Storelib, index);
    controller.info.pci.subDevId = 0x1F02;
    controller.info.properties.disableBatteryWarning = 1;
    controller.battery.reset();
    return controller;
}

class BatteryMonitor : public InternalsTest {
  protected:
    // Of each controller, by its id.
    std::map<u32, int> Rediscoveries() {
        // Taking the requests also empties the record, so each call counts only what came since
        // the last one.
        std::map<u32, int> counts;
        for (const RecordedRequest& request : TakeRequests()) {
            if (RequestMatch(SL_GET_CTRL_INFO).Matches(request)) ++counts[request.ctrlId];
        }
        return counts;
    }
};

TEST_F(BatteryMonitor, EveryControllerWithABatteryIsRediscoveredAtOnceAndHourly) {
    Machine machine;
    for (u32 index = 0; index < 10; ++index) {
        machine.controllers.push_back(index == 4 ? WithoutBattery(index)
                                                 : Controller(Library::Storelib, index));
    }
    ASSERT_EQ(Boot(machine), 0u);
    rig.Forget();

    EXPECT_EQ(sasmok::StartBatteryMonitor(), 0u);
    rig.WaitUntilIdle();
    std::map<u32, int> expected;
    // Controller 4 is absent from the map, so a single request to it makes the comparison fail, as
    // does a second request to another controller.
    for (u32 index = 0; index < 10; ++index) {
        if (index != 4) expected[rig.controller(index).id()] = 1;
    }
    EXPECT_EQ(Rediscoveries(), expected);

    // One second short of the hour nothing may happen. Two more seconds make 3601, which passes
    // the hour once and gives exactly one more round.
    rig.Advance(3599s);
    EXPECT_THAT(Rediscoveries(), IsEmpty());
    rig.Advance(2s);
    EXPECT_EQ(Rediscoveries(), expected);
}

TEST_F(BatteryMonitor, WithoutBatteriesNothingIsScheduled) {
    ASSERT_EQ(Boot({.controllers = {WithoutBattery()}}), 0u);
    // Makes sure that the controller really was stored without a battery, since otherwise the test
    // would prove nothing.
    ASSERT_THAT(rig.Objects(SS_OBJ_BATTERY), IsEmpty());
    rig.Forget();
    EXPECT_EQ(sasmok::StartBatteryMonitor(), 0u);
    rig.Advance(2h);
    EXPECT_THAT(rig.Requests(SL_GET_CTRL_INFO), IsEmpty());
}

TEST_F(BatteryMonitor, AFailedSubmissionIsAFailure) {
    ASSERT_EQ(Boot(), 0u);
    // The context, then the work item; neither is left behind.
    for (const u32 skip : {0u, 1u}) {
        // Skips that many allocations and then fails one, so each of the two failure paths is
        // reached in turn.
        FailCall(HostCall::AllocMem, 1, skip);
        EXPECT_EQ(sasmok::StartBatteryMonitor(), 2050u);
    }
}

}  // namespace
}  // namespace standin

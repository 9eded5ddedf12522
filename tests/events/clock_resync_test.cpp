/*
 * Tests the comparison of the local clock with a controller's clock, and the hourly job that sets
 * the controller when they drift apart. The first test calls ClockNeedsSetting directly with pairs
 * of times. The others shift the clock of a simulated controller, start the job through Start and
 * look at the time requests that it sends.
 */
#include "sasmok/events/clock_resync.h"

#include <cstring>

#include "sasmok/events/sasaen.h"
#include "tests/support/internals_test.h"

namespace standin {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::IsEmpty;

// Only the hour and the minute are filled in, so the comparison cannot rest on the local date
// here.
std::tm LocalAt(int hour, int minute) { return std::tm{.tm_min = minute, .tm_hour = hour}; }

MR_TIME_STAMP ControllerAt(int hour, int minute) {
    return {.year = 2023,
            .month = 11,
            .day = 14,
            .hour = static_cast<u8>(hour),
            .min = static_cast<u8>(minute)};
}

TEST(ClockNeedsSetting, OnlyADriftOfMoreThanTwoMinutesAwayFromMidnightIsCorrected) {
    // 10:03 against 10:00 is three minutes and is set, while 10:02 is two and is not. At 0:59
    // nothing is set even against 10:00, but at 1:00 it is. 23:59 against 0:01 is left alone
    // because the two lie on different sides of midnight, while 23:59 against 23:50 is an ordinary
    // drift of nine minutes.
    const struct {
        int localHour, localMinute, controllerHour, controllerMinute;
        bool set;
    } cases[] = {
        {10, 3, 10, 0, true},  {10, 2, 10, 0, false},  {9, 57, 10, 0, true},
        {9, 58, 10, 0, false}, {13, 0, 10, 0, true},   {0, 30, 23, 50, false},
        {23, 59, 0, 1, false}, {23, 30, 0, 5, false},  {0, 59, 10, 0, false},
        {1, 0, 10, 0, true},   {23, 59, 23, 50, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sasmok::ClockNeedsSetting(LocalAt(c.localHour, c.localMinute),
                                            ControllerAt(c.controllerHour, c.controllerMinute)),
                  c.set)
            << c.localHour << ":" << c.localMinute << " against " << c.controllerHour << ":"
            << c.controllerMinute;
    }
}

class ClockResync : public InternalsTest {
  protected:
    // 2023-11-14 10:03:20 UTC, the rig's zone.
    static constexpr std::time_t kTenPastThree = 1'699'956'200;

    // The offset is in seconds, negative for a controller that is behind, and goes to the first
    // controller only. Boot comes before the wall time is set, and its requests are forgotten, so
    // the tests see only those of the job.
    void Start(s32 controllerAhead, Machine machine = OneController()) {
        machine.controllers[0].clockOffset = controllerAhead;
        ASSERT_EQ(Boot(machine), 0u);
        SetWallTime(kTenPastThree);
        rig.Forget();
        ASSERT_EQ(sasmok::ResyncControllerClockStart(), 0);
        rig.WaitUntilIdle();
    }

    std::vector<MR_TIME_STAMP> Settings() {
        std::vector<MR_TIME_STAMP> stamps;
        for (const RecordedRequest& request : rig.Requests(MR_DCMD_CTRL_TIME_SET)) {
            MR_TIME_STAMP stamp{};
            // Copies no more than was sent, so a short request leaves the rest of the stamp zero.
            std::memcpy(&stamp, request.sent.data(), std::min(request.sent.size(), sizeof stamp));
            stamps.push_back(stamp);
        }
        return stamps;
    }
};

TEST_F(ClockResync, AControllerBehindGetsTheLocalTimeOfDayOnItsOwnDateAtOnceAndHourly) {
    // The local time is 10:03:20, and 200 seconds less is 10:00:00, which is over the limit.
    Start(-200);  // 10:00:00
    const std::vector<MR_TIME_STAMP> set = Settings();
    ASSERT_EQ(set.size(), 1u);
    EXPECT_EQ(set[0].year, 2023);
    EXPECT_EQ(set[0].month, 11);
    EXPECT_EQ(set[0].day, 14);
    EXPECT_EQ(set[0].hour, 10);
    EXPECT_EQ(set[0].min, 3);
    EXPECT_EQ(set[0].sec, 20);
    // The simulated controller has taken the time over, so the drift planted next is the only one.
    EXPECT_EQ(rig.controller(0).Model().clockOffset, 0);

    rig.Forget();
    // This time the controller is ten minutes ahead, so the hourly round is tested in the other
    // direction.
    rig.controller(0).Change([](Controller& controller) { controller.clockOffset = 600; });
    rig.Advance(3599s);
    EXPECT_THAT(rig.Requests(MR_DCMD_CTRL_TIME_GET), IsEmpty());
    rig.Advance(2s);
    EXPECT_EQ(Settings().size(), 1u);
}

TEST_F(ClockResync, NothingIsSetWithinTwoMinutesOrAfterAFailedRead) {
    // The controller stands at 10:01:20, two minutes behind, which is just within the limit. The
    // clock is read but not set.
    Start(-120);
    EXPECT_THAT(rig.Requests(MR_DCMD_CTRL_TIME_GET), ElementsAre(Request(MR_DCMD_CTRL_TIME_GET)));
    EXPECT_THAT(Settings(), IsEmpty());

    // An hour's drift would be corrected if the read succeeded, so the refusal alone explains why
    // nothing is set.
    rig.controller(0).Change([](Controller& controller) { controller.clockOffset = -3600; });
    rig.controller(0).Refuse(MR_DCMD_CTRL_TIME_GET, MFI_STAT_INVALID_DCMD);
    rig.Advance(1h + 1s);
    // Counts the read made by Start as well, because nothing was forgotten in between.
    EXPECT_EQ(rig.Requests(MR_DCMD_CTRL_TIME_GET).size(), 2u);
    EXPECT_THAT(Settings(), IsEmpty());
}

TEST_F(ClockResync, OnlyControllersOfTheFirstLibraryAreAsked) {
    Machine machine{.controllers = {Controller(Library::StorelibIt), Controller()}};
    // The drift goes to the controller of the other library, which comes first in the list. The
    // single read must carry the id of the second controller.
    Start(-3600, machine);
    EXPECT_THAT(rig.Requests(MR_DCMD_CTRL_TIME_GET), ElementsAre(Request(MR_DCMD_CTRL_TIME_GET)));
    EXPECT_EQ(rig.Requests(MR_DCMD_CTRL_TIME_GET).at(0).ctrlId, rig.controller(1).id());
}

}  // namespace
}  // namespace standin

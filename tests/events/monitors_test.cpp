#include "sasmok/events/monitors.h"

#include <filesystem>

#include "sasmok/events/log_dumps.h"
#include "sasmok/events/sasaen.h"
#include "tests/support/internals_test.h"

namespace standin {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::IsEmpty;

class EventLogClearing : public InternalsTest {
  protected:
    // Each controller has logged `logged` events since its log was last cleared.
    void Start(const std::vector<Library>& libraries, u32 logged) {
        Machine machine;
        for (const Library library : libraries) {
            Controller controller(library);
            controller.log.info.clearSeqNum = 1000;
            controller.log.info.newestSeqNum = 1000 + logged;
            machine.controllers.push_back(controller);
        }
        ASSERT_EQ(Boot(machine), 0u);
        rig.Forget();
        ASSERT_EQ(sasmok::ClearProcessesEventsStart(), 0);
        rig.WaitUntilIdle();
    }

    std::vector<u32> Cleared() {
        std::vector<u32> ids;
        for (const RecordedRequest& request : rig.Requests(SL_CLEAR_EVENTS)) {
            ids.push_back(request.ctrlId);
        }
        return ids;
    }
};

TEST_F(EventLogClearing, ALogWithMoreThan127NewEventsIsClearedAtTheNextQuarterHour) {
    Start({Library::Storelib}, 200);
    EXPECT_THAT(rig.Requests(SL_GET_EVENT_SEQUENCE_INFO), IsEmpty()) << "the start only arms";
    rig.Advance(899s);
    EXPECT_THAT(Cleared(), IsEmpty());
    rig.Advance(2s);
    EXPECT_THAT(Cleared(), ElementsAre(rig.controller(0).id()));

    rig.Forget();
    rig.Advance(900s);
    EXPECT_THAT(rig.Requests(SL_GET_EVENT_SEQUENCE_INFO), testing::SizeIs(1));
    EXPECT_THAT(Cleared(), IsEmpty()) << "the clear started the count afresh";
}

TEST_F(EventLogClearing, ALogWith127IsKept) {
    Start({Library::Storelib}, 127);
    rig.Advance(901s);
    EXPECT_THAT(rig.Requests(SL_GET_EVENT_SEQUENCE_INFO), testing::SizeIs(1));
    EXPECT_THAT(Cleared(), IsEmpty());
}

TEST_F(EventLogClearing, OnlyLibrariesWithAFirmwareLogAreAsked) {
    Start({Library::StorelibIt, Library::StorelibIr2}, 500);
    rig.controller(1).Refuse(SL_CLEAR_EVENTS, MFI_STAT_INVALID_CMD, 1);
    rig.Advance(901s);
    EXPECT_THAT(rig.Requests(SL_GET_EVENT_SEQUENCE_INFO),
                ElementsAre(Request(SL_GET_EVENT_SEQUENCE_INFO)));
    EXPECT_THAT(Cleared(), ElementsAre(rig.controller(1).id()));
    rig.Advance(900s);
    EXPECT_THAT(Cleared(), ElementsAre(rig.controller(1).id(), rig.controller(1).id()))
        << "a refusal is tried again at the next run";
}

TEST_F(EventLogClearing, WithoutAContextItWaitsTenSeconds) {
    Initialize();
    s32 next = 0;
    EXPECT_EQ(sasmok::ClearProcessesEvents(nullptr, &next), 1);
    EXPECT_EQ(next, 10);
}

// Every monitor at once, as a start of monitoring submits them, over two simulated days.
using Monitoring = InternalsTest;

TEST_F(Monitoring, TwoDaysWarnOfADyingDiskOnceADayWriteTheDumpsAndEndInACleanStop) {
    Controller controller;
    controller.info.pci.subDevId = 0x1F01;
    controller.enclosures = {Enclosure{}};
    Drive dying{.deviceId = 10, .enclosure = 32, .slot = 0};
    dying.health.predictedFailures = 1;
    controller.drives = {dying, Drive{.deviceId = 11, .enclosure = 32, .slot = 1}};
    controller.ttyLog = std::string(5000, 't');
    ASSERT_EQ(Boot({.controllers = {controller}}), 0u);
    rig.Plant(SS_OBJ_EMM,
              {{SSPROP_GLOBAL_CONTROLLERNUM_U32, 0},
               {SSPROP_DEVICEID_U32, 32},
               {SSPROP_OWNER_PLUGIN_U32, 7},
               {SSPROP_NEXUS_LIST_U32, std::vector<u32>{SSPROP_GLOBAL_CONTROLLERNUM_U32}}},
              rig.Controller(0));

    EXPECT_EQ(sasmok::StartSmartMonitor(), 0);
    EXPECT_EQ(sasmok::ClearProcessesEventsStart(), 0);
    EXPECT_EQ(sasmok::ResyncControllerClockStart(), 0);
    EXPECT_EQ(sasmok::StartBatteryMonitor(), 0u);
    EXPECT_EQ(sasmok::ControllerTTYLogDumpStart(), 0);
    EXPECT_EQ(sasmok::EMMLogDumpStart(), 0);
    rig.WaitUntilIdle();

    std::vector<u32> warnings;
    for (u32 hour = 0; hour <= 48; ++hour) {
        u32 count = 0;
        for (const Notification& notification : rig.TakeNotifications()) {
            count += notification.alert == 0x82EU;
        }
        EXPECT_LE(count, 1u) << "hour " << hour;
        if (count) warnings.push_back(hour);
        if (hour < 48) rig.Advance(1h);
    }
    ASSERT_FALSE(warnings.empty());
    for (std::size_t i = 1; i < warnings.size(); ++i) EXPECT_GE(warnings[i] - warnings[i - 1], 24u);

    // The scheduler counts in one-second ticks, so the run that is due at the 48th hour can come
    // just after it.
    rig.Advance(10min);
    const std::string logs = LogDirectory();
    EXPECT_EQ(ReadFile(logs + "/TTY_00000000.log").size(),
              rig.Controller(0).String(SSPROP_NAME_STRING)->size() + 4 + 5000);
    // One record at the start and one every half hour.
    EXPECT_EQ(std::filesystem::file_size(logs + "/EMM_00000000.log"),
              97 * sizeof(sasmok::ZARN_EMM_PAGE_80));

    EXPECT_EQ(rig.Stop(), 0u);
    EXPECT_EQ(rig.Leftovers(), "");
}

}  // namespace
}  // namespace standin

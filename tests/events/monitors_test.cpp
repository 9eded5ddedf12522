#include "sasmok/events/monitors.h"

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

}  // namespace
}  // namespace standin

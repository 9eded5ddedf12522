/*
 * Feeds single SAS events to the translation and checks three results: the alert, the time the
 * call takes on the rig's clock, and whether the disks are listed again. Translate does the work
 * for both tests and leaves the last two results in waited and walks, which hold until its next
 * call.
 */
#include <chrono>
#include <cstring>
#include <vector>

#include "sasmok/events/sasaen.h"
#include "tests/support/internals_test.h"

namespace standin {
namespace {

using std::chrono::seconds;
using testing::ElementsAre;
using testing::IsEmpty;

constexpr char kDescription[] = "Port 1 link lost, phys 4-7";

class SasEvents : public InternalsTest {
  protected:
    // EXPECT is used because ASSERT returns from the function on failure, which a constructor does
    // not allow.
    SasEvents() { EXPECT_EQ(Boot(), 0u); }

    std::vector<Notification> Translate(u32 code) {
        SL_EVENT_DETAIL_T event{};
        event.evtDetail.code = code;
        event.evtDetail.cl.locale = MR_EVT_LOCALE_SAS;
        std::strcpy(event.evtDetail.description, kDescription);
        rig.Forget();
        const Duration start = Uptime();
        sasmok::ProcessSlEventLocaleSas(event);
        // Taken before waiting for idle, so that only the delay inside the call counts and not the
        // queued work after it.
        waited = Uptime() - start;
        rig.WaitUntilIdle();
        walks = rig.Requests(SL_GET_PD_LIST).size();
        return rig.Notifications();
    }

    Duration waited{};
    std::size_t walks = 0;
};

TEST_F(SasEvents, TopologyEventsAreControllerAlertsWithTheFirmwaresText) {
    // Of the three codes that wait two seconds, only 225 also lists the disks.
    const struct Row {
        u32 code, alert;
        seconds wait;
        bool walks;
    } rows[] = {
        {119, 0x886, seconds(0), false}, {120, 0x886, seconds(0), false},
        {121, 0x886, seconds(0), false}, {124, 0x886, seconds(0), false},
        {125, 0x886, seconds(0), false}, {128, 0x886, seconds(0), false},
        {129, 0x886, seconds(0), false}, {122, 0x935, seconds(0), false},
        {126, 0x935, seconds(0), false}, {123, 0x934, seconds(0), false},
        {127, 0x934, seconds(0), false}, {223, 0x919, seconds(2), false},
        {224, 0x91A, seconds(2), false}, {225, 0x919, seconds(2), true},
        {131, 0x8DA, seconds(0), false},
    };
    // The event leaves ctrlId at zero, hence controller 0.
    const Set controller{{SSPROP_OBJECT_TYPE_U32, SS_OBJ_CONTROLLER},
                         {SSPROP_GLOBAL_CONTROLLERNUM_U32, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        EXPECT_THAT(Translate(row.code), ElementsAre(Alert(row.alert, controller, {kDescription})));
        EXPECT_EQ(waited, row.wait);
        EXPECT_EQ(walks, row.walks ? 1u : 0u);
    }
}

TEST_F(SasEvents, MultiplePathsOnlyRediscover) {
    EXPECT_THAT(Translate(130), IsEmpty());
    EXPECT_EQ(walks, 1u);
    EXPECT_EQ(waited, Duration(0));
}

}  // namespace
}  // namespace standin

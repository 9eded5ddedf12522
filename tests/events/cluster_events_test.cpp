/*
 * Sends cluster events to ProcessSlEventLocaleCluster and checks that they raise no notification
 * and send no request to the controller. What differs between the codes is whether a line is
 * logged.
 */
#include "sasmok/events/sasaen.h"
#include "tests/support/internals_test.h"

namespace standin {
namespace {

using testing::IsEmpty;

class ClusterEvents : public InternalsTest {
  protected:
    ClusterEvents() { EXPECT_EQ(Boot(), 0u); }
};

TEST_F(ClusterEvents, NoneIsAlertedAndOnlyTheUnknownAndADownClusterAreLogged) {
    const struct {
        u32 code;
        // Null means that the function must log nothing at all for that code.
        const char* logged;
    } cases[] = {
        {5, "cluster of controller 0 is down"},
        {6, nullptr},
        {191, nullptr},
        {192, nullptr},
        {193, "event 193 of controller 0 not processed"},
    };
    for (const auto& [code, logged] : cases) {
        SCOPED_TRACE(code);
        // Clears the log too, so the count below belongs to this event and not to an earlier row.
        rig.Forget();
        // The controller number stays zero, which is the 0 in the expected lines.
        SL_EVENT_DETAIL_T event{};
        event.evtDetail.code = code;
        event.evtDetail.cl.locale = MR_EVT_LOCALE_CLUSTER;
        sasmok::ProcessSlEventLocaleCluster(event);
        rig.WaitUntilIdle();
        EXPECT_THAT(rig.Notifications(), IsEmpty());
        EXPECT_THAT(rig.Requests(), IsEmpty());
        EXPECT_EQ(rig.LogLines("ProcessSlEventLocaleCluster").size(), logged ? 1u : 0u);
        if (logged) {
            EXPECT_TRUE(rig.Logged(logged));
        }
    }
}

}  // namespace
}  // namespace standin

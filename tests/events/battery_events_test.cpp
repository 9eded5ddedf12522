/*
 * Feeds battery events to ProcessSlEventLocaleBbu and checks the alerts and the device walks that
 * follow. Translate first gives the stored controller a model, or picks a controller that is not
 * stored, then sends the event and waits until the rig is idle. A table pairs each event code with
 * its alert, its texts and the models on which it is sent, and a second test holds the codes that
 * are dropped.
 */
#include <cstring>
#include <string>
#include <vector>

#include "sasmok/events/sasaen.h"
#include "tests/support/internals_test.h"

namespace standin {
namespace {

using testing::ElementsAreArray;
using testing::IsEmpty;

// One model stands for each of the two kinds of controller that the table tells apart.
constexpr u32 kWithoutHeartbeat = 0x1F47;
constexpr u32 kWithHeartbeat = 0x1F0B;
// Must differ from 0, the number of the controller that the tests store.
constexpr u32 kUnknownController = 7;

constexpr char kDescription[] = "Battery event of an unknown kind";

// The arguments of the event stay zero, so a number in the text of an alert cannot have come from
// them.
SL_EVENT_DETAIL_T Event(u32 code, u32 ctrlId = 0) {
    SL_EVENT_DETAIL_T event{};
    event.ctrlId = ctrlId;
    event.evtDetail.code = code;
    event.evtDetail.cl.locale = MR_EVT_LOCALE_BBU;
    std::strcpy(event.evtDetail.description, kDescription);
    return event;
}

class BatteryEvents : public InternalsTest {
  protected:
    BatteryEvents() { EXPECT_EQ(Boot(), 0u); }

    // The alerts that the event raises on a controller of that model, and the walks it makes.
    std::vector<Notification> Translate(u32 code, std::optional<u32> model) {
        u32 ctrlId = kUnknownController;
        if (model) {
            ctrlId = 0;
            // Names the stored controller by its number and changes its model, so one booted
            // machine serves for both kinds.
            rig.Plant(SS_OBJ_CONTROLLER, {{SSPROP_GLOBAL_CONTROLLERNUM_U32, 0},
                                          {SSPROP_CONTROLLER_MODEL_U32, *model}});
        }
        // Must come after the planting and before the event, so that only what the event causes is
        // counted.
        rig.Forget();
        sasmok::ProcessSlEventLocaleBbu(Event(code, ctrlId));
        rig.WaitUntilIdle();
        // A device walk reads this list once, so the number of requests is the number of walks. It
        // is final only when the rig is idle.
        walks = rig.Requests(SL_GET_PD_LIST).size();
        return rig.Notifications();
    }

    // Holds the result of the last Translate only, so a test must read it before the next call.
    std::size_t walks = 0;
};

TEST_F(BatteryEvents, EachEventIsAlertedOnTheKindsOfControllerItsRowNames) {
    // clang-format off
    const struct Row {
        // Code 157 carries the text 4 and code 158 the text 2, although the events differ only in
        // their code. The last row, 141, stands for an unlisted event, which falls back to 0x8DA
        // with the event's own description.
        u32 code;
        u32 alert;
        std::vector<std::string> texts;
        bool withoutHeartbeat, withHeartbeat, walks;
    } rows[] = {
        {2, 0x921, {}, true, true, false},
        {3, 0x922, {}, true, true, false},
        {142, 0x8D8, {}, true, true, false},
        {144, 0x87F, {}, true, true, true},
        {145, 0x87B, {}, true, true, false},
        {146, 0x861, {}, true, true, false},
        {147, 0x8C7, {}, true, true, false},
        {148, 0x96F, {}, true, false, false},
        {149, 0x87C, {}, true, true, false},
        {150, 0x879, {}, true, true, false},
        {151, 0x880, {}, false, true, false},
        {152, 0x8C8, {}, false, false, false},
        {153, 0x881, {}, false, true, false},
        {154, 0x882, {}, false, true, false},
        {156, 0x883, {}, false, true, false},
        {157, 0x884, {"4"}, false, true, false},
        {158, 0x884, {"2"}, false, false, false},
        {159, 0x885, {"24"}, false, false, false},
        {160, 0x885, {"5"}, false, false, false},
        {161, 0x87E, {}, true, true, true},
        {162, 0x8E6, {}, true, false, false},
        {163, 0x8E7, {}, true, false, false},
        {194, 0x88D, {}, true, true, true},
        {195, 0x88C, {}, true, true, true},
        {200, 0x90E, {}, true, true, false},
        {242, 0x936, {}, true, true, false},
        {307, 0x8A2, {}, false, true, false},
        {141, 0x8DA, {kDescription}, true, true, false},
    };
    // clang-format on
    const Set battery{{SSPROP_OBJECT_TYPE_U32, SS_OBJ_BATTERY}, {SSPROP_BATTERY_ID_U32, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        // No alert is an empty list, and the comparison is exact, so an additional alert fails the
        // row too. Code 148, for example, gives one alert on the first model and none on the
        // second.
        const auto expected = [&](bool sent) {
            return sent ? std::vector<NotificationMatcher>{Alert(row.alert, battery, row.texts)}
                        : std::vector<NotificationMatcher>{};
        };
        EXPECT_THAT(Translate(row.code, kWithoutHeartbeat),
                    ElementsAreArray(expected(row.withoutHeartbeat)));
        EXPECT_EQ(walks, row.walks ? 1u : 0u);
        EXPECT_THAT(Translate(row.code, kWithHeartbeat),
                    ElementsAreArray(expected(row.withHeartbeat)));
        EXPECT_EQ(walks, row.walks ? 1u : 0u);
        // Of a controller that is not stored, the model is not known.
        EXPECT_THAT(Translate(row.code, std::nullopt), ElementsAreArray(expected(true)));
    }
}

// An unknown model lets every row of the table above through, so an empty result there shows that
// these codes are dropped for themselves and not for the model.
TEST_F(BatteryEvents, PendingAndRequestedLearnsAndChangedPropertiesAreDropped) {
    for (const u32 code : {155u, 253u, 306u}) {
        EXPECT_THAT(Translate(code, std::nullopt), IsEmpty());
        EXPECT_THAT(Translate(code, kWithHeartbeat), IsEmpty());
        EXPECT_EQ(walks, 0u);
    }
}

}  // namespace
}  // namespace standin

#include "tests/support/plugin_test.h"

namespace standin {
namespace {

using testing::AllOf;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

constexpr u32 kOlder = 0x1F15;
constexpr u32 kNewer = 0x1F47;  // manages its learn cycles by itself
constexpr u64 kMissing = 0x100000;
constexpr u64 kLearning = 0x1000000000000;
constexpr u64 kVoltageLow = 0x2000000000000;
constexpr u64 kCharging = 0x4000000000000;

class BatteryReader : public PluginTest {
  protected:
    // `battery` is the keys of a battery's description, without the braces.
    void Start(const std::string& battery, u32 model = kOlder) {
        Initialize(R"({"controllers": [{"model": )" + std::to_string(model) + R"(, "battery": {)" +
                   battery + "}}]}");
    }

    Set Discover() {
        EXPECT_EQ(rig.Discover().status, 0U);
        return rig.Battery(0);
    }

    Set Read(const std::string& battery, u32 model = kOlder) {
        Start(battery, model);
        return Discover();
    }
};

Set Health(u64 state, u32 status) {
    return {{SSPROP_STATE_U64, state}, {SSPROP_STATUS_U32, status}};
}

TEST_F(BatteryReader, AHealthyBatteryWithADelayedLearnCycle) {
    const Set battery = Read(R"("nextLearnIn": 7200, "learnDelayInterval": 24)");
    EXPECT_THAT(battery, HasProperties({{SSPROP_OWNER_PLUGIN_U32, 4},
                                        {SSPROP_NEXUS_LIST_U32, std::vector<u32>{0x6018, 0x60C2}},
                                        {SSPROP_BATTERY_ID_U32, 0},
                                        {SSPROP_STATE_U64, 1},
                                        {SSPROP_STATUS_U32, 2},
                                        {SSPROP_BATTERY_CONDITION_U32, 2},
                                        {SSPROP_LEARN_STATE_U32, 16},
                                        {SSPROP_LEARN_MODE_U32, 1},
                                        {SSPROP_LEARN_MODE_OPTIONS_MASK_U32, 2},
                                        {SSPROP_NEXT_LEARN_HOURS_U32, 26},
                                        {SSPROP_LEARN_DELAY_REMAINING_U32, 144},
                                        {SSPROP_METHOD_MASK_U32, 6},
                                        {SSPROP_CURRENT_METHOD_MASK_U32, 6}}));
    for (const PropertyId id : {SSPROP_METHOD_MASK_U32, SSPROP_CURRENT_METHOD_MASK_U32,
                                SSPROP_LEARN_MODE_OPTIONS_MASK_U32}) {
        EXPECT_EQ(battery.Type(id), SDO_TYPE_U32_MASK);
    }
}

TEST_F(BatteryReader, ANewerModelTellsNothingOfItsLearnCycles) {
    EXPECT_THAT(
        Read("", kNewer),
        AllOf(HasProperties({{SSPROP_METHOD_MASK_U32, 6}, {SSPROP_CURRENT_METHOD_MASK_U32, 0}}),
              Lacks({SSPROP_LEARN_STATE_U32, SSPROP_LEARN_MODE_U32, SSPROP_NEXT_LEARN_HOURS_U32,
                     SSPROP_LEARN_MODE_OPTIONS_MASK_U32, SSPROP_LEARN_DELAY_REMAINING_U32})));
}

TEST_F(BatteryReader, HealthAndAlerts) {
    const struct {
        const char* battery;
        Set health;
        std::vector<u32> alerts;
        bool onNewerModelsToo = false;
    } rows[] = {
        {R"("isSOHGood": 0, "chargeActive": 1)", Health(2, 4), {0x879}, true},
        {R"("isSOHGood": 0, "learnCycleActive": 1)", Health(kLearning, 3)},
        {R"("chargeActive": 1, "learnCycleActive": 1)", Health(kLearning, 3)},
        {R"("chargeActive": 1, "voltageLow": 1)", Health(kCharging, 3)},
        {R"("voltageLow": 1, "packMissing": 1)", Health(kVoltageLow, 3), {0x861}},
        {R"("packMissing": 1, "temperatureHigh": 1)", Health(kMissing, 3), {0x8D8}, true},
        {R"("temperatureHigh": 1, "learnCycleRequested": 1)", Health(0x20, 3), {0x8C6}},
        {R"("learnCycleRequested": 1)", Health(0x20, 3)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.battery);
        EXPECT_THAT(Read(row.battery), HasProperties(row.health));
        EXPECT_THAT(rig.Alerts(), ElementsAreArray(row.alerts));
        EXPECT_THAT(Read(row.battery, kNewer),
                    HasProperties(row.onNewerModelsToo ? row.health : Health(1, 2)));
        EXPECT_EQ(rig.Alerts().size(), row.onNewerModelsToo);
    }
}

TEST_F(BatteryReader, OnlyTheFirstDiscoveryRaisesTheAlert) {
    EXPECT_EQ(Read(R"("isSOHGood": 0)")[SSPROP_BATTERY_CONDITION_U32], 1);
    EXPECT_THAT(rig.TakeNotifications(), ElementsAre(Alert(0x879, {{SSPROP_BATTERY_ID_U32, 0}})));
    Discover();
    EXPECT_THAT(rig.Alerts(), IsEmpty());
}

TEST_F(BatteryReader, LearnStatesAndWhatTheyAllow) {
    const struct {
        const char* battery;
        u32 state, allowed;
    } rows[] = {
        {R"("learnCycleActive": 1, "learnCycleFailed": 1)", 2, 0},
        {R"("learnCycleFailed": 1, "learnCycleRequested": 1)", 1, 6},
        {R"("learnCycleTimeout": 1)", 4, 6},
        {R"("learnCycleRequested": 1, "learnCycleTimeout": 1)", 32, 6},
        {R"("learnCycleRequested": 1, "chargeActive": 1, "isSOHGood": 0)", 8, 4},
        {R"("chargeActive": 1)", 16, 4},
        {R"("chargeActive": 1, "autoLearnMode": "warn")", 16, 2},
        {R"("autoLearnMode": "warn", "autoLearnModeSupport": 0)", 16, 6},
        {R"("learnDelayInterval": 168)", 16, 2},
    };
    for (const auto& row : rows) {
        EXPECT_THAT(Read(row.battery),
                    HasProperties({{SSPROP_LEARN_STATE_U32, row.state},
                                   {SSPROP_CURRENT_METHOD_MASK_U32, row.allowed}}))
            << row.battery;
    }
}

TEST_F(BatteryReader, LearnModesAndTimes) {
    const auto mode = [](u32 current, u32 options) {
        return Set{{SSPROP_LEARN_MODE_U32, current}, {SSPROP_LEARN_MODE_OPTIONS_MASK_U32, options}};
    };
    const std::pair<const char*, Set> rows[] = {
        {R"("autoLearnMode": "warn")", mode(2, 1)},
        {R"("autoLearnMode": "disabled")", mode(4, 3)},
        {R"("autoLearnMode": 7)", mode(8, 0)},
        {R"("nextLearnIn": -7200)", {{SSPROP_NEXT_LEARN_HOURS_U32, 0}}},
        {R"("nextLearnIn": -7200, "learnDelayInterval": 1)", {{SSPROP_NEXT_LEARN_HOURS_U32, 0}}},
        {R"("nextLearnIn": -7201, "learnDelayInterval": 5)", {{SSPROP_NEXT_LEARN_HOURS_U32, 2}}},
        {R"("learnDelayInterval": 200)",
         {{SSPROP_LEARN_DELAY_REMAINING_U32, 0}, {SSPROP_CURRENT_METHOD_MASK_U32, 2}}},
    };
    for (const auto& [battery, expected] : rows) {
        EXPECT_THAT(Read(battery), HasProperties(expected)) << battery;
    }
}

TEST_F(BatteryReader, AFailedRequestShowsInTheState) {
    const Set idle{{SSPROP_METHOD_MASK_U32, 0}, {SSPROP_CURRENT_METHOD_MASK_U32, 0}};
    const Set noTimes{{SSPROP_NEXT_LEARN_HOURS_U32, 0}, {SSPROP_LEARN_DELAY_REMAINING_U32, 0}};
    const struct {
        const char* battery;
        RequestKind refused;
        u32 status;
        Set published;
        std::vector<u32> alerts;
    } rows[] = {
        {"", SL_GET_BBU_STATUS, 34, Health(kMissing, 3).With(idle), {0x8D8}},
        {"", SL_GET_BBU_STATUS, 77, Health(0, 3).With(idle)},
        {"", SL_GET_BBU_PROPERTIES, 34, Health(kMissing, 4).With(idle), {0x8D8}},
        {R"("voltageLow": 1)", SL_GET_BBU_PROPERTIES, 34, Health(kMissing, 4), {0x861}},
        {"", SL_GET_BBU_PROPERTIES, 77, Health(1, 2).With(idle).With(noTimes)},
        {"", MR_DCMD_CTRL_TIME_SECS_GET, 77,
         noTimes.With({{SSPROP_LEARN_DELAY_REMAINING_U32, 168}})},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(RequestName(row.refused) + " " + std::to_string(row.status));
        Start(row.battery);
        rig.controller(0).Refuse(row.refused, row.status);
        EXPECT_THAT(Discover(), HasProperties(row.published));
        EXPECT_THAT(rig.Alerts(), ElementsAreArray(row.alerts));
    }
}

}  // namespace
}  // namespace standin

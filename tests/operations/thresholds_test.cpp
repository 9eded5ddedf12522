/*
 * Checks the two commands that keep thresholds in the host's settings. A value that is in range
 * and differs from the stored one is written under its key and announced by an alert ahead of the
 * completion; others are passed over without a notification. A table drives the main test through
 * the four thresholds, two for each command.
 */
#include "tests/support/plugin_test.h"

namespace standin {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

constexpr mokcmds kWear = mokcmds::SetRRWEThreshold;
constexpr mokcmds kSpare = mokcmds::SetAvailSpareThreshold;

struct Threshold {
    mokcmds command;
    PropertyId property;
    const char* key;
    u32 alert;
    // Both ends of the valid range. The order counts, as the last one is expected to be still
    // stored at the end.
    std::vector<u32> accepted;
    std::vector<u32> ignored;
};

// 0x80000000 and 0xFFFFFFFF are negative as signed 32-bit numbers, so a signed check against the
// upper end alone would let them in.
const Threshold kThresholds[] = {
    {kWear, 0x621F, "RRWEThresholdSasSata", 0x990, {0, 100}, {101, 0x80000000}},
    {kWear, 0x6220, "RRWEThresholdPCIe", 0x991, {0, 100}, {101, 0x80000000}},
    {kSpare, 0x6236, "AvailableSpareWarningThresholdPCIe", 0x994, {1, 99}, {0, 100, 0xFFFFFFFF}},
    {kSpare, 0x6237, "AvailableSpareCriticalThresholdPCIe", 0x99B, {1, 99}, {0, 100, 0xFFFFFFFF}},
};

class Thresholds : public PluginTest {
  protected:
    Thresholds() { Initialize(); }

    // The host leaves the other slots as it finds them.
    u32 Send(mokcmds command, const Set& values) {
        rig.Forget();
        return rig.Send(command, {.param0 = values, .param1 = 7, .param8 = nullptr});
    }

    std::optional<std::string> Stored(const char* key) const { return rig.Setting("general", key); }
};

TEST_F(Thresholds, OnlyANewValueInRangeIsStoredAndAnnounced) {
    for (const Threshold& threshold : kThresholds) {
        SCOPED_TRACE(threshold.key);
        EXPECT_EQ(Stored(threshold.key), std::nullopt);  // though its partner has been set
        for (const u32 value : threshold.accepted) {
            const Set values{{threshold.property, value}};
            EXPECT_EQ(Send(threshold.command, values), 0u);
            ASSERT_THAT(
                rig.Notifications(),
                ElementsAre(Alert(threshold.alert, {}, {std::to_string(value)}), Completion(0)));
            EXPECT_EQ(rig.Notifications().back().command, values);
            // The same value again is no change, and then even the completion is left out.
            Send(threshold.command, values);
            EXPECT_THAT(rig.Notifications(), IsEmpty());
        }
        for (const u32 value : threshold.ignored) {
            // The status is not compared here, because for the spare command it depends on whether
            // a critical value is stored.
            Send(threshold.command, {{threshold.property, value}});
            EXPECT_THAT(rig.Notifications(), IsEmpty());
        }
        EXPECT_EQ(Stored(threshold.key), std::to_string(threshold.accepted.back()));
    }
}

TEST_F(Thresholds, WithNothingToWriteTheSpareCommandTellsWhetherACriticalValueExists) {
    EXPECT_EQ(Send(kWear, {{0x621F, 101}}), 0u);
    // Nothing is in range and no critical value is stored yet, hence 263. Once 0x6237 has been set
    // to 5, the same command returns 0.
    EXPECT_EQ(Send(kSpare, {{0x6236, 100}}), 263u);
    EXPECT_EQ(Send(kSpare, {{0x6236, 10}, {0x6237, 5}}), 0u);
    EXPECT_THAT(rig.Alerts(), ElementsAre(0x994, 0x99B));
    EXPECT_EQ(Send(kSpare, {{0x6236, 100}}), 0u);
}

TEST_F(Thresholds, AFailedWriteIsReportedAndNotAnnounced) {
    const Set values{{0x621F, 5}, {0x6220, 5}, {0x6236, 5}, {0x6237, 5}};
    for (const mokcmds command : {kWear, kSpare}) {
        FailCall(HostCall::SettingsWrite, 1);
        // Both of the command's values are valid, yet one failed write leaves the completion as
        // the sole notification.
        const u32 status = Send(command, values);
        EXPECT_NE(status, 0u);
        EXPECT_THAT(rig.Notifications(), ElementsAre(Completion(status)));
    }
}

TEST_F(Thresholds, ACommandWithoutValuesFails) {
    EXPECT_EQ(rig.Send(kWear, Block{}), 2050u);
    EXPECT_EQ(rig.Send(kSpare, Block{}), 2050u);
}

TEST_F(Thresholds, APostThatFailsFailsTheCommandAndLeavesNothingBehind) {
    FailCall(HostCall::QueuePut, 1);
    EXPECT_EQ(Send(kWear, {{0x621F, 5}}), 0xFFFFFFFF);
    EXPECT_EQ(rig.Leftovers(), "");
}

}  // namespace
}  // namespace standin

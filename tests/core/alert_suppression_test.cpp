#include "sasmok/core/alert_suppression.h"

#include <atomic>
#include <thread>

#include "tests/core/planted_store.h"

namespace standin {
namespace {

using namespace std::chrono_literals;

constexpr u32 kPredictiveFailure = 2094;

class AlertSuppression : public PlantedStore {
  protected:
    static bool Sent(u32 alert, const char* trid = "A") {
        return !sasmok::ADiskAlertSuppression(alert, trid);
    }
    static bool Rediscovered(u32 deviceId, u32 ctrlId = kRaid) {
        return sasmok::ADiskDiscoverSuppression(kPredictiveFailure, ctrlId, deviceId);
    }
};

TEST_F(AlertSuppression, EachHealthAlertPassesOnceForEachDisk) {
    for (const char* trid : {"A", "a"}) {
        for (const u32 alert : {2094, 2282, 2051, 2109}) {
            EXPECT_TRUE(Sent(alert, trid)) << alert;
            EXPECT_FALSE(Sent(alert, trid)) << alert;
        }
    }
    for (int repeat = 0; repeat < 2; ++repeat) {
        EXPECT_TRUE(Sent(2052));
        EXPECT_TRUE(Sent(kPredictiveFailure, ""));
    }
}

TEST_F(AlertSuppression, TheWindowIsTwentyFourWholeHoursFromTheFirstQuestion) {
    SetUptime(10h + 59min);
    EXPECT_TRUE(Sent(kPredictiveFailure));
    SetUptime(33h + 59min);
    EXPECT_FALSE(Sent(kPredictiveFailure));
    EXPECT_TRUE(Sent(2051));
    SetUptime(34h);
    EXPECT_TRUE(Sent(kPredictiveFailure));
    EXPECT_TRUE(Sent(2051));
    SetUptime(57h);
    EXPECT_FALSE(Sent(kPredictiveFailure));
}

TEST_F(AlertSuppression, RediscoveriesShareTheWindowButNotTheAlerts) {
    PlantDisk(kRaid, 10, 0, {{SSPROP_TRID_STRING, "A"}});
    PlantDisk(kAdapter, 20, 7, {{SSPROP_TRID_STRING, "A"}});
    EXPECT_TRUE(Sent(2052));
    EXPECT_FALSE(Rediscovered(10)) << "any alert opens the window";
    EXPECT_TRUE(Sent(kPredictiveFailure));

    SetUptime(24h);
    EXPECT_TRUE(Rediscovered(10));
    EXPECT_FALSE(Rediscovered(20, kAdapter)) << "the same drive, moved";
    EXPECT_TRUE(Sent(kPredictiveFailure));
}

TEST_F(AlertSuppression, ADiskThatCannotBeToldApartIsNotRediscovered) {
    PlantDisk(kRaid, 10, 0);
    PlantDisk(kRaid, 11, 1, {{SSPROP_TRID_STRING, ""}});
    for (const u32 deviceId : {10, 11, 12}) EXPECT_FALSE(Rediscovered(deviceId));
    EXPECT_TRUE(sasmok::RemoveFromMapAlertSuppression(nullptr)) << "no record was made";
}

TEST_F(AlertSuppression, RemovalForgetsOneDiskAndAStopForgetsAll) {
    Sent(kPredictiveFailure, "A");
    Sent(kPredictiveFailure, "B");
    EXPECT_FALSE(sasmok::RemoveFromMapAlertSuppression(nullptr));
    EXPECT_FALSE(sasmok::RemoveFromMapAlertSuppression(HostSet()));
    EXPECT_TRUE(sasmok::RemoveFromMapAlertSuppression(HostSet({{SSPROP_TRID_STRING, "A"}})));
    EXPECT_TRUE(Sent(kPredictiveFailure, "A"));
    EXPECT_FALSE(Sent(kPredictiveFailure, "B"));
    rig.Stop();
    EXPECT_TRUE(Sent(kPredictiveFailure, "B"));
}

TEST_F(AlertSuppression, NothingIsRememberedFromTheRunBefore) {
    ResetStore();  // a stop without controllers clears nothing
    Sent(kPredictiveFailure);
    Initialize();
    EXPECT_TRUE(Sent(kPredictiveFailure));
}

TEST_F(AlertSuppression, OfSeveralThreadsOneGetsThrough) {
    std::atomic<int> sent = 0;
    std::vector<std::jthread> threads;
    for (int i = 0; i < 8; ++i) threads.emplace_back([&] { sent += Sent(kPredictiveFailure); });
    threads.clear();
    EXPECT_EQ(sent, 1);
}

}  // namespace
}  // namespace standin

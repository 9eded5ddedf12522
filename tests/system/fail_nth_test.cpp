// Every command of the scenes, with one of its controller requests, or one host allocation,
// failing in turn. Afterwards the plug-in still discovers, stops and terminates, and leaves nothing
// behind; the sanitizers watch for the rest. A hang ends in the test's time limit.

#include <algorithm>
#include <random>

#include "tests/support/plugin_test.h"
#include "tests/system/every_command.h"

namespace standin {
namespace {

// The commands are dealt into shares, so that they can run side by side.
constexpr u32 kShares = 30;

// Every changing request of a command fails in turn, and one of the others, chosen by a seeded
// draw. Of the allocations, which are many more, a few are drawn.
constexpr u32 kReadsPerCommand = 1;
constexpr u32 kAllocationsPerCommand = 2;
constexpr u32 kSeed = 20261229;

constexpr u32 kInjected = MFI_STAT_INVALID_CMD;

// A delete or a reset first stops any locate that runs, and goes on whether that worked or not:
// such a stop is not the change that the command reports.
bool IsTheCommandsChange(const RecordedRequest& request) {
    const bool courtesy = request.kind == SL_STOP_LOCATE_LD || request.kind == SL_STOP_LOCATE_PD;
    return IsChangingRequest(request) && !courtesy;
}

struct Fault {
    bool allocation;  // else a request
    u64 nth;          // counted from the start of the command
};

class FailTheNth : public PluginTest, public testing::WithParamInterface<u32> {
  protected:
    // The changing requests of the command when nothing fails, and a draw of the rest.
    std::vector<Fault> FaultsFor(StepPlace place, std::mt19937& random) {
        StartAndPlayUpTo(rig, place);
        rig.Forget();
        ClearFaults();
        EXPECT_EQ(Play(rig, StepAt(place)), 0u) << "the command's inputs are not valid";
        const u64 allocations = AllocationsAttempted();
        const std::vector<RecordedRequest> requests = rig.Requests();
        EXPECT_EQ(rig.Stop(), 0u);
        EXPECT_EQ(rig.Leftovers(), "");

        std::vector<Fault> faults;
        std::vector<u64> reading;
        for (u64 nth = 1; nth <= requests.size(); ++nth) {
            if (IsChangingRequest(requests[nth - 1])) {
                faults.push_back({false, nth});
            } else {
                reading.push_back(nth);
            }
        }
        for (const u64 index : Drawn(reading.size(), kReadsPerCommand, random)) {
            faults.push_back({false, reading[index - 1]});
        }
        for (const u64 nth : Drawn(allocations, kAllocationsPerCommand, random)) {
            faults.push_back({true, nth});
        }
        return faults;
    }

    // Some of 1 to `count`.
    static std::vector<u64> Drawn(u64 count, u32 most, std::mt19937& random) {
        std::vector<u64> drawn;
        std::uniform_int_distribution<u64> any(1, std::max<u64>(count, 1));
        for (u32 i = 0; i < std::min<u64>(count, most); ++i) drawn.push_back(any(random));
        return drawn;
    }

    void Run(StepPlace place, const Fault& fault) {
        const SequenceStep& step = StepAt(place);
        SCOPED_TRACE(std::to_string(u32(*step.command)) + " " + step.label +
                     (fault.allocation ? ", allocation " : ", request ") +
                     std::to_string(fault.nth));
        StartAndPlayUpTo(rig, place);
        rig.Forget();
        const u64 refusedBefore = RequestsRefused();
        ClearFaults();
        fault.allocation ? FailAllocation(fault.nth) : FailNthRequest(fault.nth, kInjected);
        const u32 status = Play(rig, step);
        ClearFaults();
        ClearInterference();
        CheckOutcome(status, RequestsRefused() != refusedBefore);

        EXPECT_EQ(rig.Discover().status, 0u);
        EXPECT_EQ(rig.Stop(), 0u);
        EXPECT_EQ(rig.Terminate(), 0u);
        EXPECT_EQ(rig.Leftovers(), "");
    }

    void CheckOutcome(u32 status, bool refused) {
        const std::vector<Notification> notifications = rig.Notifications();
        EXPECT_LE(std::ranges::count_if(notifications, &Notification::IsCompletion), 1)
            << "completed more than once";
        if (!refused) return;
        const std::vector<RecordedRequest> failed = rig.Requests();
        const bool changeFailed = std::ranges::any_of(failed, [](const RecordedRequest& request) {
            return request.status == kInjected && IsTheCommandsChange(request);
        });
        if (!changeFailed) return;
        EXPECT_NE(status, 0u) << "a change that failed was reported as done";
        for (const Notification& notification : notifications) {
            if (!notification.IsCompletion()) continue;
            EXPECT_NE(notification.status, 0u) << "a change that failed was reported as done";
        }
    }
};

TEST_P(FailTheNth, EachCommandSurvivesAFailingRequestOrAllocation) {
    const std::vector<StepPlace> places = CommandPlaces();
    for (std::size_t i = GetParam(); i < places.size(); i += kShares) {
        std::mt19937 random(kSeed + i);
        for (const Fault& fault : FaultsFor(places[i], random)) {
            Run(places[i], fault);
            if (HasFatalFailure()) return;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Share, FailTheNth, testing::Range(0U, kShares));

}  // namespace
}  // namespace standin

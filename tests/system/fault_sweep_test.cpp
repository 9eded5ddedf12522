// Start-up with one request, or one allocation, failing at every point in turn. The sanitizers do
// half the work.

#include <algorithm>
#include <set>
#include <tuple>

#include "tests/support/plugin_test.h"

namespace standin {
namespace {

// The work is dealt into shares, so that they can run side by side.
constexpr u32 kShares = 4;

class FaultSweep : public PluginTest, public testing::WithParamInterface<u32> {
  protected:
    // Depth, type, device id and health. Not the keys: a backplane that had to be made up keeps
    // the id that it was given.
    using Shape = std::multiset<std::tuple<u32, u32, std::optional<u32>, std::optional<u32>>>;

    void SetUp() override {
        rig.Load(server, {.log = DebugLog::Off});
        ASSERT_EQ(rig.Start(), 0u);
        requests = RequestsReceived();
        allocations = AllocationsAttempted();
        healthy = StoredShape();
    }

    Shape StoredShape() {
        Shape shape;
        for (const auto& [object, depth] : rig.Tree()) {
            const u32 type = object.U32(SSPROP_OBJECT_TYPE_U32).value();
            // A controller that cannot be asked is given two connectors, and none is ever removed.
            if (type == SS_OBJ_CHANNEL) continue;
            // The health of a stored enclosure is for the host's enclosure provider to keep.
            const auto health =
                type == SS_OBJ_ENCLOSURE ? std::nullopt : object.U32(SSPROP_STATUS_U32);
            shape.emplace(depth, type, object.U32(SSPROP_DEVICEID_U32), health);
        }
        return shape;
    }

    // Libraries are initialised, and controllers numbered, only once after each Initialize.
    bool NeedsNewStart() {
        return rig.Objects(SS_OBJ_CONTROLLER).empty() ||
               std::ranges::any_of(rig.Requests(SL_INIT_LIB), &RecordedRequest::status);
    }

    void StartAndRecover(const std::function<void()>& planFault) {
        rig.Load(server, {.log = DebugLog::Off});
        planFault();
        rig.Start();
        ASSERT_EQ(FaultsInjected() + RequestsRefused(), 1u);

        if (NeedsNewStart()) {
            rig.Terminate();
            ASSERT_EQ(rig.Initialize(), 0u);
        }
        EXPECT_EQ(rig.Discover().status, 0u);
        EXPECT_EQ(StoredShape(), healthy);
        EXPECT_EQ(rig.Leftovers(), "");
    }

    const Machine server = ExampleMachine("server.json");
    Shape healthy;
    u64 requests = 0;
    u64 allocations = 0;
};

TEST_P(FaultSweep, AnyOneRequestMayFail) {
    for (u32 nth = 1 + GetParam(); nth <= requests; nth += kShares) {
        SCOPED_TRACE("request " + std::to_string(nth));
        StartAndRecover([nth] { FailNthRequest(nth); });
    }
}

TEST_P(FaultSweep, AnyOneAllocationMayFail) {
    // Each of the first, which are Initialize's, and then a sample.
    constexpr u64 kEachUpTo = 20;
    constexpr u64 kSamplesPerShare = 20;
    const u64 stride = allocations / kSamplesPerShare + 1;
    for (u64 nth = 1 + GetParam(); nth <= allocations; nth += nth <= kEachUpTo ? kShares : stride) {
        SCOPED_TRACE("allocation " + std::to_string(nth));
        StartAndRecover([nth] { FailAllocation(nth); });
    }
}

INSTANTIATE_TEST_SUITE_P(Share, FaultSweep, testing::Range(0U, kShares));

}  // namespace
}  // namespace standin

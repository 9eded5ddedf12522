#include <atomic>
#include <future>
#include <memory>

#include "tests/support/plugin_test.h"

namespace standin {
namespace {

constexpr u32 kError = 0xFFFFFFFF;

// Disks 0 and 1 hold a mirror, target id 0.
constexpr char kMirror[] = R"({"controllers": [{"enclosures": [{"drives": [{"count": 3}]}],
    "virtualDisks": [{"level": "RAID1", "members": [0, 1]}]}]})";

struct Cut {
    const char* name;
    mokcmds command;
    Block (*block)(const Rig& rig);
    RequestMatch held;
};

const Cut kCuts[] = {
    {"blink", mokcmds::DiskSimpleOperation,
     [](const Rig& rig) {
         return Block{.param0 = PointerTo(rig.Disk(0, 2)), .param2 = SS_CMD_BLINK};
     },
     SL_START_LOCATE_PD},
    {"delete", mokcmds::Delete_VD,
     [](const Rig& rig) { return Block{.param0 = rig.VirtualDisk(0, 0)}; }, SL_DELETE_LD},
    {"controller properties", mokcmds::SetChangeControllerProperties,
     [](const Rig& rig) {
         return Block{.param0 = rig.Controller(0), .param1 = Set{{SSPROP_REBUILD_RATE_U32, 5}}};
     },
     SL_SET_CTRL_PROPERTIES},
    {"firmware report", mokcmds::GetHDDFWReport,
     [](const Rig& rig) { return Block{.param0 = rig.Controller(0)}; }, SL_GET_PD_LIST},
};

// A command whose request is still with the controller when Stop_Monitoring gives up waiting for
// it: by the time it is done, there is no event thread to take its outcome.
class CutOffByTheStop : public PluginTest {
  protected:
    // Holds the command inside its first `held` request until the stop has ended the threads.
    u32 CutOff(const Cut& cut) {
        struct Hold {
            std::atomic<bool> taken = false;
            std::promise<void> entered;
            std::promise<void> mayLeave;
        };
        const auto hold = std::make_shared<Hold>();
        rig.controller(0).Before(cut.held, [hold](const RecordedRequest&) {
            if (hold->taken.exchange(true)) return;
            hold->entered.set_value();
            hold->mayLeave.get_future().wait();
        });
        const Block block = cut.block(rig);
        rig.Forget();
        std::future<u32> status = std::async(
            std::launch::async, [&] { return rig.SendWithoutWaiting(cut.command, block); });
        hold->entered.get_future().wait();

        EXPECT_EQ(rig.Stop(), 0u);
        EXPECT_EQ(Alive(Resource::Thread), 0);
        EXPECT_TRUE(rig.Logged("abandoning wait for commands..."));
        hold->mayLeave.set_value();
        return status.get();
    }
};

TEST_F(CutOffByTheStop, TheCommandFailsAndTheHostKeepsItsCommandSet) {
    for (const Cut& cut : kCuts) {
        SCOPED_TRACE(cut.name);
        ASSERT_EQ(Boot(kMirror), 0u);
        EXPECT_EQ(CutOff(cut), kError);
        for (const Notification& notification : rig.Notifications()) {
            EXPECT_FALSE(notification.command) << notification;
        }
        EXPECT_EQ(rig.UnreturnedCommandSets(), 1u);
        EXPECT_EQ(rig.Leftovers(), "");
    }
}

}  // namespace
}  // namespace standin

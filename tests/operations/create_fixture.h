// What the tests of the two creates share.
#pragma once

#include <cstring>

#include "tests/support/plugin_test.h"

namespace standin {

inline constexpr u64 GIB = u64{1} << 30;
// In sectors of 512 bytes. A test with larger sectors has to write its block counts out.
inline constexpr u64 BLOCKS_PER_GIB = GIB / 512;

// One controller, whose drives have the device ids from 0 on.
inline std::string MachineWith(const std::string& drives, const std::string& controllerKeys = "") {
    // The controller keys follow a comma that is added here, so they must neither start nor end
    // with one.
    return R"({"controllers": [{"enclosures": [{"deviceId": 200, "slots": 64, "drives": [)" +
           drives + "]}]" + (controllerKeys.empty() ? "" : ", " + controllerKeys) + "}]}";
}

inline Set Level(u32 level, u64 size = GIB) {
    return {{SSPROP_RAIDLEVEL_U32, level}, {SSPROP_SIZE_U64, size}};
}

// The records of an SL_ADD_CONFIG.
struct SentAddition {
    // The records lie as head, arrays, drive. The head comes first because its count sizes the
    // arrays, and the drive is read from the end of the bytes, whatever the count is.
    explicit SentAddition(const std::vector<u8>& bytes) {
        std::memcpy(&head, bytes.data(), sizeof head);
        arrays.resize(head.arrayCount);
        std::memcpy(arrays.data(), &bytes.at(sizeof head), arrays.size() * sizeof(MR_ARRAY));
        std::memcpy(&drive, &bytes.at(bytes.size() - sizeof drive), sizeof drive);
    }

    MR_CONFIG_DATA head;
    std::vector<MR_ARRAY> arrays;
    MR_LD_CONFIG drive;
};

// `Base` is PluginTest or InternalsTest.
template <class Base>
class CreateFixture : public Base {
  protected:
    using Base::rig;

    // Forgetting what the start-up sent leaves a test with the traffic of its own command. The
    // ASSERT returns from this function alone, so a test carries on after a failed boot.
    void Start(const std::string& machine) {
        ASSERT_EQ(this->Boot(machine), 0u);
        rig.Forget();
    }

    // Reads the sets at the time of the call, in the order given. A block built from them keeps
    // that view when the controller changes later.
    std::vector<Set> Disks(const std::vector<u32>& deviceIds) {
        std::vector<Set> disks;
        for (const u32 deviceId : deviceIds) disks.push_back(rig.Disk(0, deviceId));
        return disks;
    }

    // A complete command: settings with the controller number, the disks with their count, and the
    // controller. Tests for faulty input start from this and spoil one part.
    Block BlockFor(const Set& settings, const std::vector<Set>& disks) {
        const Set onController{{SSPROP_CONTROLLERNUM_U32, rig.controller(0).id()}};
        return {.param0 = PointerTo(onController.With(settings)),
                .param1 = 0,
                .param2 = disks,
                .param3 = static_cast<u32>(disks.size()),
                .param4 = rig.Controller(0)};
    }

    u32 Create(const Set& settings, const std::vector<u32>& deviceIds) {
        return rig.Send(mokcmds::MPCreate_VD, BlockFor(settings, Disks(deviceIds)));
    }

    SentAddition LastAddition() {
        const std::vector<RecordedRequest> requests = rig.Requests(SL_ADD_CONFIG);
        // Without any addition size() - 1 wraps to the largest index, and at() throws instead of
        // reading past the end.
        return SentAddition(requests.at(requests.size() - 1).sent);
    }

    // As the firmware reports it.
    std::vector<u8> ConfigurationBytes() {
        // Zeroed and of a fixed size, so two readings can be compared whole, including the bytes
        // behind the configuration.
        std::vector<u8> bytes(0x20000);
        SL_LIB_CMD_PARAM_T request{.cmdType = SL_READ_CONFIG.cmdType,
                                   .cmd = SL_READ_CONFIG.cmd,
                                   .ctrlId = rig.controller(0).id(),
                                   .dataSize = static_cast<u32>(bytes.size()),
                                   .pData = bytes.data()};
        // Goes to the simulated library directly and counts as a request like the plug-in's own,
        // so a refusal of SL_READ_CONFIG would hit it as well.
        EXPECT_EQ(ProcessRequest(LibraryOf(request.ctrlId), &request), 0u);
        return bytes;
    }

    // The command fails with one bare completion, and changes neither controller nor store.
    void ExpectRefused(mokcmds command, const Block& block, u32 status) {
        const std::vector<u8> configuration = ConfigurationBytes();
        const std::vector<TreeNode> store = rig.Tree();
        // Has to follow the reading above, which would otherwise be among the recorded requests.
        rig.Forget();
        EXPECT_EQ(rig.Send(command, block), status);
        EXPECT_THAT(rig.Notifications(), testing::ElementsAre(Completion(status, Set())));
        EXPECT_TRUE(ConfigurationBytes() == configuration);
        EXPECT_EQ(rig.Tree(), store);
        EXPECT_EQ(rig.UnreturnedCommandSets(), 0u);
    }

    void ExpectRefusedWithoutAdd(mokcmds command, const Block& block, u32 status = 2114) {
        ExpectRefused(command, block, status);
        // The two readings of the configuration are recorded too, so the check is limited to
        // additions.
        EXPECT_THAT(rig.Requests(SL_ADD_CONFIG), testing::IsEmpty());
    }
};

}  // namespace standin

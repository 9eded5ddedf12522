/*
 * Checks the commands for the boot target, the mode on boot errors and the PCI link speed of the
 * second controller. Boot target and mode lie in one BIOS record, so setting either means reading
 * the record, changing a field and writing all of it back. Refusals by the firmware return its own
 * status, while input that is rejected beforehand returns 0xFFFFFFFF and sends nothing. None of
 * the commands posts a notification.
 */
#include "tests/support/plugin_test.h"

namespace standin {
namespace {

using enum mokcmds;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;

// The controller under test is the second: a command that fell back on controller 0 would change
// the first.
constexpr char kMachine[] = R"({"controllers": [{}, {
    "bios": {"bootTargetId": 0, "doNotExpose": 1, "continueOnError": 1},
    "enclosures": [{"slots": 4, "drives": [{"count": 2}]}],
    "virtualDisks": [{"level": "RAID0", "slots": [0]}, {"level": "RAID0", "slots": [1]}]}]})";

class BiosSettings : public PluginTest {
  protected:
    BiosSettings() {
        Boot(kMachine);
        rig.Forget();
    }

    // The command writes the boot target through the pointer, so the caller's variable must
    // outlive the call.
    u32 BootTarget(u32* answer, const Set& controller) {
        return rig.Send(GetControllerBootVdID, controller, Block{.param0 = answer});
    }
    u32 SetBootTarget(const Set& virtualDisk) {
        return rig.Send(SetControllerBootVdID, rig.Controller(1), virtualDisk);
    }
    u32 SetContinueOnError(const Argument& mode) {
        return rig.Send(SetMRBiosContinueOnError, rig.Controller(1), Block{.param0 = mode});
    }
    u32 SetLinkSpeed(const Set& controller) {
        return rig.Send(SetPCIGENlinkSpeed, controller, Argument());
    }

    MR_BIOS_DATA Bios() const { return rig.controller(1).Model().bios; }

    // These commands answer through their status alone.
    void ExpectNothingPosted() {
        EXPECT_THAT(rig.Notifications(), IsEmpty());
        EXPECT_THAT(rig.LogLines("AenMethodSubmit"), IsEmpty());
    }
};

TEST_F(BiosSettings, TheBootTargetIsReadFromTheNamedController) {
    // Gives controller 0 a target of its own, so that reading the wrong controller would yield 5
    // and not 0.
    rig.controller(0).Change([](Controller& c) { c.bios.bootTargetId = 5; });
    u32 answer = 77;
    EXPECT_EQ(BootTarget(&answer, rig.Controller(1)), 0u);
    EXPECT_EQ(answer, 0u);
    rig.controller(1).Change([](Controller& c) { c.bios.bootTargetId = MR_BIOS_NO_BOOT_TARGET; });
    EXPECT_EQ(BootTarget(&answer, rig.Controller(1)), 0u);
    EXPECT_EQ(answer, 0xFFFFu);
    ExpectNothingPosted();

    rig.controller(1).Refuse(MR_DCMD_CTRL_BIOS_DATA_GET, MFI_STAT_INVALID_CMD, 1);
    // 77 is no answer that either controller could give here, so finding it afterwards shows that
    // a failed read leaves the caller's variable alone.
    answer = 77;
    EXPECT_EQ(BootTarget(&answer, rig.Controller(1)), u32{MFI_STAT_INVALID_CMD});
    EXPECT_EQ(answer, 77u);

    rig.Forget();
    EXPECT_EQ(BootTarget(&answer, rig.Controller(1).Without({SSPROP_CONTROLLERNUM_U32})),
              0xFFFFFFFFu);
    EXPECT_THAT(rig.Requests(), IsEmpty());
}

TEST_F(BiosSettings, SettingTheBootTargetKeepsTheRestOfTheBiosData) {
    // The target moves from 0 to 1, while the other two fields keep their values from kMachine.
    // Losing them would mean that the record was written without being read first.
    EXPECT_EQ(SetBootTarget(rig.VirtualDisk(1, 1)), 0u);
    EXPECT_EQ(Bios().bootTargetId, 1);
    EXPECT_EQ(Bios().doNotExpose, 1);
    EXPECT_EQ(Bios().continueOnError, CONT_BOOT_ON_ERROR);
    EXPECT_EQ(rig.controller(0).Model().bios.bootTargetId, MR_BIOS_NO_BOOT_TARGET);
    EXPECT_TRUE(rig.Logged("SASMOK:setcontrollerbootVdID:Boot VD ID is set in the FW"));
    const std::vector<RecordedRequest> sets = rig.Requests(MR_DCMD_CTRL_BIOS_DATA_SET);
    ASSERT_THAT(sets, SizeIs(1));
    EXPECT_EQ(sets[0].dataSize, sizeof(MR_BIOS_DATA));
    ExpectNothingPosted();
}

TEST_F(BiosSettings, ABootTargetThatCannotBeSetIsTheFirmwaresStatus) {
    // No virtual disk has target 9. The command still sends it and leaves the refusal to the
    // firmware, whose record keeps target 0.
    const Set gone = rig.VirtualDisk(1, 1).With({{SSPROP_DEVICEID_U32, 9}});
    EXPECT_EQ(SetBootTarget(gone), u32{MFI_STAT_INVALID_PARAMETER});
    EXPECT_TRUE(rig.Logged("SASMOK:setcontrollerbootVdID:Error!! Boot VD ID is not set to the FW"));
    EXPECT_EQ(Bios().bootTargetId, 0);

    // Without the record, nothing is written.
    rig.Forget();
    rig.controller(1).Refuse(MR_DCMD_CTRL_BIOS_DATA_GET, MFI_STAT_INVALID_CMD, 1);
    EXPECT_EQ(SetBootTarget(rig.VirtualDisk(1, 1)), u32{MFI_STAT_INVALID_CMD});
    EXPECT_THAT(rig.Requests(MR_DCMD_CTRL_BIOS_DATA_SET), IsEmpty());

    // The virtual disk must name both itself and its controller. The second set is refused even
    // though the controller is also passed as an argument of its own.
    for (const Set& unnamed : {rig.VirtualDisk(1, 1).Without({SSPROP_DEVICEID_U32}),
                               rig.VirtualDisk(1, 1).Without({SSPROP_CONTROLLERNUM_U32})}) {
        rig.Forget();
        EXPECT_EQ(SetBootTarget(unnamed), 0xFFFFFFFFu);
        EXPECT_THAT(rig.Requests(), IsEmpty());
    }
    ExpectNothingPosted();
}

TEST_F(BiosSettings, TheModeOnErrorIsOneOfFourAndKeepsTheBootTarget) {
    EXPECT_EQ(SetContinueOnError(u32{HEADLESS_SAFE_MODE}), 0u);
    EXPECT_EQ(Bios().continueOnError, HEADLESS_SAFE_MODE);
    EXPECT_EQ(Bios().bootTargetId, 0);
    EXPECT_EQ(SetContinueOnError(u32{POST_ALL_MSG}), 0u);
    EXPECT_EQ(Bios().continueOnError, POST_ALL_MSG);
    ExpectNothingPosted();

    // 4 is the first value past the four modes. 0x103 cut to a byte would be 3, a valid mode, so
    // the whole number has to be checked before it is narrowed. The last case passes no mode at
    // all.
    for (const Argument& refused : {Argument(u32{4}), Argument(0x103u), Argument()}) {
        rig.Forget();
        EXPECT_EQ(SetContinueOnError(refused), 0xFFFFFFFFu);
        EXPECT_THAT(rig.Requests(), IsEmpty());
    }
    EXPECT_EQ(Bios().continueOnError, POST_ALL_MSG);

    // Here the read succeeds and the write fails, and the status of the write is what the caller
    // gets.
    rig.controller(1).Refuse(MR_DCMD_CTRL_BIOS_DATA_SET, MFI_STAT_INVALID_CMD, 1);
    EXPECT_EQ(SetContinueOnError(u32{CONT_BOOT_ON_ERROR}), u32{MFI_STAT_INVALID_CMD});
}

TEST_F(BiosSettings, TheLinkSpeedIsSentAsAByteInTheMailboxAndInTheData) {
    EXPECT_EQ(SetLinkSpeed(rig.Controller(1).With({{SSPROP_PCIE_LINK_SPEED_U32, 2}})), 0u);
    EXPECT_EQ(rig.controller(1).Model().nextLinkSpeed, 2);
    EXPECT_EQ(rig.controller(0).Model().nextLinkSpeed, MR_PCI_LINK_SPEED_DEFAULT);
    const std::vector<RecordedRequest> sets = rig.Requests(MR_DCMD_CTRL_MFC_PCI_LINK_SPEED_SET);
    ASSERT_THAT(sets, SizeIs(1));
    // The speed goes out twice, in the first mailbox byte and in four bytes of data whose
    // remaining three are zero.
    EXPECT_EQ(sets[0].mailbox.bytes[0], 2);
    EXPECT_EQ(sets[0].sent, (std::vector<u8>{2, 0, 0, 0}));
    ExpectNothingPosted();

    // Faster than it can run, the controller refuses.
    EXPECT_EQ(SetLinkSpeed(rig.Controller(1).With({{SSPROP_PCIE_LINK_SPEED_U32, 4}})),
              u32{MFI_STAT_INVALID_PARAMETER});
    EXPECT_EQ(rig.controller(1).Model().nextLinkSpeed, 2);
}

TEST_F(BiosSettings, AControllerWithoutAFastestSpeedIsLeftAsItIs) {
    // The controller's info is read before the speed is set. If it reports no fastest speed, the
    // command succeeds without sending the setting, so 0 does not prove that the speed has
    // changed.
    rig.controller(1).Change(
        [](Controller& c) { c.info.hostInterface.pciLinkSpeed = MR_PCI_LINK_SPEED_DEFAULT; });
    EXPECT_EQ(SetLinkSpeed(rig.Controller(1).With({{SSPROP_PCIE_LINK_SPEED_U32, 1}})), 0u);
    EXPECT_THAT(rig.Requests(), ElementsAre(Request(SL_GET_CTRL_INFO)));

    rig.Forget();
    rig.controller(1).Refuse(SL_GET_CTRL_INFO, MFI_STAT_INVALID_CMD, 1);
    EXPECT_EQ(SetLinkSpeed(rig.Controller(1).With({{SSPROP_PCIE_LINK_SPEED_U32, 1}})),
              u32{MFI_STAT_INVALID_CMD});

    // The speed is missing, too wide for a byte, or comes without a controller number. 0x102 would
    // turn into a valid 2 if it were cut to a byte. All three are refused before the controller's
    // info is even read.
    for (const Set& without : {rig.Controller(1).Without({SSPROP_PCIE_LINK_SPEED_U32}),
                               rig.Controller(1).With({{SSPROP_PCIE_LINK_SPEED_U32, 0x102}}),
                               Set{{SSPROP_PCIE_LINK_SPEED_U32, 1}}}) {
        rig.Forget();
        EXPECT_EQ(SetLinkSpeed(without), 0xFFFFFFFFu);
        EXPECT_THAT(rig.Requests(), IsEmpty());
    }
    EXPECT_TRUE(
        rig.Logged("SASMOK:setPCIGENlinkspeed: Command not sent as no value has been sent "
                   "for PCIGen link speed"));
    ExpectNothingPosted();
}

}  // namespace
}  // namespace standin

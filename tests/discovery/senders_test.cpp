/*
 * Calls the alert senders directly on a planted store and checks two things: what the notification
 * says, and what the sender does to the store. A sender finds the controller, builds the keys that
 * name the object and sends the alert. Some alert numbers, and the destroyObj and removal
 * arguments, also make it delete objects or tidy the disks that belonged to them. Every test
 * therefore plants its objects first and compares the store afterwards where that matters.
 */
#include "sasmok/discovery/senders.h"

#include <cstring>

#include "sasmok/sasmok.h"
#include "tests/discovery/planted_arrays.h"

namespace standin {
namespace {

using namespace sasmok;
using testing::ElementsAre;
using testing::IsEmpty;

class Senders : public PlantedArrays {
  protected:
    // Builds the complete set of keys expected for an object on controller 5, with extra values
    // added on top.
    static Set Keys(u32 type, const std::vector<u32>& keyList, const Set& values = {}) {
        return Set{{SSPROP_OWNER_PLUGIN_U32, 4},
                   {SSPROP_OBJECT_TYPE_U32, type},
                   {SSPROP_GLOBAL_CONTROLLERNUM_U32, 5},
                   {SSPROP_NEXUS_LIST_U32, keyList}}
            .With(values);
    }

    static Set Drive(u32 number) { return {{SSPROP_LOGICAL_DRIVE_NUMBER_U32, number}}; }

    // The one alert since the last call.
    void ExpectAlert(u32 number, const Set& keys, const std::vector<std::string>& texts = {}) {
        const std::vector<Notification> sent = rig.TakeNotifications();
        ASSERT_THAT(sent, ElementsAre(Alert(number, keys, texts)));
        // The Alert matcher accepts keys beyond those it is given, so only this comparison notices
        // a surplus one. The assertion before it guarantees that there is an element to read.
        EXPECT_EQ(sent[0].keys, keys);
    }

    const Set removed{{SSPROP_STATE_U64, 0x400}};
};

TEST_F(Senders, EachKindOfObjectIsNamedByExactlyItsKeys) {
    const Set address{{SSPROP_CTRL_SAS_ADDRESS_U64, 0x5000000000000001}};
    rig.Plant(SS_OBJ_CONTROLLER, On(kRaid, address));

    // For this alert number the text stays whole; only repair alerts such as 0x9B7 split it at the
    // underscore.
    SendSasControllerUpdates(kRaid, 2100, "3_5");
    ExpectAlert(2100, Keys(0x301, {0x6018}, address), {"3_5"});
    // The text must arrive as it is and not be used as a format string.
    SendSasPortUpdates(kRaid, 1, 2101, "%s");
    ExpectAlert(2101, Keys(0x302, {0x6018, 0x6009}, {{SSPROP_CHANNEL_U32, 1}}), {"%s"});
    SendSasBatteryUpdates(kRaid, 2, 2102, "b");
    ExpectAlert(2102, Keys(0x303, {0x6018, 0x60C2}, {{SSPROP_BATTERY_ID_U32, 2}}), {"b"});
    SendSasEnclosureUpdates(kRaid, 1, 3, 2103);
    ExpectAlert(2103, Keys(0x308, {0x6018, 0x6009, 0x600D},
                           On(kRaid, {{SSPROP_CHANNEL_U32, 1}, {SSPROP_ENCLOSUREID_U32, 3}})));
    SendSasVDUpdates(kRaid, 4, 2104, "v");
    ExpectAlert(2104, Keys(0x305, {0x6018, 0x6035}, address.With(Drive(4))), {"v"});
    // The flag changes only the object type, from 0x305 to 0x31A; the keys stay those of a virtual
    // disk.
    SendSasVDUpdates(kRaid, 4, 2105, nullptr, false, /*isEPDPT=*/true);
    ExpectAlert(2105, Keys(0x31A, {0x6018, 0x6035}, address.With(Drive(4))));
    EXPECT_EQ(sendGlobalTaskAlerts("g", 2106), 0u);
    ExpectAlert(2106, {}, {"g"});
}

TEST_F(Senders, AMultipathPairIsAlertedAsOneConnector) {
    rig.Plant(SS_OBJ_CHANNEL, On(kRaid, {{SSPROP_CHANNEL_U32, 0}}));
    rig.Plant(SS_OBJ_CHANNEL,
              On(kRaid, {{SSPROP_CHANNEL_U32, 1}, {SSPROP_PRIMARY_CHANNEL_U32, 0}}));
    struct Case {
        u32 model, settings, port, shown;
    };
    // Connector 1 names 0 as its primary. Model 0x1F47 shows port 1 as 0 with setting 1 but as 1
    // with setting 2, while 0x1F46 shows 0 even with setting 2. Ports 3 and 4 have no stored
    // connector and keep their numbers. The three senders must agree, or one device would be
    // reported under two connectors.
    for (const Case c : {Case{0x1F47, 2, 1, 1}, Case{0x1F47, 1, 1, 0}, Case{0x1F46, 2, 1, 0},
                         Case{0x200D, 0, 3, 3}, Case{0x200D, 0, 4, 4}}) {
        rig.Plant(SS_OBJ_CONTROLLER, On(kRaid, {{SSPROP_CONTROLLER_MODEL_U32, c.model},
                                                {SSPROP_CTRL_METHOD_MASK_U32, c.settings}}));
        SendSasPortUpdates(kRaid, c.port, 2100);
        SendSasEnclosureUpdates(kRaid, c.port, 0, 2100);
        SendSasADUpdates({.ctrlId = kRaid, .channel = c.port, .alert = 2100});
        const NotificationMatcher alert = Alert(2100, {{SSPROP_CHANNEL_U32, c.shown}});
        EXPECT_THAT(rig.TakeNotifications(), ElementsAre(alert, alert, alert)) << c.model;
    }
}

TEST_F(Senders, RepairAlertsSplitTheirTextAndPowerSavingChangesAreToldOnce) {
    std::strcpy(cache->pDSWstrDSWPropertiesChanges, "spin down");
    SendSasControllerUpdates(kRaid, 0x9B7, "3_5");
    SendSasControllerUpdates(kRaid, 0x95E);
    // The first 0x95E alert uses up the cached text, so the second one goes out without it.
    SendSasControllerUpdates(kRaid, 0x95E);
    EXPECT_THAT(rig.Notifications(),
                ElementsAre(Alert(0x9B7, {}, {"3", "5"}), Alert(0x95E, {}, {"spin down"}),
                            Alert(0x95E, {}, {})));
}

TEST_F(Senders, DeletingAVirtualDiskTidiesItsMembers) {
    const Set rebuilding{{SSPROP_STATE_U64, 0x800000},
                         {SSPROP_ATTRIBUTES_MASK_U32, 0x590},
                         {SSPROP_PROGRESS_U32, 40}};
    PlantVirtualDisk(kRaid, 0);
    PlantVirtualDisk(kRaid, 1);
    // Disk 1 is removed and belongs only to the deleted virtual disk, so it is deleted too. Disk 2
    // is still used by virtual disk 1 and stays, its first partition reduced to the bare object
    // type.
    PlantMember(1, {0}, removed);
    PlantMember(2, {0, 1}, removed);
    PlantMember(3, {0}, rebuilding);
    // Disk 4 is still needed by virtual disk 1, disk 5 was never a member of the deleted one, and
    // the state of disk 6 is 0x404, not exactly 0x400. They are kept as planted and compared again
    // at the end.
    const Set untouched[] = {PlantMember(4, {0, 1}, rebuilding), PlantMember(5, {1}, removed),
                             PlantMember(6, {0}, {{SSPROP_STATE_U64, 0x404}})};

    SendSasVDUpdates(kRaid, 0, 0x806, nullptr, /*destroyObj=*/true);

    EXPECT_THAT(rig.Notifications(), ElementsAre(Alert(0x806, Drive(0))));
    EXPECT_FALSE(VirtualDisk(0));
    EXPECT_TRUE(VirtualDisk(1));
    EXPECT_FALSE(Disk(1));
    EXPECT_THAT(Disk(2).Sets(SSPROP_PARTITION_LIST_SDO),
                ElementsAre(Set{{SSPROP_OBJECT_TYPE_U32, 0x30E}}, UsedBy(1)));
    // The rebuild has lost its purpose, so the progress is dropped and the two spare bits, 0x180,
    // are cleared: 0x590 becomes 0x410.
    EXPECT_EQ(Disk(3)[SSPROP_ATTRIBUTES_MASK_U32], 0x410);
    EXPECT_THAT(Disk(3), Lacks({SSPROP_PROGRESS_U32}));
    EXPECT_THAT(untouched, ElementsAre(Disk(4), Disk(5), Disk(6)));
}

TEST_F(Senders, RestoredRedundancyDropsThePlaceholderAndAResetDropsAll) {
    PlantVirtualDisk(kRaid, 0);
    PlantVirtualDisk(kRaid, 1);
    const Set other = PlantVirtualDisk(kAdapter, 0);
    PlantMember(1, {0}, removed);
    PlantMember(2, {1, 2}, removed);

    // The alert number alone triggers this cleanup, as destroyObj is not set. Disk 1 goes, while
    // disk 2 belongs to other virtual disks and stays.
    SendSasVDUpdates(kRaid, 0, 0x84C);
    EXPECT_TRUE(VirtualDisk(0));
    EXPECT_THAT(rig.Objects(SS_OBJ_ARRAY_DISK), ElementsAre(Disk(2)));

    // The reset clears the virtual disks and the removed disks of this controller, including disk
    // 2, one of whose virtual disks was never stored. The controller itself and the other
    // controller's virtual disk remain.
    SendSasControllerUpdates(kRaid, 0x86D, nullptr, /*destroyObj=*/true);
    EXPECT_THAT(rig.Objects(SS_OBJ_VIRTUAL_DISK), ElementsAre(other));
    EXPECT_THAT(rig.Objects(SS_OBJ_ARRAY_DISK), IsEmpty());
    EXPECT_TRUE(rig.Controller(5));

    EXPECT_EQ(DeleteRemovedStateAdisks(HostSet(), true), 2050u);
    EXPECT_EQ(RemoveRebuildProgressAdisks(HostSet()), 2050u);
}

TEST_F(Senders, AnUnknownControllersAlertsDoNotTouchControllerZero) {
    const Set zero{{SSPROP_GLOBAL_CONTROLLERNUM_U32, 0}, {SSPROP_CONTROLLERNUM_U32, 0}};
    rig.Plant(SS_OBJ_CONTROLLER, zero);
    rig.Plant(SS_OBJ_VIRTUAL_DISK, zero.With(Drive(0)));
    // The extra properties move this disk to controller zero. It is a removed member of virtual
    // disk 0, just what the alerts below would clean up if a missing controller were read as
    // number 0.
    PlantMember(1, {0}, zero.With(removed));
    const std::vector<TreeNode> before = rig.Tree();

    SendSasVDUpdates(kAbsent, 0, 0x84C, nullptr, /*destroyObj=*/true);
    SendSasControllerUpdates(kAbsent, 0x86D, nullptr, /*destroyObj=*/true);
    SendSasADUpdates({.ctrlId = kAbsent,
                      .channel = 1,
                      .deviceId = 1,
                      .slot = 1,
                      .enclosureId = 2,
                      .alert = 0x801,
                      .removal = RemovalMode::Delete});
    EXPECT_THAT(rig.Alerts(), ElementsAre(0x84C, 0x86D, 0x801));
    EXPECT_EQ(rig.Tree(), before);
}

TEST_F(Senders, AControllerThatCannotBeCopiedIsNotMistakenForControllerZero) {
    // Only the lookup of the controller fails. The alert is still sent and takes the number from
    // the caller's argument, 5, not a default of 0.
    FailCall(HostCall::SetClone, 1);
    SendSasBatteryUpdates(kRaid, 0, 2102);
    EXPECT_TRUE(rig.Logged("GetControllerObject returns 256"));
    EXPECT_THAT(rig.Notifications(),
                ElementsAre(Alert(2102, {{SSPROP_GLOBAL_CONTROLLERNUM_U32, 5}})));
}

TEST_F(Senders, SpareAndCopybackAlertsGoToTheVirtualDisksNotTheirSpans) {
    const Set given = PlantVirtualDisk(kRaid, 0);
    // Number 273 is a span of virtual disk 1. Alerts name the parent, which need not be stored
    // itself.
    rig.Plant(SS_OBJ_VIRTUAL_DISK,
              On(kRaid, Drive(273).With({{SSPROP_PARENT_LOGICAL_DRIVE_NUMBER_U32, 1}})));
    PlantMember(7, {0, 273});

    EXPECT_EQ(sendHSAlerts(kRaid, 7, "0:7", 0x894), 0u);
    EXPECT_THAT(rig.TakeNotifications(),
                ElementsAre(Alert(0x894, Drive(0), {"0:7"}), Alert(0x894, Drive(1), {"0:7"})));
    // Given a virtual disk, this variant alerts that one only, instead of going through the disk's
    // partitions.
    EXPECT_EQ(sendHSAlerts2(kRaid, 7, "0:7", 0x894, HostSet(given)), 0u);
    EXPECT_THAT(rig.TakeNotifications(), ElementsAre(Alert(0x894, Drive(0))));
    // One alert is sent although the disk has two partitions; it names virtual disk 1, the parent
    // of the span listed last.
    EXPECT_EQ(sendCBAlerts(kRaid, 7, "to", "from", 0x81B), 0u);
    ExpectAlert(0x81B, Keys(0x305, {0x6018, 0x6035}, Drive(1)), {"to", "from"});
}

TEST_F(Senders, ThoseWithAResultReportWhatWasNotSent) {
    PlantVirtualDisk(kRaid, 0);
    PlantMember(7, {0});
    PlantDisk(kRaid, 8, 8);
    // Disk 8 is stored but unused, and disk 9 does not exist. Both give the same results, which
    // differ between the two senders: 1 for spares, 2050 for copyback.
    for (const u32 withoutVirtualDisk : {8, 9}) {
        EXPECT_EQ(sendHSAlerts(kRaid, withoutVirtualDisk, "", 0x894), 1u);
        EXPECT_EQ(sendCBAlerts(kRaid, withoutVirtualDisk, "", "", 0x81B), 2050u);
    }
    // Failing to build the notification and failing to deliver it look the same to the caller. The
    // faults are cleared in each round so that one does not carry over into the next.
    for (const HostCall call : {HostCall::SetAlloc, HostCall::SendNotification}) {
        FailCall(call);
        EXPECT_EQ(sendCBAlerts(kRaid, 7, "", "", 0x81B), 2050u);
        EXPECT_EQ(sendGlobalTaskAlerts(nullptr, 0x8EF), 2050u);
        ClearFaults();
    }
    EXPECT_THAT(rig.Notifications(), IsEmpty());
}

}  // namespace
}  // namespace standin

/*
 * Checks the functions that search the host's store for controllers, disks, tapes, enclosures,
 * channels and virtual disks, and those that build a nexus from what they find. A test plants
 * objects under the two controllers of the base fixture, calls a lookup and compares its status
 * and output with the planted set. TakeFound empties `found` as it reads it, so a later check for
 * an empty output is not misled by an earlier hit. Planting order matters: decoys often go in
 * before the match, and some lookups take the first object that fits.
 */
#include "sasmok/core/sasutil.h"
#include "tests/core/planted_store.h"

namespace standin {
namespace {

class Lookups : public PlantedStore {
  protected:
    // The index is stored as id + 1, so id 0 has index 1 and a lookup that mixes the two up finds
    // the wrong enclosure. The default owner 5 is the one that enclosure lookups accept; one
    // planted with owner 3 is passed over.
    Set PlantEnclosure(u32 ctrlId, u32 channel, u32 id, u32 deviceId, u32 owner = 5) {
        return rig.Plant(SS_OBJ_ENCLOSURE, On(ctrlId, {{SSPROP_OWNER_PLUGIN_U32, owner},
                                                       {SSPROP_CHANNEL_U32, channel},
                                                       {SSPROP_ENCLOSUREID_U32, id},
                                                       {SSPROP_ENCLOSURE_INDEX_U32, id + 1},
                                                       {SSPROP_DEVICEID_U32, deviceId}}));
    }

    Set PlantTape(u32 ctrlId, u32 slot) {
        return rig.Plant(SS_OBJ_TAPE,
                         On(ctrlId, {{SSPROP_CHANNEL_U32, 0}, {SSPROP_SLOT_U32, slot}}));
    }
};

TEST_F(Lookups, AnotherPluginsControllerWithTheSameIdIsPassedOver) {
    // Stored first and with the wanted id, so a lookup that ignored the owner would return this
    // controller and the number 0.
    const Set foreign{{SSPROP_CONTROLLERNUM_U32, 7},
                      {SSPROP_GLOBAL_CONTROLLERNUM_U32, 0},
                      {SSPROP_OWNER_PLUGIN_U32, 5}};
    rig.Plant(SS_OBJ_CONTROLLER, foreign);
    // A value that no planted controller has, to show that a miss leaves the output alone.
    u32 number = 99;
    EXPECT_EQ(sasmok::GetCtrlObject(7, &found), 256u);
    EXPECT_EQ(sasmok::GetGlobalControllerNumber(7, &number), 256u);
    EXPECT_EQ(number, 99u);

    const Set ours = rig.Plant(
        SS_OBJ_CONTROLLER, {{SSPROP_CONTROLLERNUM_U32, 7}, {SSPROP_GLOBAL_CONTROLLERNUM_U32, 3}});
    EXPECT_EQ(sasmok::GetCtrlObject(7, &found), 0u);
    EXPECT_EQ(TakeFound(), ours);
    EXPECT_EQ(Set::Of(sasmok::FindController(7).get()), ours);
    EXPECT_EQ(sasmok::GetGlobalControllerNumber(7, &number), 0u);
    EXPECT_EQ(number, 3u);
}

TEST_F(Lookups, AGivenObjectAloneNamesTheController) {
    // The set and the id name different controllers, and the set wins: number 6 is the adapter. An
    // empty set does not fall back on the id either; the id counts only when the pointer is null.
    EXPECT_EQ(sasmok::GetControllerObject(HostSet(On(kAdapter)), kRaid, &found), 0u);
    EXPECT_EQ(TakeFound(), rig.Controller(6));
    EXPECT_EQ(sasmok::GetControllerObject(HostSet(), kRaid, &found), 256u);
    EXPECT_FALSE(found);
}

TEST_F(Lookups, AMissEmptiesTheOutputOnlyForGetControllerObject) {
    // Starts out filled, so that each miss shows whether it touches the output.
    found = sasmok::NewSet();
    EXPECT_EQ(sasmok::GetCtrlObject(kAbsent, &found), 256u);
    EXPECT_EQ(sasmok::GetAdiskObject(kRaid, 0, &found), 256u);
    // This lookup returns 0 on a miss as well, so the status alone does not tell whether an
    // enclosure was found.
    EXPECT_EQ(sasmok::GetEnclosureObjectByIdAndPort(&found, kRaid, 32, 0), 0u);
    EXPECT_TRUE(found);
    EXPECT_EQ(sasmok::GetControllerObject(nullptr, kAbsent, &found), 256u);
    EXPECT_FALSE(found);
}

TEST_F(Lookups, EachHasItsOwnStatusForAFailingHost) {
    PlantDisk(kRaid, 10, 0, {{SSPROP_SAS_ADDRESS_STRING, "5000A"}});
    u32 number = 0;
    // Without a count the fault stays armed for all three calls below.
    FailCall(HostCall::List);
    EXPECT_EQ(sasmok::GetControllerObject(nullptr, kRaid, &found), 272u);
    EXPECT_EQ(sasmok::GetGlobalControllerNumber(kRaid, &number), 272u);
    // Here a failed listing cannot be told from a missing controller, as both give 256.
    EXPECT_EQ(sasmok::GetCtrlObject(kRaid, &found), 256u);

    FailCall(HostCall::List, 1, 1);  // the controller is found, its disks are not listed
    EXPECT_EQ(sasmok::GetAdiskObject(kRaid, 10, &found), 256u);
    FailCall(HostCall::List, 1, 1);
    EXPECT_EQ(sasmok::GetNexusForAdisk(HostSet(), kRaid, 10), 2050u);

    FailCall(HostCall::SetClone, 1);
    EXPECT_EQ(sasmok::GetControllerObject(nullptr, kRaid, &found), 256u);
    // One clone is let through, so the failure comes later than in the case above and has another
    // status.
    FailCall(HostCall::SetClone, 1, 1);
    EXPECT_EQ(sasmok::GetAdiskObjectFromSASAddr(kRaid, "5000A", &found), 2050u);
}

TEST_F(Lookups, ADiskIsOursAndOnTheNamedController) {
    // The first three disks are decoys: the same id and address on the other controller, the same
    // on this controller under another owner, and an address that merely begins with the wanted
    // one.
    PlantDisk(kAdapter, 10, 0, {{SSPROP_SAS_ADDRESS_STRING, "5000A"}});
    PlantDisk(kRaid, 10, 1, {{SSPROP_SAS_ADDRESS_STRING, "5000A"}, {SSPROP_OWNER_PLUGIN_U32, 5}});
    PlantDisk(kRaid, 11, 2, {{SSPROP_SAS_ADDRESS_STRING, "5000AB"}});
    const Set disk = PlantDisk(kRaid, 10, 3, {{SSPROP_SAS_ADDRESS_STRING, "5000A"}});
    PlantDisk(kRaid, 12, 4);

    EXPECT_EQ(sasmok::GetAdiskObject(kRaid, 10, &found), 0u);
    EXPECT_EQ(TakeFound(), disk);
    EXPECT_EQ(sasmok::GetAdiskObjectFromSASAddr(kRaid, "5000A", &found), 0u);
    EXPECT_EQ(TakeFound(), disk);

    // Disk 11 exists, but only on the other controller. A missing disk gives 256, while an unknown
    // controller or a null output gives 2050.
    EXPECT_EQ(sasmok::GetAdiskObject(kAdapter, 11, &found), 256u);
    EXPECT_EQ(sasmok::GetAdiskObjectFromSASAddr(kRaid, "5000", &found), 256u);
    EXPECT_EQ(sasmok::GetAdiskObjectFromSASAddr(kRaid, "", &found), 256u);
    EXPECT_EQ(sasmok::GetAdiskObject(kAbsent, 10, &found), 2050u);
    EXPECT_EQ(sasmok::GetAdiskObjectFromSASAddr(kAbsent, "5000A", &found), 2050u);
    EXPECT_EQ(sasmok::GetAdiskObject(kRaid, 10, nullptr), 2050u);
}

// The top byte of kRaid is 0, which stands for the first library. Its tape is stored and still
// reported as missing, while the adapter's tape in the same slot is found.
TEST_F(Lookups, TapesAreNotFoundBehindTheFirstLibrary) {
    PlantTape(kRaid, 4);
    const Set tape = PlantTape(kAdapter, 4);
    EXPECT_EQ(sasmok::GetTapeDriveObjectBySlot(kRaid, 4, &found), 256u);
    EXPECT_EQ(sasmok::GetTapeDriveObjectBySlot(kAdapter, 3, &found), 256u);
    EXPECT_EQ(sasmok::GetTapeDriveObjectBySlot(kAbsent, 4, &found), 2050u);
    EXPECT_EQ(sasmok::GetTapeDriveObjectBySlot(kAdapter, 4, &found), 0u);
    EXPECT_EQ(TakeFound(), tape);
}

TEST_F(Lookups, ANexusIsTheKeysAndNothingElse) {
    PlantDisk(kRaid, 10, 3);
    PlantTape(kAdapter, 4);
    const HostSet disk;
    // A controller that has disks, but not this one, gives 256. One without a single disk gives
    // 2050, like an unknown controller.
    EXPECT_EQ(sasmok::GetNexusForAdisk(disk, kRaid, 11), 256u);
    EXPECT_EQ(sasmok::GetNexusForAdisk(disk, kAdapter, 10), 2050u) << "no disks at all";
    EXPECT_EQ(sasmok::GetNexusForAdisk(disk, kAbsent, 10), 2050u);
    EXPECT_EQ(sasmok::GetNexusForAdisk(disk, kRaid, 10), 0u);
    // Compared as a whole, so an extra property would fail. The planted disk gives controller
    // number 5, channel 1, enclosure 2 and slot 3, and the last property lists those four keys in
    // the same order.
    EXPECT_EQ(disk.Read(), (Set{{0x6018, 5},
                                {0x6009, 1},
                                {0x600D, 2},
                                {0x60EA, 3},
                                {0x6074, std::vector<u32>{0x6018, 0x6009, 0x600D, 0x60EA}}}));
    const HostSet tape;
    EXPECT_EQ(sasmok::GetNexusForTapeDrive(tape, kAdapter, 4), 0u);
    EXPECT_THAT(tape.Read(), HasProperties({{0x6018, 6}, {0x6009, 0}, {0x60EA, 4}}));
}

TEST_F(Lookups, ADisksEnclosureSharesItsThreeKeys) {
    // Each of these four fails in one point for a disk in enclosure 2 of channel 1: the other
    // controller, channel 0, enclosure 1, and owner 3.
    PlantEnclosure(kAdapter, 1, 2, 30);
    PlantEnclosure(kRaid, 0, 2, 31);
    PlantEnclosure(kRaid, 1, 1, 32);
    PlantEnclosure(kRaid, 1, 2, 33, 3);
    const Set disk = PlantDisk(kRaid, 10, 0);
    EXPECT_EQ(sasmok::GetAssociatedEnclosureObject(HostSet(disk), &found), 256u);

    const Set enclosure = PlantEnclosure(kRaid, 1, 2, 34);
    EXPECT_EQ(sasmok::GetAssociatedEnclosureObject(HostSet(disk), &found), 0u);
    EXPECT_EQ(TakeFound(), enclosure);

    EXPECT_EQ(sasmok::GetAssociatedEnclosureObject(nullptr, &found), 2050u);
    // A disk that lacks one of these keys gives 2050, unlike the 256 for a disk whose enclosure is
    // not stored.
    for (const PropertyId key : {0x6006, 0x6018, 0x6009, 0x600D}) {
        EXPECT_EQ(sasmok::GetAssociatedEnclosureObject(HostSet(disk.Without({key})), &found),
                  2050u);
    }
    EXPECT_TRUE(rig.Logged("exit - Array disk not in an enclosure"));
}

TEST_F(Lookups, AnEnclosureByIndexIsNeverAnotherControllers) {
    PlantEnclosure(kAdapter, 0, 0, 32);
    // Index 1 belongs to id 0, which only the adapter has so far. The status is 0 even so, and the
    // empty output is the only sign of the miss.
    EXPECT_EQ(sasmok::GetEnclosureObjectByIndexAndId(&found, kRaid, 1, 32), 0u);
    EXPECT_FALSE(found);

    // A decoy with id 1 and therefore index 2; a comparison with the id would pick it.
    PlantEnclosure(kRaid, 0, 1, 32);
    const Set own = PlantEnclosure(kRaid, 0, 0, 32);
    EXPECT_EQ(sasmok::GetEnclosureObjectByIndexAndId(&found, kRaid, 1, 32), 0u);
    EXPECT_EQ(TakeFound(), own);
    EXPECT_EQ(sasmok::GetEnclosureObjectByIndexAndId(&found, kAbsent, 1, 32), 2050u);
}

TEST_F(Lookups, AnEnclosureByDeviceId) {
    const Set other = PlantEnclosure(kAdapter, 4, 0, 32);
    PlantEnclosure(kRaid, 5, 7, 32);
    const Set own = PlantEnclosure(kRaid, 4, 8, 32);

    EXPECT_EQ(sasmok::GetEnclosureObjectByIdAndPort(&found, kRaid, 32, 4), 0u);
    EXPECT_EQ(TakeFound(), own);
    EXPECT_EQ(sasmok::GetEnclosureObjectByIdAndPort(&found, kRaid, 32, 5), 0u);
    EXPECT_FALSE(found) << "no such port";
    // An unknown controller is no error here: the search still goes by device id and port and ends
    // at the adapter's enclosure.
    EXPECT_EQ(sasmok::GetEnclosureObjectByIdAndPort(&found, kAbsent, 32, 4), 0u);
    EXPECT_EQ(TakeFound(), other);

    // No port is given, so of the two enclosures with device id 32 the one stored first, id 7, is
    // returned. Ids and error codes share the return value.
    EXPECT_EQ(sasmok::GetEnclosureIDfromEnclosureDevID(kRaid, 32), 7u);
    EXPECT_EQ(sasmok::GetEnclosureIDfromEnclosureDevID(kRaid, 33), 256u);
    EXPECT_EQ(sasmok::GetEnclosureIDfromEnclosureDevID(kAbsent, 32), 2050u);
}

TEST_F(Lookups, AtMostFourConnectorsInStoreOrder) {
    rig.Plant(SS_OBJ_CHANNEL, On(kAdapter, {{SSPROP_CHANNEL_U32, 7}}));
    // Five channels for four places: 4, 3, 2 and 1 are kept in the order of planting, and channel
    // 0 is dropped.
    for (const u32 channel : {4, 3, 2, 1, 0}) {
        rig.Plant(SS_OBJ_CHANNEL, On(kRaid, {{SSPROP_CHANNEL_U32, channel}}));
    }
    sasmok::ChannelObjects channels;
    u32 count = 99;
    EXPECT_EQ(sasmok::GetChannelByControllerId(&channels, kAbsent, &count), 0u);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(sasmok::GetChannelByControllerId(&channels, kRaid, &count), 0u);
    EXPECT_EQ(count, 4u);
    EXPECT_EQ(Set::Of(channels[0].get()), rig.Channel(5, 4));
    EXPECT_EQ(Set::Of(channels[3].get()), rig.Channel(5, 1));
}

TEST_F(Lookups, TheVirtualDiskListReplacesWhatItHeld) {
    PlantVirtualDisk(kRaid, 3);
    const Set second = PlantVirtualDisk(kRaid, 1);
    std::vector<sasmok::OwnedSet> list;
    EXPECT_EQ(sasmok::GetVDList(kAbsent, &list), 2050u);
    EXPECT_EQ(sasmok::GetVDList(kRaid, &list), 0u);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(Set::Of(list[1].get()), second);
    // The adapter has no virtual disks. That is a success, and the two entries from the call
    // before must be gone.
    EXPECT_EQ(sasmok::GetVDList(kAdapter, &list), 0u);
    EXPECT_TRUE(list.empty());
}

TEST_F(Lookups, RemovingAPropertyLeavesTheRestOfTheObject) {
    const Set disk = PlantDisk(kRaid, 10, 0, {{SSPROP_PROGRESS_U32, 40}});
    EXPECT_EQ(sasmok::removePropertyFromRAL(HostSet(disk), SSPROP_PROGRESS_U32), 0u);
    EXPECT_EQ(rig.Disk(5, 10), disk.Without({SSPROP_PROGRESS_U32}));
    // Slot 9 makes this set differ from the stored disk, so it names no object to remove the
    // property from.
    const HostSet unknown(disk.With({{SSPROP_SLOT_U32, 9}}));
    EXPECT_NE(sasmok::removePropertyFromRAL(unknown, SSPROP_PROGRESS_U32), 0u);
}

}  // namespace
}  // namespace standin

/*
 * Checks how outdated drive firmware is found and reported, first in the catalogue functions alone
 * and then through the whole command. The catalogue tests feed CSV text to the loader and pass the
 * loaded rows to the search. The report tests boot simulated controllers, write the catalogue to
 * the settings directory and send the command, which answers in one or more notifications. A test
 * has to boot before it asks, and those that make queue or memory calls fail fetch the
 * controller's set beforehand, so that the fault meets the command and not the lookup.
 */
#include <filesystem>
#include <sstream>

#include "sasmok/operations/firmware_catalogue.h"
#include "tests/support/plugin_test.h"

namespace standin {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;

// The column order is the one that the rows in these tests follow: the offered version is the
// fourth field, the package the seventh and the reboot flag the eighth.
constexpr char kHeader[] = "Speed,Model,Part,Firmware,DOS,EFI,Package,Reboot\n";

class FirmwareCatalogue : public PluginTest {
  protected:
    // "version package reboot", with a leading '!' when the drive needs the update.
    static std::string Lookup(const std::string& rows, const char* model, const char* installed,
                              const char* speed) {
        std::istringstream file(kHeader + rows);
        sasmok::VectorOfListOfStrings catalogue;
        u32 columns = 0;
        sasmok::loadHDDFWDataCache(catalogue, file, columns);
        const auto offer = sasmok::findModel(catalogue, model, installed, speed);
        // No fitting row gives "none", which differs from a row that fits but offers nothing
        // newer: that one comes back without the '!'.
        if (!offer) return "none";
        return (offer->isUpgradeNeeded ? "!" : "") + offer->firmwareAvailable + ' ' + offer->kvx +
               ' ' + offer->kvx_reboot_req;
    }
};

TEST_F(FirmwareCatalogue, ComparesVersions) {
    // Without an update the newer installed version is shown, so B002 over B003 gives B003. A
    // prefix before a dot is ignored when only one side has it: 9.B002 over B002 is equal, not
    // newer. With a prefix on both sides it counts, so 1.B002 loses to 2.B001. The prefix is not
    // dropped from 2.1 over 10005, as the remaining 1 would lose. Bytes compare as unsigned, which
    // puts 0xE9 above 'z'. An empty offer stays empty.
    const struct {
        std::string offered;
        const char* installed;
        const char* expected;
    } cases[] = {
        {"B002", "B001", "!B002"},    {"B002", "B002", "B002"},    {"B002", "B003", "B003"},
        {"B0021", "B002", "!B0021"},  {"\xE9", "z", "!\xE9"},      {"1.B002", "B001", "!1.B002"},
        {"9.B002", "B002", "9.B002"}, {"B002", "C.B001", "!B002"}, {"1.B002", "2.B001", "2.B001"},
        {"2.1", "10005", "!2.1"},     {"20005", "1.1", "!20005"},  {"", "1.1", ""},
    };
    for (const auto& [offered, installed, expected] : cases) {
        // The row has no line end, so this also shows that a last line without one is read.
        EXPECT_EQ(Lookup("6Gbps,A,," + offered + ",,,P,Yes", "A", installed, "6Gbps"),
                  std::string(expected) + " P Yes")
            << offered << " over " << installed;
    }
}

TEST_F(FirmwareCatalogue, ChoosesTheRowByModelAndSpeed) {
    // The blank, comma-only and one-field lines must be passed over without harm. Only the line
    // end \n is cut off, so a row that ends in \r\n keeps the \r in its last field, the reboot
    // flag.
    const std::string rows =
        "\n,,,\nalone\n"
        "6Gbps,A,,B006,,,SIX,No\r\n12Gbps,A,,B012,,,TWELVE,Yes\n"
        "6Gbps,TWICE,,B002,,,ONE,No\n6Gbps,TWICE,,B003,,,TWO,Yes\n";
    EXPECT_EQ(Lookup(rows, "A", "B001", "12Gbps"), "!B012 TWELVE Yes");
    EXPECT_EQ(Lookup(rows, "A", "B001", "6Gbps"), "!B006 SIX No\r");
    // Without a speed both rows of A fit. The first one wins, but its package is replaced by "No
    // KVX", as it also is for TWICE, whose two rows share model and speed. Model names are matched
    // with their case, and an empty model or installed version finds nothing.
    EXPECT_EQ(Lookup(rows, "A", "B001", ""), "!B006 No KVX No\r");
    EXPECT_EQ(Lookup(rows, "TWICE", "B001", "6Gbps"), "!B002 No KVX No");
    EXPECT_EQ(Lookup(rows, "A", "B001", "3Gbps"), "none");
    EXPECT_EQ(Lookup(rows, "a", "B001", "6Gbps"), "none");
    EXPECT_EQ(Lookup(rows, "A", "", "6Gbps"), "none");
    EXPECT_EQ(Lookup(rows, "", "B001", ""), "none");
}

class FirmwareReport : public PluginTest {
  protected:
    // This offers B002 to the model and speed of OldDisks, which carry B001, so by default each of
    // those disks is outdated.
    static constexpr char kRowOfA[] = "6Gbps,MODEL-A,PN1,B002,dos.exe,efi.efi,PKG1,Yes\n";

    // The result is one entry for a "drives" list, not a whole document. Its speed is written 6G,
    // which the report has to match with the catalogue's 6Gbps.
    static std::string OldDisks(u32 count) {
        return R"({"count": )" + std::to_string(count) +
               R"(, "model": "MODEL-A", "revision": "B001", "deviceSpeed": "6G"})";
    }

    void BootWith(const std::string& controllers, const std::string& rows = kRowOfA) {
        // A failed assertion leaves only this helper, so the calling test would go on. The
        // catalogue is written after the boot, which means that the command has to read it when it
        // is asked.
        ASSERT_EQ(Boot(R"({"controllers": [)" + controllers + "]}", {.log = DebugLog::Off}), 0u);
        WriteFile(CataloguePath(), kHeader + rows);
        rig.Forget();
    }

    void BootWithShelf(const std::string& drives, const std::string& rows = kRowOfA) {
        // The 200 slots leave room for the 199 disks of the largest case, and the shelf's own
        // device id of 250 lies above theirs.
        BootWith(R"({"enclosures": [{"slots": 200, "deviceId": 250, "drives": [)" + drives + "]}]}",
                 rows);
    }

    static std::string CataloguePath() { return SettingsDirectory() + "/hddfwver.csv"; }

    // A null controller asks for all of them.
    u32 Ask(const Argument& controller) {
        return rig.Send(mokcmds::GetHDDFWReport, {.param0 = controller});
    }
    u32 Ask() { return Ask(rig.Controller(0)); }

    std::vector<Set> Records() {
        std::vector<Set> records;
        // Taking the notifications also empties the list, so a test can ask again and see only the
        // new answer. The records of all parts are joined in the order in which they were posted.
        for (const Notification& part : rig.TakeNotifications()) {
            EXPECT_EQ(part.status, 0u);
            for (const Set& record : part.payload.Sets(SSPROP_FW_REPORT_LIST_SDO)) {
                records.push_back(record);
            }
        }
        return records;
    }
};

TEST_F(FirmwareReport, DescribesEachOutdatedDiskFromItsOwnRow) {
    const std::string longModel = "A-MODEL-NAME-THAT-FILLS-FORTY-CHARACTERS";
    BootWithShelf(OldDisks(1) + R"(,
        {"model": "SHORT-ROW", "revision": "B001", "deviceSpeed": "12G"},
        {"model": "MODEL-A", "revision": "B002", "deviceSpeed": "6G"},
        {"interface": "sata", "revision": "B001", "deviceSpeed": "1.5G", "model": ")" +
                      longModel + "\"}",
                  kRowOfA + ("12Gbps,SHORT-ROW,PN2,B009\n1Gbps," + longModel + ",PN3,C001\n"));

    EXPECT_EQ(Ask(), 0u);
    // The first record is compared whole, so an extra property fails it too. Slot 2 is missing
    // because it already runs B002. The row with four fields gives an empty package, and the 1.5G
    // disk finds its row under 1Gbps.
    EXPECT_THAT(Records(), ElementsAre(Set{{SSPROP_CURRENT_PART_NUMBER_STRING, "PN1"},
                                           {SSPROP_FIRMWARE_REVISION_STRING, "B001"},
                                           {SSPROP_PRODUCT_ID_STRING, "MODEL-A"},
                                           {SSPROP_FW_AVAILABLE_STRING, "B002"},
                                           {SSPROP_FW_UTILITY_EFI_STRING, "efi.efi"},
                                           {SSPROP_FW_UTILITY_DOS_STRING, "dos.exe"},
                                           {SSPROP_FW_UPDATE_PACKAGE_STRING, "PKG1"},
                                           {SSPROP_FW_UPDATE_REBOOT_REQUIRED_STRING, "Yes"},
                                           {SSPROP_GLOBAL_CONTROLLERNUM_U32, 0},
                                           {SSPROP_CHANNEL_U32, 0},
                                           {SSPROP_ENCLOSUREID_U32, 1},
                                           {SSPROP_SLOT_U32, 0},
                                           {SSPROP_NEXUS_LIST_U32, ENCLOSED_DISK_KEYS}},
                                       HasProperties({{SSPROP_SLOT_U32, 1},
                                                      {SSPROP_FW_AVAILABLE_STRING, "B009"},
                                                      {SSPROP_FW_UPDATE_PACKAGE_STRING, ""}}),
                                       HasProperties({{SSPROP_PRODUCT_ID_STRING, longModel}})));
    EXPECT_EQ(rig.UnreturnedCommandSets(), 0u);
}

TEST_F(FirmwareReport, ReadsTheIdentityOfADirectlyAttachedDiskAfresh) {
    BootWith(R"({"drives": [)" + OldDisks(2) + "]}");
    // The simulated drive gets new firmware after the boot, when the store still holds B001. The
    // report leaves disk 0 out, and the store shows B002 afterwards, so the command has read the
    // drive again and not relied on the stored revision.
    rig.controller(0).Change([](Controller& c) { FindDrive(c, 0)->identity.revision = "B002"; });

    EXPECT_EQ(Ask(), 0u);
    EXPECT_THAT(Records(),
                ElementsAre(HasProperties(
                    {{SSPROP_SLOT_U32, 1}, {SSPROP_NEXUS_LIST_U32, DIRECT_DEVICE_KEYS}})));
    EXPECT_EQ(rig.Disk(0, 0)[SSPROP_FIRMWARE_REVISION_STRING], "B002");
}

TEST_F(FirmwareReport, ComesInChunksOf22WithoutALimit) {
    // A chunk is posted as soon as it holds 22 records, and the completion carries the rest. That
    // is why 22 disks give a full chunk and an empty completion, and 199 give nine chunks of 22
    // and a completion with 1.
    const std::pair<u32, std::vector<size_t>> cases[] = {
        {1, {1}}, {22, {22, 0}}, {23, {22, 1}}, {199, {22, 22, 22, 22, 22, 22, 22, 22, 22, 1}}};
    for (const auto& [disks, expected] : cases) {
        BootWithShelf(OldDisks(disks));
        EXPECT_EQ(Ask(), 0u);
        std::vector<size_t> sizes;
        for (const Notification& part : rig.Notifications()) {
            sizes.push_back(part.payload.Sets(SSPROP_FW_REPORT_LIST_SDO).size());
            // The size was added just before, so the two counts are equal only at the last part:
            // the completion must come there and nowhere earlier.
            EXPECT_EQ(part.IsCompletion(), sizes.size() == expected.size());
            EXPECT_EQ(part.command[SSPROP_COMMAND_TAG], COMMAND_TAG);
        }
        EXPECT_EQ(sizes, expected);
    }
}

TEST_F(FirmwareReport, CoversTheNamedControllerOrAll) {
    // The text ends with the brace that closes the controller, so each use has to open one in
    // front of it.
    const std::string drives = R"("enclosures": [{"drives": [)" + OldDisks(1) + "]}]}";
    BootWith("{" + drives + R"(, {"library": "storelibit", )" + drives);
    const auto on = [](u32 n) { return HasProperties({{SSPROP_GLOBAL_CONTROLLERNUM_U32, n}}); };

    EXPECT_EQ(Ask(rig.Controller(1)), 0u);
    EXPECT_THAT(Records(), ElementsAre(on(1)));
    EXPECT_EQ(Ask(nullptr), 0u);
    EXPECT_THAT(Records(), ElementsAre(on(0), on(1)));
}

TEST_F(FirmwareReport, GoesOnPastWhatCannotBeRead) {
    BootWithShelf(OldDisks(2));
    // Disk 0 cannot be read, so only disk 1 is reported. A library that cannot list its
    // controllers does not cost the others their records either, though for StorelibIt the command
    // returns 0xFFFFFFFF after delivering them.
    rig.controller(0).Refuse(RequestMatch(SL_GET_PD_INFO).OnTarget(0), MFI_STAT_DEVICE_NOT_FOUND);
    for (const Library library : SL_LIBRARIES) {
        if (library == Library::Storelib) continue;
        Refuse(RequestMatch(SL_GET_CTRL_LIST).InLibrary(library), SL_ERR_LIB_NOT_INITIALIZED);
        EXPECT_EQ(Ask(), library == Library::StorelibIt ? 0xFFFFFFFF : 0u);
        EXPECT_THAT(Records(), ElementsAre(HasProperties({{SSPROP_SLOT_U32, 1}})));
    }
}

TEST_F(FirmwareReport, IsEmptyWithoutACatalogueAndAbsentWithoutItsFolder) {
    BootWithShelf(OldDisks(1));
    std::filesystem::remove(CataloguePath());
    EXPECT_EQ(Ask(), 0u);
    // The notification is taken, not just looked at, so that the check for none at the end
    // concerns the second request alone. A missing file still gives a completion with an empty
    // list, while a folder that cannot be found gives no completion.
    EXPECT_THAT(rig.TakeNotifications(),
                ElementsAre(Completion(0, Set{{SSPROP_FW_REPORT_LIST_SDO, std::vector<Set>{}}})));

    FailCall(HostCall::Path);
    EXPECT_EQ(Ask(), 0xFFFFFFFF);
    EXPECT_THAT(rig.Notifications(), IsEmpty());
}

TEST_F(FirmwareReport, ALostChunkFailsIt) {
    BootWithShelf(OldDisks(23));
    const Set controller = rig.Controller(0);
    // With 23 disks the first put is the full chunk, and that is the one lost. The command stops
    // there and completes with 272, without sending the remaining record.
    FailCall(HostCall::QueuePut, 1);
    EXPECT_EQ(Ask(controller), 272u);
    EXPECT_THAT(rig.Notifications(), ElementsAre(Completion(272)));
}

// Once nothing more can be posted, no completion will come: the host keeps its command set.
TEST_F(FirmwareReport, ALostChunkThatNothingCanReplaceFailsItWithoutACompletion) {
    BootWithShelf(OldDisks(23));
    const Set controller = rig.Controller(0);
    // One put gets through and every later one fails: the first chunk arrives, but the completion
    // does not.
    FailCall(HostCall::QueuePut, ALWAYS, 1);
    EXPECT_EQ(Ask(controller), 0xFFFFFFFF);
    const std::vector<Notification> parts = rig.Notifications();
    ASSERT_THAT(parts, SizeIs(1));
    EXPECT_EQ(parts[0].type, SS_EVENT_COMMAND_BUFFER_RECEIVED);
    EXPECT_EQ(rig.UnreturnedCommandSets(), 1u);
    EXPECT_EQ(rig.Leftovers(), "");
}

TEST_F(FirmwareReport, EndsOnceAndLeaksNothingWhicheverAllocationIsRefused) {
    BootWithShelf(OldDisks(2));
    const Set controller = rig.Controller(0);
    // Each round refuses one allocation further on. The loop ends after the first round in which
    // nothing was refused, because the command then made fewer than nth allocations and every one
    // of them has been tried.
    for (u64 nth = 1, injected = 1; injected != 0; ++nth) {
        rig.Forget();
        ClearFaults();
        FailAllocation(nth);
        const u32 status = Ask(controller);
        // The count is read before the expectations, so that their own allocations cannot add to
        // it.
        injected = FaultsInjected();
        EXPECT_THAT(status, testing::AnyOf(0u, 272u)) << nth;
        // Only when the queue itself refuses is there no completion.
        const size_t completions = rig.Notifications().size();
        EXPECT_TRUE(completions == 1 || (completions == 0 && status == 272)) << nth;
    }
    // In the last round the fault was never met and is still armed, so it is cleared before the
    // teardown can run into it.
    ClearFaults();
}

}  // namespace
}  // namespace standin

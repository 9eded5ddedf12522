/*
 * Checks the export of an NVMe drive's health and error logs as a text report, from the formatting
 * of single values up to the file on disk. The plain tests call the formatting functions directly,
 * while the fixture boots a simulated machine and sends the export command to the plug-in. Each
 * export first drops what the rig has recorded, so the notifications and requests that a test
 * reads belong to that one call. Of the three drives described, one fills in the values, one has
 * more errors than the log holds and one has none.
 */
#include <sys/stat.h>

#include <filesystem>

#include "sasmok/operations/reliability_report.h"
#include "tests/support/plugin_test.h"

namespace standin {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::MatchesRegex;
using testing::Not;
using testing::SizeIs;

// A data unit counts as half a megabyte, and both the halving and the three decimals cut off
// rather than round. 999 gives 499.00 MB, and 2'001'998 gives 1'000'999 MB, whose decimals in TB
// are 000. Trailing zeros are dropped, but a whole number keeps two.
TEST(ReliabilityReport, DataUnitsAreShownInTheLargestUnitThatFits) {
    // The second number is the counter's upper half: {0, 1} is 2^64 units or 2^63 MB, hence
    // 9223372.036 EB. The last row would come out wrong if a step fell back on 64-bit arithmetic.
    const std::pair<NVME_COUNTER, const char*> cases[] = {
        {{0}, "0.00 MB"},
        {{999}, "499.00 MB"},
        {{1999}, "999.00 MB"},
        {{2000}, "1.00 GB"},
        {{3000}, "1.5 GB"},
        {{2'500'000}, "1.25 TB"},
        {{2'010'000}, "1.005 TB"},
        {{2'100'000}, "1.05 TB"},
        {{2'001'998}, "1.00 TB"},
        {{4'000'000'000}, "2.00 PB"},
        {{2'469'000'000'000'000}, "1234.5 EB"},
        {{0, 1}, "9223372.036 EB"},
        {{~0ULL, ~0ULL}, "170141183460469231731687303.715 EB"},
    };
    for (const auto& [counter, text] : cases) {
        EXPECT_EQ(sasmok::HelperPrintInLargerMemoryUnits(counter), text);
    }
}

TEST(ReliabilityReport, TheDefaultNameHasTheSerialNumberAndTheTime) {
    // tm_mon counts from 0, so 2 becomes 03. The stamp is month, day, hour, minute and second at
    // two digits each, without a year.
    const std::tm time{.tm_sec = 9, .tm_min = 3, .tm_hour = 14, .tm_mday = 5, .tm_mon = 2};
    EXPECT_EQ(sasmok::DefaultReportName("S123", time), "NVME_S123_0305140309");
}

// Warning 22 is binary 10110, which sets the second, third and fifth flags of the report. Errors
// are listed oldest first: the empty one becomes entry 1 with count 1, and the detailed one entry
// 0 with count 2.
constexpr char kMachine[] = R"({"controllers": [{"enclosures": [{"drives": [
    {"slot": 4, "interface": "nvme", "serial": "S123", "revision": "REV12345",
     "model": "A MODEL NAME THAT IS FORTY LETTERS LONG.", "pciSubsystemVendorId": 4661,
     "criticalWarning": 22, "kelvin": 300, "availableSpare": 90, "percentageUsed": 3,
     "counters": {"dataUnitsRead": 2500000, "dataUnitsWritten": 999,
                  "hostReadCommands": [11, 1], "hostWriteCommands": [12, 1],
                  "controllerBusyTime": [0, 1], "powerCycles": 14, "powerOnHours": 15,
                  "unsafeShutdowns": 16,
                  "mediaErrors": ["0xFFFFFFFFFFFFFFFF", "0xFFFFFFFFFFFFFFFF"]},
     "errors": [{}, {"submissionQueueId": 3, "commandId": 40000, "status": 8194, "bitInCommand": 5,
                     "byteInCommand": 40, "lba": "0x1234", "namespaceId": "0xFFFFFFFF",
                     "vendorLogPage": 192}]},
    {"interface": "nvme", "serial": "../x/y", "lastErrorLogEntry": 255, "errors": [{"count": 300}]},
    {"interface": "nvme"}]}]}]})";

constexpr u16 kUsed = 4;
constexpr u16 kTroubled = 5;
constexpr u16 kNew = 6;

// Signs and widths are part of the format. Namespace 0xFFFFFFFF prints as -1, an LBA takes 16
// places including its 0x, and a zero has no 0x. 300 Kelvin less 273 makes 27 Celsius.
constexpr char kReport[] =
    "========== NVMe Device Identifier Information ==========\n"
    "Model Number             = A MODEL NAME THAT IS FORTY LETTERS LONG.\n"
    "Physical Device Location = Bay ID 1 Slot ID 4\n"
    "Device name              = Physical Disk 0:1:4\n"
    "Firmware Revision        = REV12345\n"
    "Serial Number            = S123\n"
    "PCI Vendor ID            = Unknown\n"
    "PCI Subsystem Vendor ID  = 4661\n"
    "========== NVMe SMART/Health Information Log ==========\n"
    "CriticalWarning:\n"
    "    Available Space Fallen Below Threshold  = 0\n"
    "    Temperature Exceeded Critical Threshold = 1\n"
    "    NVM Subsystem Reliability Degraded      = 1\n"
    "    Media Read Only Mode                    = 0\n"
    "    Volatile Memory Backup Failed           = 1\n"
    "Temperature\t\t\t\t\t= 27 Celsius (300 Kelvin)\n"
    "Available Spare\t\t\t\t= 90 % \n"
    "Available Spare Threshold\t= 10 % \n"
    "Percentage Used\t\t\t\t= 3 % \n"
    "Data Read\t\t\t\t\t= 1.25 TB\n"
    "Data Written\t\t\t\t= 499.00 MB\n"
    "Host Read Commands\t\t\t= 11 \n"
    "Host Write Commands\t\t\t= 12 \n"
    "Controller Busy Time\t\t= 18446744073709551616 minutes\n"
    "Power Cycles\t\t\t\t= 14 \n"
    "Power On Hours\t\t\t\t= 15 \n"
    "Unsafe Shutdowns\t\t\t= 16 \n"
    "Media Errors\t\t\t\t= 340282366920938463463374607431768211455 \n"
    "Number Of Error Log Entries\t= 2 \n"
    "========== NVMe Error Information Log Entry 0 ==========\n"
    "Error Count\t\t\t\t = 2\n"
    "Submission Queue ID\t\t\t = 3\n"
    "lcommand ID\t\t\t\t = 40000\n"
    "lStatus Field\t\t\t\t = 8194\n"
    "Parameter Error Location BitInCommand\t = 0x5\n"
    "Parameter Error Location ByteInCommand\t = 0x28\n"
    "LBA\t\t\t\t\t = 0x00000000001234\n"
    "Namespace\t\t\t\t = -1\n"
    "Vendor Specific Info Available\t\t = 192\n"
    "\n"
    "========== NVMe Error Information Log Entry 1 ==========\n"
    "Error Count\t\t\t\t = 1\n"
    "Submission Queue ID\t\t\t = 0\n"
    "lcommand ID\t\t\t\t = 0\n"
    "lStatus Field\t\t\t\t = 0\n"
    "Parameter Error Location BitInCommand\t = 0\n"
    "Parameter Error Location ByteInCommand\t = 0\n"
    "LBA\t\t\t\t\t = 0000000000000000\n"
    "Namespace\t\t\t\t = 0\n"
    "Vendor Specific Info Available\t\t = 0\n"
    "\n";

// The simulator shares the entry's declaration, so only raw bytes can show its bit-fields wrong.
TEST(ReliabilityReport, AnErrorsStatusAndBitLeaveOutTheirNeighbours) {
    // Bytes 12 and 13 make 0x4005 in little-endian order; without the lowest bit, which is not
    // part of the status, that is 0x2002 or 8194. Byte 15 is 0xFD, whose low three bits are 5. The
    // count of 1 in front marks the entry as used.
    const std::array<u8, 64> bytes{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x05, 0x40, 0x28, 0xFD};
    const NVME_ERROR_ENTRY errors[] = {std::bit_cast<NVME_ERROR_ENTRY>(bytes)};
    const std::string report = sasmok::ReliabilityReport({}, {}, errors);
    EXPECT_THAT(report, HasSubstr("lStatus Field\t\t\t\t = 8194\n"));
    EXPECT_THAT(report, HasSubstr("BitInCommand\t = 0x5\n"));
}

class ReliabilityLog : public PluginTest {
  protected:
    ReliabilityLog() { EXPECT_EQ(Boot(kMachine), 0u); }
    // Runs after every test of the fixture, so a command set that is kept on any path, failures
    // included, shows up here.
    ~ReliabilityLog() override { EXPECT_EQ(rig.UnreturnedCommandSets(), 0u); }

    // The plug-in takes the options over.
    u32 Export(const Argument& disks, const char* name) {
        rig.Forget();
        // release() gives up ownership because the receiver frees the set. Without a name no set
        // is sent, which makes the plug-in choose the default name.
        void* options = name ? HostSet({{SSPROP_EXPORT_LOG_NAME_STRING, name}}).release() : nullptr;
        return rig.Send(mokcmds::DiskSimpleOperation,
                        {.param0 = disks, .param2 = 105, .param3 = options});
    }

    Argument Disk(u16 deviceId) const { return PointerTo(rig.Disk(0, deviceId)); }
    static std::string Path(const std::string& name) { return LogDirectory() + "/" + name; }

    static std::vector<std::string> Files() {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(LogDirectory())) {
            names.push_back(entry.path().filename());
        }
        return names;
    }

    // The export has already run when its status arrives here, so the notifications are its own.
    // Exactly one is allowed, which rules out an alert beside the failure.
    void ExpectFailure(u32 status, u32 expected) {
        EXPECT_EQ(status, expected);
        EXPECT_THAT(rig.Notifications(), ElementsAre(Completion(expected)));
    }
};

TEST_F(ReliabilityLog, TheReportIsAppendedToTheNamedFile) {
    // With an empty mask the file's mode is the one the plug-in asks for, 0664. The mask belongs
    // to the whole process and has to be put back; EXPECT on the next line carries on after a
    // failure, so that still happens.
    const mode_t mask = umask(0);
    EXPECT_EQ(Export(Disk(kUsed), "mine"), 0u);
    umask(mask);
    EXPECT_THAT(rig.Notifications(),
                ElementsAre(Alert(0x97E, {{SSPROP_SLOT_U32, 4}}), Completion(0)));
    EXPECT_EQ(ReadFile(Path("mine.log")), kReport);
    EXPECT_EQ(std::filesystem::status(Path("mine.log")).permissions(),
              std::filesystem::perms(0664));

    EXPECT_EQ(Export(Disk(kUsed), "mine"), 0u);
    EXPECT_EQ(ReadFile(Path("mine.log")), std::string(kReport) + kReport);
}

TEST_F(ReliabilityLog, TheErrorsEndWithTheLogOrWithTheFirstUnusedEntry) {
    // The drive has had 300 errors and its log holds 256 entries, newest first. Entry n has the
    // count 300 - n, so the last one, 255, shows 45.
    ASSERT_EQ(Export(Disk(kTroubled), "full"), 0u);
    EXPECT_THAT(ReadFile(Path("full.log")),
                HasSubstr("Entry 255 ==========\nError Count\t\t\t\t = 45\n"));
    EXPECT_THAT(ReadFile(Path("full.log")), Not(HasSubstr("Entry 256")));
    ASSERT_EQ(Export(Disk(kNew), "empty"), 0u);
    EXPECT_THAT(ReadFile(Path("empty.log")), testing::EndsWith("Entries\t= 0 \n"));
}

TEST_F(ReliabilityLog, NeitherNameNorSerialNumberLeadsOutOfTheLogDirectory) {
    ExpectFailure(Export(Disk(kUsed), "../ini/x"), 2050);
    EXPECT_THAT(rig.Requests(), IsEmpty());
    EXPECT_EQ(Export(Disk(kTroubled), nullptr), 0u);
    // Slashes in the serial number become underscores, so the name stays one path component. After
    // 14 or 15 November the six digits take any time of day. A single match also shows that the
    // refused name left no file.
    EXPECT_THAT(Files(), ElementsAre(MatchesRegex(R"(NVME_\.\._x_y_111[45][0-9]{6}\.log)")));
}

TEST_F(ReliabilityLog, AFileThatCannotBeOpenedOrWrittenIsAFailure) {
    std::filesystem::create_directory(Path("folder.log"));
    ExpectFailure(Export(Disk(kUsed), "folder"), 2244);
    // Opening /dev/full works and writing to it fails, which the directory above cannot show. With
    // buffered output such an error may first appear on flushing or closing.
    std::filesystem::create_symlink("/dev/full", Path("full.log"));
    ExpectFailure(Export(Disk(kUsed), "full"), 2244);
}

TEST_F(ReliabilityLog, WithoutADiskOrADirectoryNothingIsAsked) {
    ExpectFailure(Export(nullptr, "x"), 256);
    ExpectFailure(Export(PointerTo(rig.Disk(0, kUsed).Without({SSPROP_DEVICEID_U32})), "x"), 256);
    EXPECT_THAT(rig.Requests(), IsEmpty());
    // The directory is looked up before the drive is asked, so this failure costs no request
    // either.
    FailCall(HostCall::Path, 1);
    ExpectFailure(Export(Disk(kUsed), "x"), 8219);
    EXPECT_THAT(rig.Requests(), IsEmpty());
}

TEST_F(ReliabilityLog, ADriveThatStopsAnsweringLeavesNoFile) {
    for (const u32 answered : {0, 1, 2}) {
        // Lets `answered` requests through and refuses the next. An export needs at least three,
        // and the count below shows that it gives up at the first refusal.
        rig.controller(0).Refuse(SL_NVME_ENCAP_PASSTHRU, MFI_STAT_DEVICE_NOT_FOUND, 1, answered);
        ExpectFailure(Export(Disk(kUsed), "x"), 2050);
        EXPECT_THAT(rig.Requests(), SizeIs(answered + 1));
    }
    EXPECT_THAT(Files(), IsEmpty());
}

}  // namespace
}  // namespace standin

// The settings file and the drive-firmware catalogue, spoiled in seeded ways: cut short, random
// bytes, huge lines, keys outside their sections, numbers out of range. Start-up, discovery, the
// monitors and the firmware report return a status, whatever the files hold.

#include "standin/controllers/description.h"
#include "tests/support/plugin_test.h"
#include "tests/system/garbling.h"

namespace standin {
namespace {

using namespace std::chrono_literals;

constexpr u32 kSettingsRuns = 24;
constexpr u32 kSettingsShares = 4;
constexpr u32 kCatalogueRuns = 24;
constexpr auto kRunLimit = 60s;
// The host reads the whole settings file at every look-up, and a poll may look up several keys.
constexpr std::size_t kHugeSettingsLine = 1 << 14;
constexpr std::size_t kHugeCatalogueLine = 1 << 18;
constexpr u32 kMostRandomBytes = 4096;
constexpr u32 kMostRows = 40;
constexpr u32 kMostFields = 12;
constexpr u32 kLongField = 300;

// A few polls at the usual interval; many more where a number sets it to a second.
constexpr Duration kMonitoredFor = std::chrono::minutes(2);

struct Key {
    const char* section;
    const char* key;
};

void PrintTo(const Key& key, std::ostream* out) { *out << key.section << '/' << key.key; }

// Every key that start-up, discovery or the monitors read.
constexpr Key kKeys[] = {
    {"sasmok", "TerminateCommandCompleteTimeout"},
    {"sasmok", "VDtoOSCorrelationTimeout"},
    {"sasmok", "ThreadStartTimeout"},
    {"sasmok", "BtmDelayTime"},
    {"sasmok", "SmartIRPollInterval"},
    {"sasmok", "SmartIRRemindInterval"},
    {"sasmok", "ReportAlertsOnStart"},
    {"sasmok", "ReportStartUpEvents"},
    {"sasmok", "EnterpriseNumber"},
    {"sasmok", "MakerDriveSignature1"},
    {"sasmok", "MakerDriveSignature2"},
    {"general", "MokDiscoverIntervalInMinutes"},
    {"general", "Autologfilecount"},
    {"general", "NonZarnCertifiedFlag"},
    {"general", "RRWEThresholdSasSata"},
    {"general", "RRWEThresholdPCIe"},
    {"general", "AvailableSpareWarningThresholdPCIe"},
    {"general", "AvailableSpareCriticalThresholdPCIe"},
    {"ProtectionPolicies", "RAID1"},
    {"ProtectionPolicies", "RAID5"},
    {"ProtectionPolicies", "RAID6"},
    {"ProtectionPolicies", "RAID10"},
    {"ProtectionPolicies", "RAID50"},
    {"ProtectionPolicies", "RAID60"},
    {"ProtectionPolicies", "RAIDALL"},
    {"ProtectionPolicies", "GHS"},
    {"ProtectionPolicies", "IncludeGHSinVDstate"},
    {"SSDSmartInterval", "DAY"},
};

// Longer than any value that the plug-in makes room for.
constexpr char kLongNumber[] =
    "1234567890123456789012345678901234567890123456789012345678901234567890123456789";

// Values that a number is read from, at and beyond every edge.
constexpr const char* kOddValues[] = {"0",
                                      "1",
                                      "-1",
                                      "2147483647",
                                      "2147483648",
                                      "4294967295",
                                      "4294967296",
                                      "-2147483649",
                                      "99999999999999999999999",
                                      "0x",
                                      "0xFFFF",
                                      "0x10000",
                                      "",
                                      ",",
                                      ",,,",
                                      "1,",
                                      ",1",
                                      "-5,-5",
                                      "4294967295,4294967295",
                                      "On",
                                      "off",
                                      "install",
                                      "abc",
                                      kLongNumber};

class GarbledFiles : public PluginTest {
  protected:
    // Start-up, a first discovery, and a few days of monitoring.
    void Exercise() {
        rig.Initialize();
        rig.Discover();
        rig.StartMonitoring();
        rig.Advance(kMonitoredFor);
        rig.Discover();
        rig.Stop();
        EXPECT_EQ(rig.Leftovers(), "");
    }

    // Small, with a drive of each kind whose health the monitors read.
    const Machine machine = ParseMachineText(R"({"controllers": [{"battery": {}, "enclosures": [
        {"slots": 4, "drives": [
            {"count": 2, "interface": "sas", "vendor": "ORVANE", "model": "SPIN-600"},
            {"interface": "sata", "media": "ssd", "model": "BOOT-480"},
            {"interface": "nvme", "model": "ORVANE FLASH-1600"}]}],
        "virtualDisks": [{"name": "data", "level": "RAID1", "slots": [0, 1]}]}]})");
};

// One settings file: odd values for a random choice of keys, then spoiled as a whole.
std::string SettingsText(Garbler& garbler) {
    std::string text;
    const char* section = "";
    for (const Key& key : kKeys) {
        if (garbler.Chance(3)) continue;
        // Sometimes a key goes under the section before, or under none.
        if (key.section != std::string_view(section) && !garbler.Chance(6)) {
            section = key.section;
            text += "[" + std::string(section) + "]\n";
        }
        text +=
            std::string(key.key) + "=" + kOddValues[garbler.Below(std::size(kOddValues))] + "\n";
    }
    switch (garbler.Below(6)) {
        case 0: text.resize(garbler.Below(static_cast<u32>(text.size() + 1))); break;
        case 1: text += "[sasmok]\n" + garbler.UnendedText(kHugeSettingsLine) + "\n"; break;
        case 2:
            text +=
                "[general]\nMokDiscoverIntervalInMinutes=" + garbler.UnendedText(kHugeSettingsLine);
            break;
        case 3:
            for (u32 n = garbler.Below(kMostRandomBytes); n > 0; --n) {
                text += static_cast<char>(garbler.Byte());
            }
            break;
        case 4: {
            std::vector<u8> bytes(text.begin(), text.end());
            garbler.Spoil(bytes);
            text.assign(bytes.begin(), bytes.end());
            break;
        }
        default: break;
    }
    return text;
}

// The runs are dealt into shares, so that they can run side by side.
class GarbledSettings : public GarbledFiles, public testing::WithParamInterface<u32> {};

TEST_P(GarbledSettings, NeitherHurtNorHang) {
    for (u32 seed = GetParam(); seed < kSettingsRuns; seed += kSettingsShares) {
        const std::string name = "settings with seed " + std::to_string(seed);
        SCOPED_TRACE(name);
        const Watchdog watchdog(kRunLimit, name);
        rig.Load(machine, {.log = DebugLog::Off});
        Garbler garbler(seed);
        WriteFile(SettingsFile(), SettingsText(garbler));
        Exercise();
    }
}

INSTANTIATE_TEST_SUITE_P(Share, GarbledSettings, testing::Range(0U, kSettingsShares));

// Each odd value of a number that start-up reads, on its own, so that no earlier failure hides
// what it does. A share of the keys each, side by side.
class OddStartUpNumber : public GarbledFiles, public testing::WithParamInterface<Key> {};

std::string KeyName(const testing::TestParamInfo<Key>& key) { return key.param.key; }

TEST_P(OddStartUpNumber, NeitherHurtsNorHangs) {
    const Key key = GetParam();
    for (const char* value : kOddValues) {
        const std::string name = std::string(key.key) + "=" + std::string(value).substr(0, 20);
        SCOPED_TRACE(name);
        const Watchdog watchdog(kRunLimit, name);
        rig.Load(machine, {.settings = {{key.section, key.key, value}}, .log = DebugLog::Off});
        Exercise();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Key, OddStartUpNumber,
    testing::Values(Key{"sasmok", "SmartIRPollInterval"}, Key{"sasmok", "SmartIRRemindInterval"},
                    Key{"sasmok", "BtmDelayTime"}, Key{"general", "MokDiscoverIntervalInMinutes"},
                    Key{"general", "Autologfilecount"}, Key{"ProtectionPolicies", "RAIDALL"},
                    Key{"SSDSmartInterval", "DAY"}),
    KeyName);

// Rows of fields drawn from what a catalogue could hold about the drives of the machine.
std::string CatalogueText(Garbler& garbler) {
    constexpr const char* kFields[] = {
        "",       "SPIN-600", "BOOT-480", "ORVANE FLASH-1600",
        "6Gbps",  "12Gbps",   "0Gbps",    "B002",
        "1.B002", ".",        "...",      "\r",
        "Yes",    "\xFF\xFE",
    };
    std::string text;
    for (u32 row = garbler.Below(kMostRows); row > 0; --row) {
        for (u32 field = garbler.Below(kMostFields); field > 0; --field) {
            const u32 pick = garbler.Below(std::size(kFields) + 1);
            text += pick < std::size(kFields) ? kFields[pick]
                                              : garbler.UnendedText(1 + garbler.Below(kLongField));
            if (field > 1) text += ',';
        }
        text += '\n';
    }
    switch (garbler.Below(5)) {
        case 0: text.resize(garbler.Below(static_cast<u32>(text.size() + 1))); break;
        case 1: text += garbler.UnendedText(kHugeCatalogueLine); break;
        case 2: text += std::string(kHugeCatalogueLine, ','); break;
        case 3:
            for (u32 n = garbler.Below(kMostRandomBytes); n > 0; --n) {
                text += static_cast<char>(garbler.Byte());
            }
            break;
        default: break;
    }
    return text;
}

TEST_F(GarbledFiles, CatalogueNeitherHurtsNorHangs) {
    rig.Load(machine, {.log = DebugLog::Off});
    ASSERT_EQ(rig.Start(), 0u);
    for (u32 seed = 0; seed < kCatalogueRuns; ++seed) {
        const std::string name = "catalogue with seed " + std::to_string(seed);
        SCOPED_TRACE(name);
        const Watchdog watchdog(kRunLimit, name);
        Garbler garbler(seed);
        WriteFile(SettingsDirectory() + "/hddfwver.csv", CatalogueText(garbler));
        rig.Send(mokcmds::GetHDDFWReport, {.param0 = rig.Controller(0)});
        rig.Forget();
    }
}

}  // namespace
}  // namespace standin

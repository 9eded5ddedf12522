#include "sasmok/core/startup_settings.h"

#include "sasmok/core/log.h"
#include "sasmok/core/settings.h"
#include "sasmok/core/text.h"

namespace sasmok {
namespace {

constexpr u32 kValueCapacity = 64;
constexpr u32 kRequirementCapacity = 20;
constexpr Setting kDiscoverInterval{SETTINGS_GENERAL, "MokDiscoverIntervalInMinutes",
                                    kValueCapacity};
constexpr Setting kLogCopies{SETTINGS_GENERAL, "Autologfilecount", 5, SSGetPrivateIniValue2};
constexpr Setting kGlobalSparesInState{SETTINGS_PROTECTION_POLICIES, "IncludeGHSinVDstate", 16};
constexpr char kReportStartUpEvents[] = "ReportStartUpEvents";

// By LogKind.
constexpr u32 kMaxLogCopies[] = {14, 5};

// By PolicySlot.
constexpr const char* kPolicyKeys[POLICY_SLOTS] = {"RAID1",  "RAID5",  "RAID6",  "RAID10",
                                                   "RAID50", "RAID60", "RAIDALL"};

u32 Number(std::string_view text) { return static_cast<u32>(ParseDecimal(text)); }

// Reads one of our own keys. A missing one is written back, and noted in `defaulted` if given.
std::string OwnSetting(const char* key, const char* fallback, bool* defaulted) {
    if (auto value = FindSetting({SETTINGS_OWN, key, kValueCapacity})) return *value;
    SSSetPrivateIniValue(SETTINGS_OWN, key, fallback);
    if (defaulted) *defaulted = true;
    return fallback;
}

void ReadTimes(bool* defaulted) {
    cache->cct = Number(OwnSetting("TerminateCommandCompleteTimeout", "10", defaulted));
    cache->vdtoosTimeout = Number(OwnSetting("VDtoOSCorrelationTimeout", "30", defaulted));
    cache->ThreadStartTimeout = Number(OwnSetting("ThreadStartTimeout", "60000", nullptr));
    cache->MokDiscoverIntervalInMinutes = Number(FindSetting(kDiscoverInterval).value_or("1440"));
    cache->BtmDelayTime = Number(OwnSetting("BtmDelayTime", "5", defaulted));

    const std::string poll = OwnSetting("SmartIRPollInterval", "600", defaulted);
    cache->IRSmartPollInterval = static_cast<u16>(Number(poll));
    DebugPrint("SASMOK:sasInit: SMART POLL Interval: %d (%s)", cache->IRSmartPollInterval,
               poll.c_str());
    cache->IRSmartReminderInterval =
        static_cast<s32>(Number(OwnSetting("SmartIRRemindInterval", "86400", defaulted)));
}

void ReadReportAlertsOnStart(bool* defaulted) {
    if (EqualsIgnoringCase(OwnSetting("ReportAlertsOnStart", "On", defaulted), "on")) {
        cache->init |= INIT_REPORT_ALERTS_ON_START;
    }
}

u32 LogCopies(std::string_view text, u32 most) {
    const u32 copies = Number(text);
    if (copies <= most) return copies;
    DebugPrint("SASMOK:sasInit: the autodebugmask is: %d,set to default - %u",
               static_cast<int>(copies), most);
    return most;
}

bool ReadLogCopies() {
    if (IsiEsx()) return true;
    const std::optional<std::string> value = FindSetting(kLogCopies);
    if (!value) {
        DebugPrint("SASMOK:sasInit: failed to read the SSINI_AUTO_LOG_MASK values");
        return true;
    }
    DebugPrint("SASMOK:sasInit: the autodebugmask is: %s", value->c_str());
    const std::vector<std::string> parts = Tokenize(*value, ",");
    for (const LogKind kind : {TTY_LOG, ENCLOSURE_LOG}) {
        if (kind < parts.size())
            cache->autologmask[kind] = LogCopies(parts[kind], kMaxLogCopies[kind]);
    }
    return !parts.empty();
}

// A missing key or "install" means a first start, with no earlier stop to replay events from.
void ReadReportStartUpEvents(bool defaulted) {
    const std::string value = OwnSetting(kReportStartUpEvents, "On", &defaulted);
    const bool justInstalled = EqualsIgnoringCase(value, "install");
    if (justInstalled) SSSetPrivateIniValue(SETTINGS_OWN, kReportStartUpEvents, "On");
    cache->BootToAen = !defaulted && !justInstalled && !EqualsIgnoringCase(value, "off");
}

// A value is a count, optionally followed by a comma and a warning level. Returns the status of
// the read, or SS_STATUS_ERROR for a value without a count.
u32 ReadRequirement(const char* key, u32* count, u32* warningLevel) {
    std::string value;
    const u32 status = ReadSetting(
        {SETTINGS_PROTECTION_POLICIES, key, kRequirementCapacity, SSGetPrivateIniValue2}, &value);
    if (status != SS_STATUS_SUCCESS) return status;
    const std::vector<std::string> parts = Tokenize(value, ",");
    if (parts.empty()) {
        DebugPrint("SASMOK:GetPolicyDetailsFromZaverini: Value not found exit");
        return SS_STATUS_ERROR;
    }
    *count = Number(parts[0]);
    if (parts.size() > 1) *warningLevel = Number(parts[1]);
    return SS_STATUS_SUCCESS;
}

void ReadProtectionPolicy() {
    DebugPrint("SASMOK:sasmok_entry: Reading values for protection policy...");
    ProtectionPolicy policy;
    if (GetPolicyDetailsFromZaverini(&policy) != SS_STATUS_SUCCESS) {
        DebugPrint(
            "SASMOK:sasmok_entry: Reading values for protection policy from zaver.ini file FAILED. "
            "ALL values will be set to default values of 0");
        policy = {.EnableDHSPolicy = policy.EnableDHSPolicy,
                  .EnableGHSPolicy = policy.EnableGHSPolicy};
    }
    cache->policy.Set(policy);
}

}  // namespace

u32 GetPolicyDetailsFromZaverini(ProtectionPolicy* policy) {
    *policy = {};
    auto& counts = policy->ProtPolicyRAID;
    auto& levels = policy->WarnlevelRAID;
    for (size_t slot = 0; slot < POLICY_SLOTS; ++slot) {
        if (ReadRequirement(kPolicyKeys[slot], &counts[slot], &levels[slot]) == SS_STATUS_ERROR) {
            return SS_STATUS_ERROR;
        }
        if (counts[slot] != 0) policy->EnableDHSPolicy = true;
    }
    const u32 status = ReadRequirement("GHS", &policy->ghscnt, &policy->ghswarnlevel);
    if (status == SS_STATUS_ERROR) return status;
    policy->EnableGHSPolicy = policy->ghscnt != 0;
    policy->ghsinvdstate = Number(FindSetting(kGlobalSparesInState).value_or("0"));

    if (const u32 forAll = counts[POLICY_RAIDALL]; forAll != 0) {
        counts.fill(forAll);
        levels.fill(u32{levels[POLICY_RAIDALL]});
    }
    return status;
}

bool ReadStartupSettings() {
    bool defaulted = false;
    ReadTimes(&defaulted);
    ReadReportAlertsOnStart(&defaulted);
    if (!ReadLogCopies()) return false;
    ReadReportStartUpEvents(defaulted);
    ReadProtectionPolicy();
    return true;
}

}  // namespace sasmok

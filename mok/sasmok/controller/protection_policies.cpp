#include "sasmok/controller/protection_policies.h"

#include <optional>
#include <string>

#include "sasmok/core/event_queue.h"
#include "sasmok/core/log.h"
#include "sasmok/core/settings.h"
#include "sasmok/core/slots.h"
#include "sasmok/sasmok.h"

namespace sasmok {
namespace {

// By PolicyKey.
constexpr const char* kKeys[] = {
    nullptr,  "RAID1",  "RAID5",   "RAID6", "RAID10",
    "RAID50", "RAID60", "RAIDALL", "GHS",   "IncludeGHSinVDstate",
};
static_assert(std::size(kKeys) == POLICY_KEY_INCLUDE_GHS_IN_VD_STATE + 1);

// Each number of a value is cut to this many digits.
constexpr size_t kDigits = 3;

struct LevelRequest {
    PolicySlot slot;
    PropertyId count;
    PropertyId warnlevel;
};

constexpr LevelRequest kLevels[] = {
    {POLICY_RAID1, SSPROP_R1DHSCNT, SSPROP_R1WARNLEVEL},
    {POLICY_RAID5, SSPROP_R5DHSCNT, SSPROP_R5WARNLEVEL},
    {POLICY_RAID6, SSPROP_R6DHSCNT, SSPROP_R6WARNLEVEL},
    {POLICY_RAID10, SSPROP_R10DHSCNT, SSPROP_R10WARNLEVEL},
    {POLICY_RAID50, SSPROP_R50DHSCNT, SSPROP_R50WARNLEVEL},
    {POLICY_RAID60, SSPROP_R60DHSCNT, SSPROP_R60WARNLEVEL},
};

u32 KeyOf(PolicySlot slot) { return static_cast<u32>(slot) + POLICY_KEY_RAID1; }

std::string Digits(u32 number) { return std::to_string(number).substr(0, kDigits); }

// Every value matters at the next Initialize, the zeros too: an all-levels pair that is not reset
// would override the levels' own, and a policy without its global-spare key is not read at all.
u32 Write(u32 count, u32 warnlevel, u32 key) {
    const u32 status = ProtectionPoliciesWriteInZaverFile(count, warnlevel, key);
    if (status == SS_STATUS_SUCCESS) return SS_STATUS_SUCCESS;
    DebugPrint("SASMOK:sassetProtectionPolicies: writing %s failed, %u", kKeys[key], status);
    return SS_STATUS_FAILED;
}

u32 WriteNone(u32 key) { return Write(0, 0, key); }

// A pair for all levels is stored for each of them.
u32 AllLevels(const SDOConfig* request) {
    const std::optional<u32> warnlevel = FindU32(request, SSPROP_RALLWARNLEVEL);
    if (!warnlevel) return cache->policy.Get().EnableDHSPolicy ? 0 : WriteNone(POLICY_KEY_RAIDALL);
    const std::optional<u32> count = FindU32(request, SSPROP_RALLDHSCNT);
    if (!count) return SS_STATUS_FAILED;
    cache->policy.Change([&](ProtectionPolicy& policy) {
        policy.ProtPolicyRAID.fill(*count);
        policy.WarnlevelRAID.fill(*warnlevel);
        if (*count != 0) policy.EnableDHSPolicy = true;
    });
    if (const u32 status = Write(*count, *warnlevel, POLICY_KEY_RAIDALL)) return status;
    for (const LevelRequest& level : kLevels) {
        if (const u32 status = Write(*count, *warnlevel, KeyOf(level.slot))) return status;
    }
    return SS_STATUS_SUCCESS;
}

u32 GlobalSparesInState(const SDOConfig* request) {
    const std::optional<u32> include = FindU32(request, SSPROP_INCLUDE_GHS_IN_VDSTATE);
    if (!include) {
        const bool none = cache->policy.Get().ghsinvdstate == 0;
        return none ? WriteNone(POLICY_KEY_INCLUDE_GHS_IN_VD_STATE) : SS_STATUS_SUCCESS;
    }
    cache->policy.Change([&](ProtectionPolicy& policy) { policy.ghsinvdstate = *include; });
    return Write(*include, 0, POLICY_KEY_INCLUDE_GHS_IN_VD_STATE);
}

// `perLevel` is raised for each level that the request gives.
u32 Level(const SDOConfig* request, const LevelRequest& level, bool* perLevel) {
    const std::optional<u32> count = FindU32(request, level.count);
    if (!count) {
        const bool none = cache->policy.Get().ProtPolicyRAID[level.slot] == 0;
        return none ? WriteNone(KeyOf(level.slot)) : SS_STATUS_SUCCESS;
    }
    const std::optional<u32> warnlevel = FindU32(request, level.warnlevel);
    if (!warnlevel) return SS_STATUS_FAILED;
    cache->policy.Change([&](ProtectionPolicy& policy) {
        policy.ProtPolicyRAID[level.slot] = *count;
        policy.WarnlevelRAID[level.slot] = *warnlevel;
        if (*count != 0) policy.EnableDHSPolicy = true;
    });
    *perLevel = true;
    return Write(*count, *warnlevel, KeyOf(level.slot));
}

u32 GlobalSpares(const SDOConfig* request) {
    const std::optional<u32> warnlevel = FindU32(request, SSPROP_GHSWARNLEVEL);
    if (!warnlevel) return cache->policy.Get().EnableGHSPolicy ? 0 : WriteNone(POLICY_KEY_GHS);
    const std::optional<u32> count = FindU32(request, SSPROP_GHSCNT);
    if (!count) return SS_STATUS_FAILED;
    cache->policy.Change([&](ProtectionPolicy& policy) {
        policy.ghscnt = *count;
        policy.ghswarnlevel = *warnlevel;
        policy.EnableGHSPolicy = *count != 0;
    });
    return Write(*count, *warnlevel, POLICY_KEY_GHS);
}

u32 ChangePolicy(const SDOConfig* request) {
    if (const u32 status = AllLevels(request)) return status;
    if (const u32 status = GlobalSparesInState(request)) return status;
    bool perLevel = false;
    for (const LevelRequest& level : kLevels) {
        if (const u32 status = Level(request, level, &perLevel)) return status;
    }
    if (const u32 status = GlobalSpares(request)) return status;
    // Once a level has its own count, the all-levels pair no longer holds.
    return perLevel ? WriteNone(POLICY_KEY_RAIDALL) : SS_STATUS_SUCCESS;
}

}  // namespace

u32 ProtectionPoliciesWriteInZaverFile(u32 count, u32 warnlevel, u32 keyIndex) {
    if (keyIndex < POLICY_KEY_RAID1 || keyIndex > POLICY_KEY_INCLUDE_GHS_IN_VD_STATE) {
        return SS_STATUS_FAILED;
    }
    const std::string value = keyIndex == POLICY_KEY_INCLUDE_GHS_IN_VD_STATE
                                  ? std::string(count != 0 ? "1" : "0")
                                  : Digits(count) + "," + Digits(warnlevel);
    return SSSetPrivateIniValue(SETTINGS_PROTECTION_POLICIES, kKeys[keyIndex], value.c_str());
}

u32 sassetProtectionPolicies(_mokmulti* inp) {
    const u32 status = ContainedStatus(__func__, [&] { return ChangePolicy(SetIn(inp->param0)); });
    if (status != SS_STATUS_SUCCESS) return SS_STATUS_FAILED;
    return PostCompletion(__func__, SS_ALERT_PROTECTION_POLICY_CHANGED, SS_STATUS_SUCCESS, nullptr,
                          CommandSetOf(inp));
}

}  // namespace sasmok

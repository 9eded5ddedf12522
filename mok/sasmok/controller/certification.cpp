// Whether drives that the maker has not certified are reported as such, and the complete
// rediscovery that a change of it needs.
#include <algorithm>

#include "sasmok/controller/sascontroller.h"
#include "sasmok/core/common_requests.h"
#include "sasmok/core/log.h"
#include "sasmok/core/replies.h"
#include "sasmok/core/sasutil.h"
#include "sasmok/core/settings.h"
#include "sasmok/core/slots.h"
#include "sasmok/discovery/sasdiscover.h"

namespace sasmok {
namespace {

constexpr char kCertificationKey[] = "NonZarnCertifiedFlag";
constexpr size_t kLongestValue = 4;  // "yes" and "no" fit

// The libraries whose controllers can hold uncertified drives.
constexpr Library kRaidLibraries[] = {Library::Storelib, Library::StorelibIr, Library::StorelibIr2,
                                      Library::StorelibIr3};

// A value that the settings file could not hold as one line is refused, as is one that would not
// have been read whole.
std::optional<std::string> RequestedValue(const SDOConfig* request) {
    std::optional<std::string> value = FindString(request, SSPROP_NONCERTIFIED_FLAG_STRING);
    if (!value || value->size() > kLongestValue) return std::nullopt;
    const bool control = std::ranges::any_of(
        *value, [](char c) { return static_cast<unsigned char>(c) < ' ' || c == '\x7F'; });
    if (control) return std::nullopt;
    return value;
}

void RediscoverControllersOf(Library library, u32* status) {
    SL_CTRL_LIST_T list;
    *status = GetControllerList(library, &list);
    for (const u32 cid : ControllerIds(list)) {
        u32 number = 0;
        if (GetGlobalControllerNumber(cid, &number) != 0) {
            DebugPrint("SASMOK:completeSasDiscover: controller %u is not stored", cid);
            continue;
        }
        sasDiscover(number, nullptr);
    }
}

}  // namespace

u32 completeSasDiscover() {
    u32 status = SS_STATUS_SUCCESS;
    for (const Library library : kRaidLibraries) RediscoverControllersOf(library, &status);
    return status;
}

u32 setNonZarnCertifiedMode(_mokmulti* inp) {
    const std::optional<std::string> value = RequestedValue(SetIn(inp->param0));
    if (!value) {
        DebugPrint("SASMOK:setNonZarnCertifiedMode: no value, or one that cannot be stored");
        return SS_STATUS_FAILED;
    }
    if (const u32 status =
            SSSetPrivateIniValue2(SETTINGS_GENERAL, kCertificationKey, value->c_str())) {
        DebugPrint("SASMOK:setNonZarnCertifiedMode: the setting was not written (%u)", status);
        return status;
    }
    if (const u32 status = completeSasDiscover()) {
        DebugPrint("SASMOK:setNonZarnCertifiedMode: rediscovery returned %u", status);
    }
    return SS_STATUS_SUCCESS;
}

}  // namespace sasmok

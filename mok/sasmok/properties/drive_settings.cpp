// The administrator's settings about drives.

#include "sasmok/core/log.h"
#include "sasmok/core/settings.h"
#include "sasmok/properties/drive_health.h"

namespace sasmok {
namespace {

constexpr Setting kNonCertifiedFlag{SETTINGS_GENERAL, "NonZarnCertifiedFlag", 5,
                                    SSGetPrivateIniValue2};
constexpr char kDigits[] = "0123456789";

}  // namespace

bool onlyNumeric(std::string* text) {
    text->erase(0, text->find_first_of(kDigits));
    if (text->empty()) return false;
    text->erase(text->find_last_of(kDigits) + 1);
    return text->find_first_not_of(kDigits) == std::string::npos;
}

u32 getNonZarnCertifiedFlag(std::string* nonZarnCertified) {
    if (ReadSetting(kNonCertifiedFlag, nonZarnCertified) != 0) return SS_STATUS_SUCCESS;
    if (*nonZarnCertified != "yes" && *nonZarnCertified != "no") {
        DebugPrint("SASMOK:getNonZarnCertifiedFlag: Unsupported flag = %s",
                   nonZarnCertified->c_str());
        return SS_STATUS_ERROR;
    }
    DebugPrint("SASMOK:getNonZarnCertifiedFlag: flag = %s", nonZarnCertified->c_str());
    return SS_STATUS_SUCCESS;
}

std::string NonCertifiedDriveSetting() {
    std::string setting;
    getNonZarnCertifiedFlag(&setting);
    return setting;
}

}  // namespace sasmok

// Requests that change the controller's settings: its property block, the data that its BIOS
// keeps, and the PCIe link speed of its next start.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "standin/controllers/firmware/requests.h"

namespace standin {
namespace {

constexpr u8 kHighestRate = 100;  // per cent
constexpr u8 kHighestContinueOnError = HEADLESS_SAFE_MODE;

struct RateEvent {
    u8 MR_CTRL_PROP::*field;
    u32 code;
    const char* name;
};

constexpr RateEvent kRateEvents[] = {
    {&MR_CTRL_PROP::rebuildRate, MR_EVT_CTRL_REBUILD_RATE_CHANGED, "Rebuild rate"},
    {&MR_CTRL_PROP::patrolReadRate, MR_EVT_CTRL_PR_RATE_CHANGED, "Patrol Read rate"},
    {&MR_CTRL_PROP::bgiRate, MR_EVT_CTRL_BGI_RATE_CHANGED, "Background Initialization rate"},
    {&MR_CTRL_PROP::ccRate, MR_EVT_CTRL_CC_RATE_CHANGED, "Consistency Check rate"},
    {&MR_CTRL_PROP::reconRate, MR_EVT_CTRL_RECON_RATE_CHANGED, "Reconstruction rate"},
};

bool RatesValid(const MR_CTRL_PROP& properties) {
    return std::ranges::all_of(
        kRateEvents, [&](const RateEvent& rate) { return properties.*rate.field <= kHighestRate; });
}

// The block without its sequence number and its rates, which have events of their own.
std::array<u8, sizeof(MR_CTRL_PROP)> OtherSettings(MR_CTRL_PROP properties) {
    properties.seqNum = 0;
    for (const RateEvent& rate : kRateEvents) properties.*rate.field = 0;
    std::array<u8, sizeof(MR_CTRL_PROP)> bytes;
    std::memcpy(bytes.data(), &properties, sizeof properties);
    return bytes;
}

// One event for each rate that changed, then one for all other settings together.
void LogPropertyChanges(Controller& controller, const MR_CTRL_PROP& before,
                        const MR_CTRL_PROP& after) {
    for (const RateEvent& rate : kRateEvents) {
        const u8 value = after.*rate.field;
        if (value == before.*rate.field) continue;
        const std::string text =
            std::string(rate.name) + " changed to " + std::to_string(value) + "%";
        LogEvent(controller, MakeEvent(rate.code, MR_EVT_LOCALE_CTRL, MR_EVT_CLASS_INFO, text));
    }
    if (OtherSettings(before) != OtherSettings(after)) {
        LogEvent(controller, MakeEvent(MR_EVT_CTRL_PROP_CHANGED, MR_EVT_LOCALE_CTRL,
                                       MR_EVT_CLASS_INFO, "Controller properties changed"));
    }
}

// A writer that gives no sequence number is not checked.
u32 SetProperties(Exchange& x) {
    MR_CTRL_PROP& properties = x.controller.info.properties;
    const u16 current = properties.seqNum;
    const u16 given = x.request.genericRef.seqNum;
    if (given != 0 && given != current) return MFI_STAT_INVALID_SEQUENCE_NUMBER;
    const auto wanted = Received<MR_CTRL_PROP>(x.data);
    if (!RatesValid(wanted) || wanted.diskCacheSettingForSysPDs > MR_DISK_CACHE_DISABLED) {
        return MFI_STAT_INVALID_PARAMETER;
    }
    const MR_CTRL_PROP before = properties;
    properties = wanted;
    properties.seqNum = current + 1;
    LogPropertyChanges(x.controller, before, properties);
    return MFI_STAT_OK;
}

// The BIOS boots from a logical drive that exists, or from none.
u32 SetBiosData(Exchange& x) {
    const auto wanted = Received<MR_BIOS_DATA>(x.data);
    if (wanted.continueOnError > kHighestContinueOnError) return MFI_STAT_INVALID_PARAMETER;
    if (wanted.bootTargetId != MR_BIOS_NO_BOOT_TARGET &&
        !FindLogicalDrive(x.controller.configuration, wanted.bootTargetId)) {
        return MFI_STAT_INVALID_PARAMETER;
    }
    x.controller.bios = wanted;
    return MFI_STAT_OK;
}

// The speed is in the mailbox and again in the data; the controller cannot run faster than it can.
u32 SetLinkSpeed(Exchange& x) {
    const u8 speed = x.mailbox.bytes[0];
    const auto data = Received<std::array<u8, 4>>(x.data);
    if (data[0] != speed || data[1] != 0 || data[2] != 0 || data[3] != 0) {
        return MFI_STAT_INVALID_PARAMETER;
    }
    if (speed > x.controller.info.hostInterface.pciLinkSpeed) return MFI_STAT_INVALID_PARAMETER;
    x.controller.nextLinkSpeed = speed;
    return MFI_STAT_OK;
}

constexpr RequestRow kRows[] = {
    {SL_SET_CTRL_PROPERTIES, EXACTLY<MR_CTRL_PROP>, SetProperties, SL_DIR_WRITE},
    {MR_DCMD_CTRL_BIOS_DATA_SET, EXACTLY<MR_BIOS_DATA>, SetBiosData, SL_DIR_WRITE},
    {MR_DCMD_CTRL_MFC_PCI_LINK_SPEED_SET, EXACTLY<u32>, SetLinkSpeed, SL_DIR_WRITE},
};

}  // namespace

RequestRows SettingsRequests() { return kRows; }

}  // namespace standin

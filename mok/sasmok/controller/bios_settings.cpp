#include "sasmok/controller/bios_settings.h"

#include <optional>

#include "platform/storelib/controller.h"
#include "sasmok/core/log.h"
#include "sasmok/core/property_sets.h"
#include "sasmok/core/requests.h"
#include "sasmok/core/slots.h"
#include "sasmok/core/targets.h"
#include "sasmok/properties/config_queries.h"

namespace sasmok {
namespace {

constexpr u8 kHighestContinueOnError = HEADLESS_SAFE_MODE;

u32 ReadBiosData(u32 cid, MR_BIOS_DATA* bios) {
    return ReadDcmd(cid, MR_DCMD_CTRL_BIOS_DATA_GET, bios);
}

// The record goes back whole, so every field that the command does not change stays.
u32 ChangeBiosData(u32 cid, auto&& change) {
    MR_BIOS_DATA bios;
    if (const u32 status = ReadBiosData(cid, &bios)) return status;
    change(bios);
    return SendDcmd(cid, MR_DCMD_CTRL_BIOS_DATA_SET, SL_DIR_WRITE, BytesOf(bios));
}

// The data repeats the speed of the mailbox, in a word of its own.
struct LinkSpeedData {
    u8 speed;
    u8 reserved[3];
};
static_assert(sizeof(LinkSpeedData) == 4);

}  // namespace

u32 getcontrollerbootVdID(SDOConfig* controller, _mokmulti*, u32* answer) {
    const std::optional<u32> cid = ControllerIdOf(controller);
    if (!cid || !answer) return SS_STATUS_ERROR;
    MR_BIOS_DATA bios;
    if (const u32 status = ReadBiosData(*cid, &bios)) return LogExit(__func__, status);
    *answer = bios.bootTargetId;
    return SS_STATUS_SUCCESS;
}

// The drive names the controller; a controller's set beside it may only agree.
bool Agree(const SDOConfig* controller, u32 cid) {
    return IsOfKind(controller, SS_OBJ_CONTROLLER) &&
           FindU32(controller, SSPROP_CONTROLLERNUM_U32).value_or(cid) == cid;
}

u32 setcontrollerbootVdID(SDOConfig* controller, SDOConfig* virtualDisk) {
    const std::optional<u32> cid = DriveControllerOf(virtualDisk);
    const std::optional<u32> targetId = FindU32(virtualDisk, SSPROP_DEVICEID_U32);
    if (!cid || !Agree(controller, *cid) || !targetId || *targetId > MR_BIOS_NO_BOOT_TARGET) {
        return SS_STATUS_ERROR;
    }
    const u32 status = ChangeBiosData(
        *cid, [&](MR_BIOS_DATA& bios) { bios.bootTargetId = static_cast<u16>(*targetId); });
    DebugPrint(status == SS_STATUS_SUCCESS
                   ? "SASMOK:setcontrollerbootVdID:Boot VD ID is set in the FW"
                   : "SASMOK:setcontrollerbootVdID:Error!! Boot VD ID is not set to the FW");
    return status;
}

u32 setMRBiosContinueOnError(SDOConfig* controller, _mokmulti* out) {
    const std::optional<u32> cid = ControllerIdOf(controller);
    const std::optional<u32> mode = out ? NumberIn(out->param0) : std::nullopt;
    if (!cid || !mode || *mode > kHighestContinueOnError) return SS_STATUS_ERROR;
    return ChangeBiosData(
        *cid, [&](MR_BIOS_DATA& bios) { bios.continueOnError = static_cast<u8>(*mode); });
}

u32 setPCIGENlinkspeed(SDOConfig* controller) {
    const std::optional<u32> cid = ControllerIdOf(controller);
    const std::optional<u32> speed = FindU32(controller, SSPROP_PCIE_LINK_SPEED_U32);
    // A speed is one byte; a larger value is no speed, rather than its low byte.
    if (!cid || !speed || *speed > UINT8_MAX) {
        DebugPrint(
            "SASMOK:setPCIGENlinkspeed: Command not sent as no value has been sent for "
            "PCIGen link speed");
        return SS_STATUS_ERROR;
    }
    MR_CTRL_INFO info;
    if (const u32 status = sasGetControllerInfo(*cid, info)) return status;
    if (info.hostInterface.pciLinkSpeed == MR_PCI_LINK_SPEED_DEFAULT) return SS_STATUS_SUCCESS;

    LinkSpeedData data{.speed = static_cast<u8>(*speed)};
    SL_DCMD_MAILBOX mailbox{};
    mailbox.bytes[0] = data.speed;
    return SendDcmd(*cid, MR_DCMD_CTRL_MFC_PCI_LINK_SPEED_SET, SL_DIR_WRITE, BytesOf(data),
                    mailbox);
}

}  // namespace sasmok

// A controller's versions, name and place on the PCI bus.

#include "sasmok/core/log.h"
#include "sasmok/core/requests.h"
#include "sasmok/core/store.h"
#include "sasmok/core/text.h"
#include "sasmok/properties/controller_read.h"
#include "sasmok/properties/controller_texts.h"

namespace sasmok {
namespace {

// Looks in the stored copy of the controller, not in the set being filled. A slot that is negative
// when read as signed, such as 0xFFFFFFFF, counts as not known, so FindSlot asks the host again.
// The number is copied out before the retrieved object is released at the end of the statement.
std::optional<u32> StoredSlot(const SDOConfig* controller) {
    const std::optional<u32> slot = FindU32(Retrieve(controller).get(), SSPROP_PCI_SLOT_U32);
    return slot && static_cast<s32>(*slot) >= 0 ? slot : std::nullopt;
}

// Both ask the host about the PCI address that the set carries.
u32 SlotNumber(const SDOConfig* controller) {
    u32 slot = 0;
    if (RalGetSlotNum(controller, &slot) == SS_STATUS_SUCCESS) return slot;
    DebugPrint("SASMOK:GetControllerProps: ral could not resolve pci slot");
    return PCI_SLOT_UNKNOWN;
}

void PublishSlotName(SDOConfig* controller) {
    char name[RAL_SLOT_NAME_SIZE] = {};
    // A slot without a name is no failure: the property is left out and the slot number still
    // stands.
    if (RalGetSlotExtName(controller, name) == SS_STATUS_SUCCESS) {
        PutString(controller, SSPROP_PCI_SLOT_NAME_STRING, FixedText(name));
    } else {
        DebugPrint("SASMOK:GetControllerProps: ral could not resolve the slot's name");
    }
}

u32 ResolveSlot(const ControllerRead& read) {
    MR_DRV_PCI_INFORMATION pci;
    // Without a PCI address there is nothing to ask the host about, so the slot is reported as
    // unknown, but the read goes on.
    if (const u32 status = Request(read.cid, SL_GET_PCI_INFO).Read(&pci)) {
        DebugPrint("SASMOK:GetControllerProps: failed to get pciinfo, ProcessLibCommand returns %u",
                   status);
        return PCI_SLOT_UNKNOWN;
    }
    // The address must be in the set before the two lookups below, which take it from there.
    PutU32(read.set, SSPROP_PCI_BUS_U32, pci.busNumber);
    PutU32(read.set, SSPROP_PCI_DEVICE_U32, pci.deviceNumber);
    PutU32(read.set, SSPROP_PCI_FUNCTION_U32, pci.functionNumber);
    const u32 slot = SlotNumber(read.set);
    PublishSlotName(read.set);
    return slot;
}

void LogComponents(const MR_CTRL_INFO& info) {
    for (const auto& component : Bounded(info.imageComponent, info.imageComponentCount)) {
        // The fields go out with an explicit length, so they need no terminating zero.
        DebugPrint("SASMOK:GetControllerProps: component %.*s (%.*s)",
                   TEXT_ARG(FixedText(component.name)), TEXT_ARG(FixedText(component.version)));
    }
}

}  // namespace

void ReadDriverVersion(ControllerRead& read) {
    MR_DRV_DRIVER_VERSION driver;
    // Unlike the PCI address, the driver version is a command the read cannot do without; a
    // failure ends it here.
    if (EndsRead(read, Request(read.cid, SL_GET_DRIVER_VER).Read(&driver))) return;
    // A view into the local reply, so it has to be used before this function returns.
    const std::string_view version = FixedText(driver.driverVersion);
    DebugPrint("SASMOK:GetControllerProps: driver version %.*s, OS %.*s", TEXT_ARG(version),
               TEXT_ARG(FixedText(driver.osName)));
    PutString(read.set, SSPROP_DRIVER_VERSION_STRING, sasFormatDriverVersion(version));
}

void ReadControllerInfo(ControllerRead& read) {
    if (EndsRead(read, Request(read.cid, SL_GET_CTRL_INFO).Read(&read.info))) return;
    // The model number is the PCI subsystem's device id, not the id of the chip itself.
    read.model = read.info.pci.subDevId;
    PutU32(read.set, SSPROP_CONTROLLER_MODEL_U32, read.model);
    PutU32(read.set, SSPROP_CTRL_MAX_VD_COUNT_U32, read.info.maxLDs);
}

void PublishPciId(ControllerRead& read) {
    const auto& pci = read.info.pci;
    PutString(
        read.set, SSPROP_PCI_ID_STRING,
        Format("%04X%04X%04X%04X", pci.vendorId, pci.deviceId, pci.subVendorId, pci.subDevId));
}

// A controller does not move while the host runs, so a slot once known is not asked for again.
void FindSlot(ControllerRead& read) {
    if (const std::optional<u32> stored = StoredSlot(read.set)) {
        // On this path only the step data gets the slot, for PublishName to use; no PCI property
        // is put into the set.
        read.slot = *stored;
        return;
    }
    // An unknown slot is published as well, as PCI_SLOT_UNKNOWN.
    read.slot = ResolveSlot(read);
    PutU32(read.set, SSPROP_PCI_SLOT_U32, read.slot);
}

void PublishName(ControllerRead& read) {
    const std::string_view name = FixedText(read.info.productName);
    // Naming by slot needs a known slot; without one these models fall through to the product
    // name. An empty product name leaves the placeholder "SAS" for the models in
    // FIRMWARE_NAME_MODELS and overwrites it for the others.
    if (read.Is(VROTH_NAMING_MODELS) && read.slot != PCI_SLOT_UNKNOWN) {
        UpdateVrothControllerInfo(read.set, read.slot, name);
    } else if (!name.empty() || !read.Is(FIRMWARE_NAME_MODELS)) {
        PutString(read.set, SSPROP_NAME_STRING, name);
    }
}

void PublishFirmwareVersion(ControllerRead& read) {
    std::string_view version = FixedText(read.info.packageVersion);
    LogComponents(read.info);
    DebugPrint("SASMOK:GetControllerProps: package version %.*s", TEXT_ARG(version));
    // For these models the version is logged but the property is not put.
    if (read.Is(LSI_HBA_MODELS)) return;
    // Text with other than ASCII characters is logged above as it came but is replaced before it
    // reaches the property.
    if (IsNonASCIIcharPresent(version)) {
        DebugPrint("SASMOK:GetControllerProps: **** we hit the issue *******");
        version = "";
    }
    PutString(read.set, SSPROP_FIRMWARE_VERSION_STRING, version);
}

}  // namespace sasmok

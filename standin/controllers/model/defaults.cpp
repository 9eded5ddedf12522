// What a controller of each kind is like until it is told otherwise.
#include "standin/controllers/model/controller.h"
#include "standin/controllers/model/text.h"
#include "standin/host/clock.h"

namespace standin {
namespace {

struct LibraryHabits {
    u8 topByte;  // of its controller ids
    ControllerKind kind;
    u16 model;
};

// Rows are found by IndexOf(library), so their order must match it. The top byte is separate from
// the row: row 3 holds 4.
constexpr LibraryHabits kLibraries[] = {
    {0, ControllerKind::Raid, 0x1F47},           {1, ControllerKind::IntegratedRaid, 0x1F0E},
    {2, ControllerKind::IntegratedRaid, 0x1F1D}, {4, ControllerKind::Adapter, 0x1F45},
    {5, ControllerKind::Adapter, 0x200B},
};

// The low 32 bits are zero, so adding a controller id cannot carry, and different ids give
// different addresses.
constexpr u64 kFirstSasAddress = 0x5000'0001'0000'0000;
// Stripe sizes are powers of two of 512-byte blocks: 512 << 7 is 64 KiB, and 512 << 11 is 1 MiB.
constexpr u8 kStripe64KiB = 7;
constexpr u8 kStripe1MiB = 11;
constexpr u32 kSecondsToNextLearn = 30 * 24 * 3600;

// Shared by all kinds. It reads controller.id, which the constructor has set before its body runs.
void SetIdentity(Controller& controller, u16 model) {
    MR_CTRL_INFO& info = controller.info;
    info.pci = {.vendorId = 0x1234, .deviceId = 0x0001, .subVendorId = 0x1235, .subDevId = model};
    info.hostInterface.pciLinkSpeed = 3;
    SetText(info.packageVersion, "25.5.9.0001");
    info.imageComponentCount = 1;
    SetText(info.imageComponent[0].name, "APP");
    SetText(info.imageComponent[0].version, "4.300.00");
    controller.defaults.sasAddr = kFirstSasAddress + controller.id;
    controller.bios.bootTargetId = MR_BIOS_NO_BOOT_TARGET;
}

void SetRaidLimits(MR_CTRL_INFO& info) {
    info.maxArms = MR_MAX_ROW_SIZE;
    info.maxSpans = MR_MAX_SPAN_DEPTH;
    info.maxArrays = 128;
    info.maxLDs = 64;
    info.memorySize = 1024;
    info.stripeSizeOptions = {kStripe64KiB, kStripe1MiB};
    info.raidLevels = {.raidLevel_0 = 1, .raidLevel_1 = 1, .raidLevel_5 = 1, .raidLevel_6 = 1};
}

// Bits not named here stay 0. With supportMoreThan8Phys but not supportMoreThan16Phys, PhysClaimed
// gives exactly 16 phys, and the port bitmap of a device becomes a phy number.
void SetRaidCapabilities(MR_CTRL_INFO& info) {
    info.adapterOperations = {.rbldRate = 1,
                              .patrolRate = 1,
                              .bgiRate = 1,
                              .ccRate = 1,
                              .reconRate = 1,
                              .spanningAllowed = 1,
                              .revertibleHotSpares = 1,
                              .abortCCOnError = 1,
                              .supportMultipath = 1,
                              .supportEnhForeignImport = 1};
    info.adapterOperations2 = {.supportEnclEnumeration = 1,
                               .supportMoreThan8Phys = 1,
                               .supportOCEwithNoDriveAddition = 1,
                               .supportSecurity = 1,
                               .supportPowerState = 1,
                               .supportJBOD = 1};
}

void SetRaidSettings(Controller& controller) {
    MR_CTRL_PROP& properties = controller.info.properties;
    properties.rebuildRate = properties.patrolReadRate = properties.bgiRate = 30;
    properties.ccRate = properties.reconRate = 30;
    properties.disableSpinDownHS = 1;
    properties.spinDownTime = 30;
    properties.defaultLdPSPolicy = MR_LD_PS_POLICY_NONE;

    MR_MFC_DEFAULTS& defaults = controller.defaults;
    // Has to stay within the stripeSizeOptions that SetRaidLimits gives.
    defaults.stripeSize = kStripe64KiB;
    defaults.writeBack = 1;
    defaults.readAhead = MR_MFC_READ_AHEAD_ALWAYS;
    defaults.maxChainedEnclosures = 4;
    defaults.maxLdsPerArray = 16;
    defaults.enableJBOD = 1;
}

void MakeRaid(Controller& controller) {
    SetText(controller.info.productName, "Example RAID Controller");
    SetRaidLimits(controller.info);
    SetRaidCapabilities(controller.info);
    SetRaidSettings(controller);
    controller.personality = {.personalityBitmap = MR_CTRL_PERSONALITY_RAID,
                              .supportedPersonalities = {{MR_CTRL_PERSONALITY_RAID}}};
    controller.autoConfig = MR_AUTO_CFG_PARAMETER{};
    // Counts 30 days, or 2,592,000 seconds, from START_TIME and not from the current time.
    // clockOffset is still 0 here, so a later change to it does not move this time.
    controller.battery.emplace().properties.nextLearnTime =
        ControllerTime(controller, START_TIME) + kSecondsToNextLearn;
}

void MakeIntegratedRaid(Controller& controller) {
    MR_CTRL_INFO& info = controller.info;
    SetText(info.productName, "Example Integrated RAID");
    info.maxArms = 10;
    info.maxSpans = 1;
    info.maxArrays = 2;
    info.maxLDs = 2;
    // The same code at both ends leaves 64 KiB as the one stripe size.
    info.stripeSizeOptions = {kStripe64KiB, kStripe64KiB};
    info.raidLevels = {.raidLevel_0 = 1, .raidLevel_1 = 1};
    info.properties.copyBackDisabled = 1;
    // Decided by the library in the id, not by the kind: an integrated RAID controller made for
    // another library keeps the usual order. Where it is set, connector 0 starts at phy 4.
    controller.reversedPorts = LibraryOf(controller.id) == Library::StorelibIr2;
}

// Limits, RAID levels and capability bits stay 0, and there is no battery, personality or
// automatic configuration. PhysClaimed therefore gives at most 8 phys.
void MakeAdapter(Controller& controller) {
    SetText(controller.info.productName, "Example SAS Adapter");
}

}  // namespace

// The top byte names the library and the rest is the index, so index 1 in the row with top byte 4
// gives 0x04000001. An index must fit in 24 bits, or it would run into the library's byte. Default
// member initialisers run before the body, so what the helpers set here stays.
Controller::Controller(Library library, u32 index, std::optional<ControllerKind> asKind)
    : id(u32{kLibraries[IndexOf(library)].topByte} << 24 | index),
      kind(asKind.value_or(kLibraries[IndexOf(library)].kind)) {
    // The model follows the library even if `asKind` picks another kind; the product name and
    // limits follow the kind.
    SetIdentity(*this, kLibraries[IndexOf(library)].model);
    switch (kind) {
        case ControllerKind::Raid: MakeRaid(*this); break;
        case ControllerKind::IntegratedRaid: MakeIntegratedRaid(*this); break;
        case ControllerKind::Adapter: MakeAdapter(*this); break;
    }
}

}  // namespace standin

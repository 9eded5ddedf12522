// The operations that a controller supports, and those among them that it allows now. The host
// enables its menus from these masks.

#include <bit>

#include "sasmok/core/common_requests.h"
#include "sasmok/core/log.h"
#include "sasmok/properties/config_queries.h"
#include "sasmok/properties/controller_read.h"
#include "sasmok/sasmok.h"

namespace sasmok {
namespace {

// IsFull compares with "at least", so 239 drives leave room for one more and 240 do not.
constexpr u32 kMaxLogicalDrives = 240;

// Both are granted together with the right to set the patrol read. DropUnavailableOperations later
// takes both away, and ReadPatrolRead gives back at most one, according to the state it finds.
constexpr u32 kStartAndStopPatrolRead = CONTROLLER_START_PATROL_READ | CONTROLLER_STOP_PATROL_READ;
// Clearing is left out, because ForeignOperations grants it only together with recovering or
// importing. Testing these three is therefore enough to know whether a scan is worthwhile.
constexpr u32 kForeignImports =
    CONTROLLER_IMPORT_FOREIGN | CONTROLLER_RECOVER_FOREIGN | CONTROLLER_PREVIEW_FOREIGN;
// ReadAutoConfiguration sets these in read.family, and DropUnavailableOperations counts them to
// see whether a choice exists.
constexpr u32 kBehaviours =
    FAMILY_AUTO_CONFIG_OFF | FAMILY_AUTO_CONFIG_RAID0 | FAMILY_AUTO_CONFIG_NON_RAID;

// These describe the controller, and are nothing that could be done with it.
constexpr u32 kDescriptiveOperations1 =
    CONTROLLER1_FAMILY_OPERATION_A | CONTROLLER1_FAMILY_OPERATION_B |
    CONTROLLER1_ENHANCED_HBA_PERSONALITY | CONTROLLER1_HBA_PERSONALITY;

// What changes no configuration.
constexpr u32 kLockdownOperations = CONTROLLER_START_PATROL_READ | CONTROLLER_EXPORT_LOG;
// Both are reports that SecondWordOperations derives from the rate operations. They outlive a
// lockdown although the rate operations themselves do not.
constexpr u32 kLockdownOperations1 =
    CONTROLLER1_PATROL_READ_REPORT | CONTROLLER1_CONSISTENCY_REPORT;

constexpr ModelValue kModelOperations1[] = {
    {ENHANCED_R10_FAMILY_MODELS, CONTROLLER1_FAMILY_OPERATION_A},
    {MASK1_BIT180_MODELS, CONTROLLER1_FAMILY_OPERATION_A | CONTROLLER1_FAMILY_OPERATION_B},
};

// Each rate can be set only if the firmware says so, and none on fixed-rate models or in HBA mode.
// The result also steers later steps: SecondWordOperations and ReadPatrolRead look for the patrol
// read bit set here.
u32 RateOperations(const ControllerRead& read) {
    if (read.Is(FIXED_RATE_MODELS) || read.InHbaMode()) return 0;
    const auto& changeable = read.info.adapterOperations;
    return BitsIf(changeable.rbldRate, CONTROLLER_SET_REBUILD_RATE) |
           BitsIf(changeable.ccRate, CONTROLLER_SET_CC_RATE) |
           BitsIf(changeable.bgiRate, CONTROLLER_SET_BGI_RATE) |
           BitsIf(changeable.reconRate, CONTROLLER_SET_RECONSTRUCTION_RATE) |
           BitsIf(changeable.patrolRate, CONTROLLER_SET_PATROL_READ | kStartAndStopPatrolRead);
}

// Needs both an alarm in the hardware and firmware that lets it be controlled. While the alarm is
// off, the one thing offered is to enable it.
u32 AlarmOperations(const ControllerRead& read) {
    if (!read.info.hwPresent.alarm || !read.info.adapterOperations.alarmControl) return 0;
    return read.alarmOn ? CONTROLLER_ALARM_CONTROLS : CONTROLLER_ENABLE_ALARM;
}

u32 EnclosureOperations(const ControllerRead& read) {
    if (read.Is(NO_EMPTY_SLOT_REPORT_MODELS)) return 0;
    DebugPrint("SASMOK:GetControllerProps: CONTROLLER_ENCL_EMPTY_SLOT_REPORT(MMMask) is set");
    return CONTROLLER_ENCL_EMPTY_SLOT_REPORT;
}

// Returns the operation unchanged, so that the log line can sit inside the expression that builds
// the mask.
u32 Enabling(const char* name, u32 operation) {
    DebugPrint("SASMOK:GetControllerProps: enabling <%s foreign> in mask", name);
    return operation;
}

// There are three outcomes. With both enhanced import and revertible hot spares, only the preview
// is offered, without clearing. With enhanced import alone it is recover and clear. Without
// enhanced import it is import and clear, whatever the hot spare flag says.
u32 ForeignOperations(const ControllerRead& read) {
    if (!read.Is(FOREIGN_CONFIG_MODELS)) return 0;
    const auto& supported = read.info.adapterOperations;
    if (supported.supportEnhForeignImport && supported.revertibleHotSpares) {
        return Enabling("preview", CONTROLLER_PREVIEW_FOREIGN);
    }
    const u32 adopt = supported.supportEnhForeignImport
                          ? Enabling("recover", CONTROLLER_RECOVER_FOREIGN)
                          : Enabling("import", CONTROLLER_IMPORT_FOREIGN);
    return adopt | Enabling("clear", CONTROLLER_CLEAR_FOREIGN);
}

u32 ConfigurationOperations(const ControllerRead& read) {
    const auto& supported = read.info.adapterOperations;
    // HBA mode rules out creation in either case. Outside it, a teb value of 1 lets a model create
    // virtual disks even when it is not in the set.
    const bool creates = !read.InHbaMode() && (read.Is(CREATE_VD_MODELS) || cache->teb == 1);
    // All three flags must be set together; one or two of them do not grant the change of
    // properties.
    const bool changes =
        supported.revertibleHotSpares && supported.abortCCOnError && supported.supportMultipath;
    return BitsIf(read.Is(MEGARAID_MODELS), CONTROLLER_EXPORT_LOG) |
           BitsIf(creates, CONTROLLER_CREATE_VD | CONTROLLER_RESET_CONFIG) |
           BitsIf(changes, CONTROLLER_CHANGE_PROPERTIES);
}

// Reads read.operations, so the rate operations must already be in it. On a fixed-rate model, for
// example, neither report is derived from them.
u32 SecondWordOperations(const ControllerRead& read) {
    return BitsFor(read.model, kModelOperations1) |
           BitsIf(read.HasSsdCache(), CONTROLLER1_MANAGE_SSD_CACHE) |
           BitsIf(read.Is(MASK1_PAIR_MODELS) && !read.InHbaMode(), CONTROLLER1_CONVERT_DISKS) |
           BitsIf(read.operations & CONTROLLER_SET_PATROL_READ, CONTROLLER1_PATROL_READ_REPORT) |
           BitsIf(read.operations & CONTROLLER_SET_CC_RATE, CONTROLLER1_CONSISTENCY_REPORT);
}

// A query that fails counts as "not reconstructing", so it does not take away the creation of
// disks. The walk is dereferenced here and must be present.
bool IsReconstructing(const ControllerRead& read) {
    bool running = false;
    return IsReconstruction(read.set, nullptr, nullptr, &running, nullptr, *read.walk) == 0 &&
           running;
}

// The two counts are compared first, so the reconstruction query is made only when neither limit
// has been reached.
bool IsFull(const ControllerRead& read, u16 arrayCount) {
    return read.info.ldPresentCount >= kMaxLogicalDrives || arrayCount >= read.info.maxArrays ||
           (read.Is(MEGARAID_MODELS) && IsReconstructing(read));
}

void DropAutomaticRaid0(ControllerRead& read) {
    if (!read.defaults) return;
    // The operation stays only when the option is 0 and the larger number of drives is not
    // supported. An option of 1, or an option of 0 with supportMaxExtLDs, removes it. Without
    // defaults there is nothing to judge by, and it stays too.
    if (read.defaults->autoCfgOption == 0 && !read.info.adapterOperations2.supportMaxExtLDs) return;
    DebugPrint("SASMOK: GetControllerProps: Disable Auto configure RAID 0 for Controller cid[%u]",
               read.cid);
    read.operations1 &= ~CONTROLLER1_AUTO_CONFIGURE_RAID0;
}

}  // namespace

// Collects what the controller can do at all and publishes it before the later steps narrow the
// same two words. Running it after them would put operations that were merely unavailable for the
// moment back into the words.
void PublishSupportedOperations(ControllerRead& read) {
    read.operations |= RateOperations(read) | AlarmOperations(read) | EnclosureOperations(read);
    DebugPrint("SASMOK:GetControllerProps: mask=%08x", read.operations);
    read.operations |= ForeignOperations(read) | ConfigurationOperations(read);
    DebugPrint(
        "SASMOK:GetControllerProps: Foreign Configuration default values added, it will reset in "
        "PdDiscoverAll");
    // Has to follow the lines above, because it derives the two reports from the bits they have
    // set. Bits that ReadPersonality added to this word earlier are kept.
    read.operations1 |= SecondWordOperations(read);
    PutMask32(read.set, SSPROP_METHOD_MASK_U32, read.operations);
    PutMask32(read.set, SSPROP_METHOD_MASK1_U32, read.operations1);
}

void ScanForForeignConfigurations(ControllerRead& read) {
    if (!(read.operations & kForeignImports)) return;
    MR_FOREIGN_CFG_GUIDS found;
    if (const u32 status = Request(read.cid, SL_SCAN_FOR_FOREIGN_CONFIG).Read(&found)) {
        DebugPrint(
            "SASMOK:GetControllerProps: Failed to get foreign config status from storelib %u",
            status);
        // Without an answer the foreign operations stay on offer, and the read goes on.
        return;
    }
    DebugPrint("SASMOK:GetControllerProps: foreign GUID count is %u", found.count);
    // The scan does not see into a locked drive.
    if (found.count == 0 && !cache->isLokedForeignPresent) {
        // Reached when the scan found nothing and no locked foreign drive is known. With a count
        // of 0 but a locked drive noted in the cache, the operations stay.
        read.operations &= ~CONTROLLER_FOREIGN_OPERATIONS;
    }
}

// Belongs after PublishSupportedOperations, which still needs these bits, and before
// ReadPatrolRead, whose start or stop bit it would otherwise wipe out again.
void DropUnavailableOperations(ControllerRead& read) {
    read.operations1 &= ~kDescriptiveOperations1;
    // With only "off" available the count is 1 and the setting is dropped; with "off" and "RAID 0"
    // it is 2 and stays. The bits come from ReadAutoConfiguration, which must have run.
    if (std::popcount(read.family & kBehaviours) < 2) {  // there is nothing to choose between
        DebugPrint("SASMOK:GetControllerProps: resetting ontroller behavior in currentmethodmask1");
        read.operations1 &= ~CONTROLLER1_SET_AUTO_CONFIG_BEHAVIOR;
    }
    // The patrol read's state brings back one of them.
    read.operations &= ~kStartAndStopPatrolRead;
}

void CheckRoomForVirtualDisk(ControllerRead& read) {
    if (!read.Is(CONFIG_CHECK_MODELS) || read.InHbaMode()) return;
    // The configuration is used on the next line, so a failed read must leave here first.
    if (EndsReadAsUnknown(read, read.walk->ReadConfiguration())) return;
    if (!IsFull(read, read.walk->Configuration()->arrayCount)) return;
    // A full controller loses automatic RAID 0 as well, since that too would create virtual disks.
    // Resetting the configuration stays on offer.
    read.operations &= ~CONTROLLER_CREATE_VD;
    DropAutomaticRaid0(read);
}

// Publishes what is left in the two words, so each step that adds or removes an operation has to
// come before it.
void PublishAllowedOperations(ControllerRead& read) {
    const u8 lockdown = cache->configLockdown;
    // The words are cut down and never added to, so an operation that was already unavailable
    // stays so. A manual patrol read that is running offers only its stop, which is lost here, so
    // no patrol read operation remains.
    if (lockdown) {
        read.operations &= kLockdownOperations;
        read.operations1 &= kLockdownOperations1;
    }
    PutU32(read.set, SSPROP_CONFIG_LOCKDOWN_U32, lockdown);
    PutMask32(read.set, SSPROP_CURRENT_METHOD_MASK_U32, read.operations);
    PutMask32(read.set, SSPROP_CURRENT_METHOD_MASK1_U32, read.operations1);
}

}  // namespace sasmok

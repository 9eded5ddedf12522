// Requests about the controller itself: identity, settings, clock, patrol read and key.
#include "standin/controllers/firmware/requests.h"
#include "standin/controllers/model/text.h"
#include "standin/host/clock.h"

namespace standin {
namespace {

using Passphrase = char[MR_CTRL_LOCK_KEY_PASSPHRASE_SIZE];
using KeyId = char[MR_CTRL_LOCK_KEY_ID_SIZE];

// The Field type fixes how many bytes go back, whatever the length of the text. Passphrase and
// KeyId are array types for this reason, and the same two types give the EXACTLY sizes in kRows,
// so the two places must change together.
template <typename Field>
u32 AnswerText(std::span<u8> data, const std::string& text) {
    Field field;
    SetText(field, text);
    return Answer(data, field);
}

// An empty optional is answered like a command that the controller does not have, so a controller
// without personality data refuses the request instead of sending zeros. SetPersonality in
// controller_operations.cpp answers the same way.
template <typename Record>
u32 AnswerIfKnown(std::span<u8> data, const std::optional<Record>& record) {
    return record ? Answer(data, *record) : MFI_STAT_INVALID_DCMD;
}

u32 GetInfo(Exchange& x) {
    // The count of logical drives is filled in on a copy. The stored info keeps whatever count it
    // holds, so the live number has to be taken from the configuration for each request.
    MR_CTRL_INFO info = x.controller.info;
    info.ldPresentCount = x.controller.configuration.logicalDrives.size();
    return Answer(x.data, info);
}

u32 GetProperties(Exchange& x) { return Answer(x.data, x.controller.info.properties); }

u32 GetDriverVersion(Exchange& x) {
    MR_DRV_DRIVER_VERSION version{};
    SetText(version.osName, "Linux");
    SetText(version.driverVersion, x.controller.driverVersion);
    return Answer(x.data, version);
}

u32 GetPciInfo(Exchange& x) {
    const PciLocation& pci = x.controller.pci;
    return Answer(x.data, MR_DRV_PCI_INFORMATION{pci.bus, pci.device, pci.function});
}

// A controller without an alarm is refused before the enabled flag is looked at, since the flag
// means nothing there. Otherwise the answer is one byte, 1 for enabled and 0 for disabled.
u32 GetAlarm(Exchange& x) {
    if (!x.controller.info.hwPresent.alarm) return MFI_STAT_NO_HW_PRESENT;
    return Answer(x.data, u8{x.controller.alarmEnabled});
}

u32 GetDefaults(Exchange& x) { return Answer(x.data, x.controller.defaults); }
u32 GetBiosData(Exchange& x) { return Answer(x.data, x.controller.bios); }
u32 GetPersonality(Exchange& x) { return AnswerIfKnown(x.data, x.controller.personality); }
// The value counts seconds from the start of 2000, not from 1970: GetTime in diagnostics.cpp adds
// kStartOf2000 to the same ControllerTime result before it breaks it down into a date.
u32 GetTime(Exchange& x) { return Answer(x.data, ControllerTime(x.controller, WallTime())); }

u32 GetPatrolReadStatus(Exchange& x) { return Answer(x.data, x.controller.patrolRead.status); }

template <typename Record>
u32 AnswerPatrolReadProperties(Exchange& x) {
    // The row for this request admits any size, because the table cannot know which form the
    // controller uses. The exact check therefore has to be made here, once Record is chosen.
    if (x.data.size() != sizeof(Record)) return SL_ERR_INVALID_DATA_SIZE;
    return Answer(x.data, Record{.opMode = x.controller.patrolRead.mode});
}

u32 GetPatrolReadProperties(Exchange& x) {
    return x.controller.info.adapterOperations2.supportMaxExtLDs
               ? AnswerPatrolReadProperties<MR_PR_PROPERTIES_EXT>(x)
               : AnswerPatrolReadProperties<MR_PR_PROPERTIES>(x);
}

u32 SuggestPassphrase(Exchange& x) {
    if (!x.controller.info.adapterOperations2.supportSecurity) return MFI_STAT_INVALID_DCMD;
    return AnswerText<Passphrase>(x.data, x.controller.lockKey.suggestedPassphrase);
}

// The first mailbox halfword names whose key is wanted. The value reserved for the controller is
// tested before the drive lookup, so it is never taken for a device id.
u32 GetKeyId(Exchange& x) {
    const u16 deviceId = x.mailbox.halves[0];
    if (deviceId == MR_CTRL_LOCK_KEY_OF_CONTROLLER) {
        if (!x.controller.info.adapterStatus.lockKeyAssigned) return MFI_STAT_WRONG_STATE;
        return AnswerText<KeyId>(x.data, x.controller.lockKey.keyId);
    }
    const Drive* drive = FindDrive(x.controller, deviceId);
    if (!drive) return MFI_STAT_DEVICE_NOT_FOUND;
    // Either mark is enough for a drive to have a key id to report. Only a drive that is neither
    // secured nor locked is in the wrong state.
    if (!drive->security.secured && !drive->security.locked) return MFI_STAT_WRONG_STATE;
    return AnswerText<KeyId>(x.data, drive->keyId);
}

// Each row ties a command to the data size it accepts and to its handler. Handlers behind an
// EXACTLY row do not check the size themselves, so loosening a row means adding a check to its
// handler.
constexpr RequestRow kRows[] = {
    {SL_GET_CTRL_INFO, EXACTLY<MR_CTRL_INFO>, GetInfo},
    {SL_GET_CTRL_PROPERTIES, EXACTLY<MR_CTRL_PROP>, GetProperties},
    {SL_GET_DRIVER_VER, EXACTLY<MR_DRV_DRIVER_VERSION>, GetDriverVersion},
    {SL_GET_PCI_INFO, EXACTLY<MR_DRV_PCI_INFORMATION>, GetPciInfo},
    {SL_GET_ALARM, EXACTLY<u8>, GetAlarm},
    {MR_DCMD_CTRL_MFC_DEFAULTS_GET, EXACTLY<MR_MFC_DEFAULTS>, GetDefaults},
    {MR_DCMD_CTRL_BIOS_DATA_GET, EXACTLY<MR_BIOS_DATA>, GetBiosData},
    {MR_DCMD_CTRL_PERSONALITY_GET, EXACTLY<MR_CTRL_PERSONALITY_INFO>, GetPersonality},
    {MR_DCMD_CTRL_TIME_SECS_GET, EXACTLY<u32>, GetTime},
    {SL_GET_PATROL_READ_STATUS_INFO, EXACTLY<MR_PR_STATUS>, GetPatrolReadStatus},
    {SL_GET_PATROL_READ_PROPERTIES, ANY_SIZE, GetPatrolReadProperties},
    {MR_DCMD_CTRL_LOCK_KEY_SUGGEST_PASSPHRASE, EXACTLY<Passphrase>, SuggestPassphrase},
    {MR_DCMD_CTRL_LOCK_KEY_KEYID_GET, EXACTLY<KeyId>, GetKeyId},
};

}  // namespace

RequestRows ControllerRequests() { return kRows; }

}  // namespace standin

// The working record of GetControllerProps and its steps, for the reader's own files only. The
// order of the steps is in controller.cpp.
#pragma once

#include <optional>
#include <span>

#include "platform/host/controller_masks.h"
#include "platform/storelib/controller.h"
#include "platform/storelib/library.h"
#include "sasmok/core/bits.h"
#include "sasmok/core/property_sets.h"
#include "sasmok/models/properties.h"
#include "sasmok/properties/walk_reading.h"

namespace sasmok {

struct ControllerRead {
    // The one size of SSD cache that the host can manage.
    static constexpr u16 kSsdCacheGigabytes = 512;

    SDOConfig* set;
    u32 cid;
    WalkReading* walk;  // of this controller, never NULL

    // What the firmware and the host have told so far.
    MR_CTRL_INFO info{};
    u32 model = 0;
    u8 personality = 0;  // MR_CTRL_PERSONALITY, or 0 when it is not known
    u32 slot = PCI_SLOT_UNKNOWN;
    std::optional<MR_MFC_DEFAULTS> defaults;
    bool alarmOn = false;

    // Masks that several steps add to. The two operation words are first published as what the
    // controller supports, and then narrowed to what it allows now.
    u32 attributes = 0;
    u32 operations = 0;
    u32 operations1 = 0;
    u32 family = 0;
    u32 nonRaidCache = 0;

    // Set by a step that ends the read early.
    std::optional<u32> result;

    bool Is(const ModelSet& models) const { return models.Contains(model); }
    bool InHbaMode() const { return personality == MR_CTRL_PERSONALITY_HBA; }
    bool HasSsdCache() const { return info.maxConfigurableSSCSize == kSsdCacheGigabytes; }
    bool CopiesBackOnPrediction() const {
        return info.properties.SMARTerEnabled && info.properties.SSDSMARTerEnabled;
    }
};

// A row of a table by model.
struct ModelValue {
    const ModelSet& models;
    u32 value;
};

// The bits of all rows that hold the model.
constexpr u32 BitsFor(u32 model, std::span<const ModelValue> table) {
    u32 bits = 0;
    for (const ModelValue& row : table) bits |= BitsIf(row.models.Contains(model), row.value);
    return bits;
}

// controller.cpp. Both end the read when `status` is a failure, and return whether it is; the
// second also takes back the masks and the state published so far.
bool EndsRead(ControllerRead& read, u32 status);
bool EndsReadAsUnknown(ControllerRead& read, u32 status);

// controller_identity.cpp
void ReadDriverVersion(ControllerRead& read);
void ReadControllerInfo(ControllerRead& read);
void PublishPciId(ControllerRead& read);
void FindSlot(ControllerRead& read);
void PublishName(ControllerRead& read);
void PublishFirmwareVersion(ControllerRead& read);

// controller_model.cpp
void IdentifyModel(ControllerRead& read);
void PublishConnectorCount(ControllerRead& read);
void ChooseDefaultSizes(ControllerRead& read);
void PublishFamilyMask(ControllerRead& read);
void PublishFamilyLevel(ControllerRead& read);

// controller_personality.cpp
void ReadPersonality(ControllerRead& read);

// controller_capabilities.cpp
void PublishRaidLevels(ControllerRead& read);
void PublishLimits(ControllerRead& read);
void PublishDiskMixing(ControllerRead& read);
void PublishDiskCounts(ControllerRead& read);

// controller_policies.cpp
void PublishStripeSizes(ControllerRead& read);
void PublishCachePolicies(ControllerRead& read);

// controller_settings.cpp
void ReadFactoryDefaults(ControllerRead& read);
void PublishRates(ControllerRead& read);
void PublishErrorHandling(ControllerRead& read);
void PublishMultipath(ControllerRead& read);
void PublishChangeableProperties(ControllerRead& read);
void ReadBiosSettings(ControllerRead& read);

// controller_power_saving.cpp
void PublishPowerSaving(ControllerRead& read);

// controller_security.cpp
void ReadSecurity(ControllerRead& read);
void PublishCryptoErase(ControllerRead& read);

// controller_status.cpp
void PublishPinnedCache(ControllerRead& read);
void PublishAttributes(ControllerRead& read);
void ReadAlarm(ControllerRead& read);
void PublishState(ControllerRead& read);

// controller_operations.cpp
void PublishSupportedOperations(ControllerRead& read);
void ScanForForeignConfigurations(ControllerRead& read);
void DropUnavailableOperations(ControllerRead& read);
void CheckRoomForVirtualDisk(ControllerRead& read);
void PublishAllowedOperations(ControllerRead& read);

// controller_patrol_read.cpp
void ReadPatrolRead(ControllerRead& read);

}  // namespace sasmok

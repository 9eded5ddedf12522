// What one walk of a controller reads once for all the readers that it calls: the controller's
// reconstructions, its configuration, its information record and its properties, its connectors and
// cabling, and its enclosures' descriptions. Without it, each disk of a large
// controller asks every virtual disk again whether it is being reconstructed.
//
// The walk that makes a reading owns it and hands it down to the readers, on its own thread; it
// ends with the walk. Each part is read when a reader first asks for it, and a failed read stays
// failed for the rest of the walk. A walk takes what it reads as one moment's view: a change that
// comes during the walk brings a walk of its own, which reads afresh.
#pragma once

#include <map>
#include <optional>
#include <span>
#include <vector>

#include "platform/storelib/configuration.h"
#include "platform/storelib/controller.h"
#include "platform/storelib/enclosure.h"
#include "platform/storelib/logical_drive.h"
#include "sasmok/core/requests.h"

namespace sasmok {

class WalkReading {
  public:
    explicit WalkReading(u32 cid) : cid_(cid) {}
    WalkReading(const WalkReading&) = delete;
    WalkReading& operator=(const WalkReading&) = delete;

    u32 cid() const { return cid_; }

    // The status of the drive list, which is read on the first call.
    u32 ReadDriveList();
    // Empty until the list has been read, and after a failure.
    const Reply<MR_LD_LIST>& DriveList() const { return list_; }
    std::span<const MR_LD_LIST_ENTRY> Drives() const;

    // For the drive at `index` of the list: its reconstruction, which the firmware describes only
    // while one runs, and whether `deviceId` is one of its members. Each is read once.
    const std::optional<MR_RECON>& ReconstructionOf(size_t index);
    bool HasMember(size_t index, u32 deviceId);

    // The status of the configuration, which is read on the first call; the configuration itself
    // is empty after a failure.
    u32 ReadConfiguration();
    const Reply<MR_CONFIG_DATA>& Configuration() const { return config_.reply; }

    // The same for the controller's information record, which is zeroed after a failure.
    u32 ReadControllerInfo();
    const MR_CTRL_INFO& ControllerInfo() const { return info_.record; }

    // The same for the controller's properties.
    u32 ReadControllerProperties();
    const MR_CTRL_PROP& ControllerProperties() const { return properties_.record; }

    // The same for the connector list, which is zeroed after a failure.
    u32 ReadConnectors();
    const MR_SAS_CONNECTORS& Connectors() const { return connectors_.record; }

    // Whether a phy of the controller reaches an expander, as IsExpanderAttachedBP answers.
    u32 ExpanderAttached();

    // The same for the controller's extended enclosure list, which is empty after a failure.
    u32 ReadEnclosureList();
    const Reply<MR_ENCL_LIST_EXT>& EnclosureList() const { return enclosureList_.reply; }

    // The same for the configuration page of the enclosure with `deviceId`.
    u32 ReadEnclosureConfig(u16 deviceId);
    const SL_ENCL_CONFIG_T& EnclosureConfig(u16 deviceId) const;

  private:
    struct Drive {
        std::optional<std::optional<MR_RECON>> reconstruction;
        std::optional<std::optional<SL_PD_IN_LD_T>> members;
    };

    u32 cid_;
    std::optional<u32> listStatus_;
    Reply<MR_LD_LIST> list_;
    std::vector<Drive> drives_;  // one for each entry of the list
    struct {
        std::optional<u32> status;
        Reply<MR_CONFIG_DATA> reply;
    } config_;
    struct {
        std::optional<u32> status;
        MR_CTRL_INFO record{};
    } info_;
    struct {
        std::optional<u32> status;
        MR_CTRL_PROP record{};
    } properties_;
    struct {
        std::optional<u32> status;
        MR_SAS_CONNECTORS record{};
    } connectors_;
    std::optional<bool> reachesExpander_;
    struct {
        std::optional<u32> status;
        Reply<MR_ENCL_LIST_EXT> reply;
    } enclosureList_;
    struct EnclosureConfigRead {
        u32 status = 0;
        SL_ENCL_CONFIG_T record{};
    };
    std::map<u16, EnclosureConfigRead> enclosureConfigs_;  // by device id
};

}  // namespace sasmok

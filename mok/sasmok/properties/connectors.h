// A controller's connectors, the connector that each device hangs off, and multipath cabling.
// The queries keep no state and never change a device's record; any thread may call them.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "platform/host/property_set.h"
#include "platform/storelib/enclosure.h"
#include "platform/storelib/physical_disk.h"

namespace sasmok {

class WalkReading;

// Devices are published only on connectors below this number.
inline constexpr u32 MAX_CONNECTORS = 4;

// A connector, or an enclosure's id on its connector, that is not known.
inline constexpr u32 NO_PORT = 0xFFFFFFFF;
inline constexpr u32 NO_ENCLOSURE_ID = 0xFFFFFFFF;

// The halves of a port bitmap.
inline constexpr u8 PHYS_OF_PORT_0 = 0x0F;
inline constexpr u8 PHYS_OF_PORT_1 = 0xF0;

// ---- The connector list

// The library's status. After a failure the list is all zeros.
u32 GetSASConnectorDetails(u32 cid, MR_SAS_CONNECTORS* list);

// The same within a walk of the controller, which reads the list once for all its questions.
u32 GetSASConnectorDetails(u32 cid, MR_SAS_CONNECTORS* list, WalkReading& walk);

// The library's status; `count` is written only on success.
u32 getPortCount(u32 cid, u32* count);

// The number of the connector at `index`, from one digit of its name: "1" and "C1" give 1, "CX"
// gives 0. None for an index outside the list.
std::optional<u32> GetDigitFromConnectorName(const MR_SAS_CONNECTORS& list, u8 index);

// The same from the whole name read as a number, so that "C1" gives 0.
std::optional<u32> GetNumberFromConnectorName(const MR_SAS_CONNECTORS& list, u8 index);

// Reads the list for that one number; none also when it cannot be read.
std::optional<u32> ReadConnectorNumber(u32 cid, u8 index);
std::optional<u32> ReadConnectorNumber(u32 cid, u8 index, WalkReading& walk);

// 0 for yes: a phy of the controller reaches an expander. SS_STATUS_FAILED for no or unknown.
u32 IsExpanderAttachedBP(u32 cid);

// The two halves of it: whether the topology read now shows an expander (false when it cannot be
// read), and the answer to each who asks, which says so in the log.
bool ReachesExpander(u32 cid);
u32 ExpanderAnswer(bool reaches);

// ---- The connector of a device

// The connector and the id of the stored enclosure with that index; where enclosures are indexed by
// device id, a `deviceId` other than MR_PD_INVALID is looked for instead. SS_STATUS_NOT_FOUND
// leaves 0 and NO_ENCLOSURE_ID. `position` may be NULL.
u32 GetConnectedPortForEnclosure(u32 cid, u16 index, u32* port, u32* position,
                                 u16 deviceId = MR_PD_INVALID);

// The index under which the stored enclosure with that device id is filed, as
// GetConnectedPortForEnclosure compares it. A controller's events name an enclosure by its device
// id, which not every model files it under. None when no such enclosure is stored.
std::optional<u16> StoredEnclosureIndex(u32 cid, u16 deviceId);

// The connector of any device, and 1 or 0 for whether it serves a virtual disk; either output may
// be NULL. Check both the status and the port: with a record the status is 0 but the port can be
// NO_PORT; without one the stored disk is asked, and SS_STATUS_NOT_FOUND leaves port 0.
u32 GetConnectedPortForAdisk(u32 cid, u32 deviceId, const MR_PD_INFO* pd, u32* port, u32* inVD);

// The same within a walk of the controller, which reads its connectors, its cabling and each
// enclosure's description once for all the devices that it places.
u32 GetConnectedPortForAdisk(u32 cid, u32 deviceId, const MR_PD_INFO* pd, u32* port, u32* inVD,
                             WalkReading& walk);

// The device's port bitmap, put in the form in which each half stands for one connector.
u8 PortBitmapOf(u32 cid, const MR_PD_INFO& pd);
u8 PortBitmapOf(u32 cid, const MR_PD_INFO& pd, WalkReading& walk);

// ---- Multipath

inline bool HasTwoPaths(const MR_PD_INFO& pd) {
    return pd.pathInfo.sasAddr[0] != 0 && pd.pathInfo.sasAddr[1] != 0;
}

// Of the first path that has one, else MR_CONNECTOR_NONE.
inline u8 FirstConnectorIndex(const MR_PD_INFO& pd) {
    const auto [first, second] = pd.pathInfo.connectorIndex;
    return first != MR_CONNECTOR_NONE ? first : second;
}

struct CONNECTOR_INFO {
    u32 enclCount = 0;
    bool isInMultipath = false;
    u32 multipathWithChannel = 0;  // not necessarily below MAX_CONNECTORS
};
using ConnectorStates = std::array<CONNECTOR_INFO, MAX_CONNECTORS>;

// Adds the controller's enclosures to `info`, and raises `removeMultipath` when two of them claim
// to be the first. The status of the device list, else of the last enclosure read.
u32 GetSasConnectorMultipathState(u32 cid, u32 model, bool bIsEnclosureEnumSupp,
                                  ConnectorStates* info, bool* removeMultipath);

// The settings remember each controller's view under its SAS address.
inline constexpr char SETTINGS_MULTIPATH[] = "Multipath";
std::optional<std::string> MultipathSettingKey(u64 sasAddress);

// Decides whether a multipath pair is shown as one logical connector, remembers that in the
// settings and puts it on `controller`, which the caller stores. Without `enable` the view is
// switched off. `viewOn` may be NULL. The status is not 0 for a new controller without multipath.
u32 setSasMultipathLogicalConnectorView(SDOConfig* controller, bool inMultipath, bool* viewOn,
                                        bool enable);

}  // namespace sasmok

// The connector list, and what hangs off each connector.

#include "sasmok/properties/connectors.h"

#include "sasmok/core/common_requests.h"
#include "sasmok/core/log.h"
#include "sasmok/core/replies.h"
#include "sasmok/core/text.h"
#include "sasmok/models/families.h"
#include "sasmok/models/properties.h"
#include "sasmok/properties/walk_reading.h"

namespace sasmok {
namespace {

// The partner of a connector whose second path names no connector.
constexpr u32 kUnreadableConnector = 999;

// The bound is the array's size, not list.count, so an index past the count still yields whatever
// its slot holds. An index past the array gives no name, and both number readers below pass that
// on as no number.
std::optional<std::string_view> ConnectorName(const MR_SAS_CONNECTORS& list, u8 index) {
    if (index >= MR_MAX_SAS_CONNECTORS) return std::nullopt;
    return FixedText(list.connector[index].name);
}

// An enclosure or backplane names itself as its own enclosure, while a disk inside one carries
// another device's id there.
bool IsEnclosureOrBackplane(const MR_PD_ADDRESS& device) {
    return device.deviceId == device.enclDeviceId &&
           (device.scsiDevType == SCSI_DEVICE_ENCLOSURE || device.scsiDevType == SCSI_DEVICE_NONE);
}

// On an external HBA one phy in the upper half of the bitmap is enough for port 1: 0x30 & 0xF0 is
// not 0. With 0x03, or on another model, the connector's name decides. An index outside the list
// becomes NO_PORT, which fails the bound, so that enclosure is counted nowhere.
void CountSinglePath(u32 model, const MR_SAS_CONNECTORS& list, const MR_PD_INFO& enclosure,
                     ConnectorStates& states) {
    const bool onUpperPhys =
        model == MODEL_EXTERNAL_HBA && (enclosure.connectedPortBitmap & PHYS_OF_PORT_1) != 0;
    const u8 index = FirstConnectorIndex(enclosure);
    const u32 port = onUpperPhys ? 1 : GetDigitFromConnectorName(list, index).value_or(NO_PORT);
    if (port < MAX_CONNECTORS) ++states[port].enclCount;
}

// The count adds up over enclosures, but the partner is that of the last one counted.
void CountPath(CONNECTOR_INFO& connector, u32 partner) {
    ++connector.enclCount;
    connector.isInMultipath = true;
    connector.multipathWithChannel = partner;
}

// Each side is checked on its own, so one unusable connector does not lose the other: ports 0 and
// 999 mark only connector 0, with partner 999. Equal ports, such as 2 and 2, are counted once,
// with the connector as its own partner.
void CountPair(u32 port, u32 partner, ConnectorStates& states) {
    if (port < MAX_CONNECTORS) CountPath(states[port], partner);
    if (partner < MAX_CONNECTORS && partner != port) CountPath(states[partner], port);
}

void CountTwoPaths(u32 model, const MR_SAS_CONNECTORS& list, const MR_PD_INFO& enclosure,
                   ConnectorStates& states) {
    const auto [first, second] = enclosure.pathInfo.connectorIndex;
    const bool bothNamed = first != MR_CONNECTOR_NONE && second != MR_CONNECTOR_NONE;
    // An external HBA is taken to use connectors 0 and 1 whatever its paths say. The pair models
    // fall back to that only when a path lacks a connector or both name the same one. On other
    // models an enclosure with an unnamed path is not counted.
    if (model == MODEL_EXTERNAL_HBA ||
        (MP_PAIR_MODELS.Contains(model) && (!bothNamed || first == second))) {
        CountPair(0, 1, states);
    } else if (bothNamed) {
        CountPair(GetDigitFromConnectorName(list, first).value_or(kUnreadableConnector),
                  GetDigitFromConnectorName(list, second).value_or(kUnreadableConnector), states);
    }
}

}  // namespace

u32 GetSASConnectorDetails(u32 cid, MR_SAS_CONNECTORS* list) {
    const u32 status = ReadDcmd(cid, MR_DCMD_SAS_CONFIG_GET_CONNECTORS, list);
    // GetSasConnectorMultipathState goes on without looking at the status, so the list must hold
    // defined values even after a failed read.
    if (status != 0) *list = {};
    return LogExit("GetSASConnectorDetails", status);
}

u32 GetSASConnectorDetails(u32 cid, MR_SAS_CONNECTORS* list, WalkReading& walk) {
    // A walk answers for its own controller only; for another one the list is read directly.
    if (cid != walk.cid()) return GetSASConnectorDetails(cid, list);
    const u32 status = walk.ReadConnectors();
    *list = walk.Connectors();
    return status;
}

u32 getPortCount(u32 cid, u32* count) {
    MR_SAS_CONNECTORS list;
    const u32 status = GetSASConnectorDetails(cid, &list);
    // The count is capped at the array's size, so that it can bound an index into the list.
    if (status == 0) *count = std::min(list.count, MR_MAX_SAS_CONNECTORS);
    return status;
}

std::optional<u32> GetDigitFromConnectorName(const MR_SAS_CONNECTORS& list, u8 index) {
    const std::optional<std::string_view> name = ConnectorName(list, index);
    if (!name) return std::nullopt;
    // Only one character is parsed, so "C12" gives 1. For a bare "C" the start equals the length,
    // which substr accepts and answers with an empty view.
    return static_cast<u32>(ParseDecimal(name->substr(name->starts_with('C') ? 1 : 0, 1)));
}

std::optional<u32> GetNumberFromConnectorName(const MR_SAS_CONNECTORS& list, u8 index) {
    const std::optional<std::string_view> name = ConnectorName(list, index);
    if (!name) return std::nullopt;
    // With no prefix skipped and no limit of one digit, "12" gives 12 here and 1 in
    // GetDigitFromConnectorName.
    return static_cast<u32>(ParseDecimal(*name));
}

std::optional<u32> ReadConnectorNumber(u32 cid, u8 index) {
    WalkReading walk(cid);
    return ReadConnectorNumber(cid, index, walk);
}

std::optional<u32> ReadConnectorNumber(u32 cid, u8 index, WalkReading& walk) {
    MR_SAS_CONNECTORS list;
    // Stopping here keeps the zeroed list of a failed read from being parsed into a connector
    // number.
    if (GetSASConnectorDetails(cid, &list, walk) != 0) return std::nullopt;
    return GetNumberFromConnectorName(list, index);
}

// Counts are added to what `info` already holds, and `removeMultipath` is set to true but never to
// false, so the caller must initialise both.
u32 GetSasConnectorMultipathState(u32 cid, u32 model, bool bIsEnclosureEnumSupp,
                                  ConnectorStates* info, bool* removeMultipath) {
    MR_SAS_CONNECTORS connectors;
    GetSASConnectorDetails(cid, &connectors);
    Reply<MR_PD_LIST> list;
    u32 status = GetPDList(cid, &list);

    const bool watchesFirstEnclosure = bIsEnclosureEnumSupp && MP_PAIR_MODELS.Contains(model);
    std::optional<u16> firstEnclosure;
    for (const MR_PD_ADDRESS& device : Devices(list)) {
        if (!IsEnclosureOrBackplane(device)) continue;
        MR_PD_INFO enclosure;
        status = GetPDInfo(device.deviceId, cid, &enclosure);
        // An unreadable enclosure is skipped, and its status is returned only if no later
        // enclosure is read successfully.
        if (status != 0) continue;

        // Two chains that each have a first enclosure are not two paths to one chain.
        if (watchesFirstEnclosure && device.enclIndex == 0) {
            // The first enclosure with index 0 is remembered and later ones are compared with it:
            // ids 20 and 36 raise the flag, 20 seen twice does not.
            if (!firstEnclosure) firstEnclosure = device.deviceId;
            if (firstEnclosure != device.deviceId) *removeMultipath = true;
        }
        if (HasTwoPaths(enclosure)) {
            CountTwoPaths(model, connectors, enclosure, *info);
        } else {
            CountSinglePath(model, connectors, enclosure, *info);
        }
    }
    return LogExit("GetSasConnectorMultipathState", status);
}

}  // namespace sasmok

// Which slots of a shared backplane belong to a controller. The platform tells only how the
// backplane is divided; the controller's part is the one in which it sees a disk.

#include <algorithm>

#include "platform/storelib/enclosure.h"
#include "sasmok/core/common_requests.h"
#include "sasmok/core/log.h"
#include "sasmok/core/replies.h"
#include "sasmok/core/sasutil.h"
#include "sasmok/models/properties.h"
#include "sasmok/properties/platform_queries.h"
#include "sasmok/sasmok.h"

namespace sasmok {
namespace {

// Stands for a slot that could not be found, and is the default of both ends of a Zone. As the
// largest u8 it is also the neutral start for the minimum in ReadLowestSlot.
constexpr u8 kNoSlot = 0xFF;
constexpr u8 kStandardSlotCount = 24;  // also the slot in which such a backplane lists itself
constexpr u32 kQuarters = 4;

struct Zone {
    u32 first = kNoSlot;
    u32 last = kNoSlot;
};

struct Halves {
    Zone left;
    Zone right;
};

struct Division {
    u8 capability;
    u8 mode;
    Halves halves;
};

constexpr u8 kFourZoneMode = 3;  // of a zone-capable backplane

// Capability and mode form the key together, since a mode number means different things: 3 splits
// a split-capable backplane into 0 to 3 and 4 to 23, but gives a zone-capable one four zones. That
// last mode has no row, and PublishZone works out its quarter instead.
constexpr Division kDivisions[] = {
    {IPMI_BACKPLANE_SPLIT_CAPABLE, 2, {{0, 11}, {12, 23}}},
    {IPMI_BACKPLANE_SPLIT_CAPABLE, 3, {{0, 3}, {4, 23}}},
    {IPMI_BACKPLANE_SPLIT_CAPABLE, 4, {{0, 7}, {8, 23}}},
    {IPMI_BACKPLANE_SPLIT_CAPABLE, 5, {{0, 15}, {16, 23}}},
    {IPMI_BACKPLANE_SPLIT_CAPABLE, 6, {{0, 19}, {20, 23}}},
    {IPMI_BACKPLANE_ZONE_CAPABLE, 2, {{0, 11}, {12, 23}}},
};

bool CanBeDivided(const IPMI_SPLIT_MODE_REPLY& split) {
    return split.capability == IPMI_BACKPLANE_SPLIT_CAPABLE ||
           split.capability == IPMI_BACKPLANE_ZONE_CAPABLE;
}

bool HasFourZones(const IPMI_SPLIT_MODE_REPLY& split) {
    return split.capability == IPMI_BACKPLANE_ZONE_CAPABLE && split.mode == kFourZoneMode;
}

// In a mode without halves, each is the whole backplane.
Halves HalvesOf(const IPMI_SPLIT_MODE_REPLY& split, u32 slotCount) {
    for (const Division& row : kDivisions) {
        if (row.capability == split.capability && row.mode == split.mode) return row.halves;
    }
    return {{0, slotCount}, {0, slotCount}};
}

// `slotCount` is at least kQuarters.
Zone QuarterWith(u32 slot, u32 slotCount) {
    // Fewer than four slots would make this 0 and the next line a division by zero. With 24 slots
    // the size is 6, so slot 8 falls in quarter 1, slots 6 to 11.
    const u32 size = slotCount / kQuarters;
    const u32 quarter = slot / size;
    DebugPrint("SASMOK:GetControllerZoningConfigInfo: active zone is %u", quarter);
    // Slot 24 of 24 gives quarter 4, and kNoSlot gives 42. Neither is a quarter, so the zone keeps
    // kNoSlot at both ends.
    if (quarter >= kQuarters) return {};
    const u32 first = quarter * size;
    return {first, quarter == kQuarters - 1 ? slotCount : first + size - 1};
}

std::optional<u32> ReadSlotCount(u32 cid) {
    MR_ENCL_LIST list;
    if (Request(cid, SL_GET_ENCL_LIST).Read(&list) != 0) return std::nullopt;
    const std::span enclosures = Bounded(list.encl, list.count);
    // A controller that lists no enclosure is taken to have the standard 24 slots; with several,
    // the last one listed decides. Only a failed request gives no count.
    return enclosures.empty() ? kStandardSlotCount : enclosures.back().slotCount;
}

u8 ReadLowestSlot(u32 cid, std::span<const MR_PD_ADDRESS> devices) {
    u8 lowest = kNoSlot;
    for (const MR_PD_ADDRESS& device : devices) {
        MR_PD_INFO info;
        // A disk whose information cannot be read is skipped. If none can be read, or there are no
        // disks, the result stays kNoSlot.
        if (GetPDInfo(device.deviceId, cid, &info) == 0) lowest = std::min(lowest, info.slotNumber);
    }
    return lowest;
}

u32 Publish(SDOConfig* controller, const Halves& halves, bool left) {
    const Zone& zone = left ? halves.left : halves.right;
    PutU64(controller, SSPROP_ZONE_SLOT_OFFSET_START_U64, zone.first);
    PutU64(controller, SSPROP_ZONE_SLOT_OFFSET_END_U64, zone.last);
    // Besides recording the choice, this sets the turn for the next controller that sees no disk
    // of its own. The field lives in the shared cache under `discoveryMutex`, so the caller's walk
    // must hold it.
    cache->flexiZoneLeftBackplane = left ? 1 : 0;
    return SS_STATUS_SUCCESS;
}

u32 PublishZone(SDOConfig* controller, u32 cid, const IPMI_SPLIT_MODE_REPLY& split, u32 slotCount) {
    Reply<MR_PD_LIST> list;
    if (const u32 status = GetPDList(cid, &list)) return status;
    const u8 lowest = ReadLowestSlot(cid, Devices(list));
    Halves halves = HalvesOf(split, slotCount);

    // Controllers that see nothing but the backplane get its halves in turn.
    if (Devices(list).size() == 1 && (lowest == kStandardSlotCount || lowest == kNoSlot)) {
        // The flag is read before Publish overwrites it. If it is 0, this controller gets the left
        // half and the flag becomes 1; the next such controller then gets the right half and sets
        // it back to 0.
        return Publish(controller, halves, cache->flexiZoneLeftBackplane == 0);
    }
    if (HasFourZones(split)) {
        if (slotCount < kQuarters) return SS_STATUS_ERROR;
        // Only the left zone is filled; the right keeps kNoSlot. If no quarter was found both are
        // alike, so kNoSlot is published whichever side is picked.
        halves = {.left = QuarterWith(lowest, slotCount)};
    }
    // Both ends of a zone are inclusive. With halves of 0 to 7 and 8 to 23, a lowest slot of 14
    // lies outside the left one, so the right one is published.
    return Publish(controller, halves, halves.left.first <= lowest && lowest <= halves.left.last);
}

}  // namespace

u32 GetControllerZoningConfigInfo(SDOConfig* controller) {
    // The model is tested before any request is sent. Every error return, here and in PublishZone,
    // comes before Publish, so a failure leaves the controller's zone properties and the
    // left/right turn as they were.
    if (!ZONING_MODELS.Contains(ModelOf(controller))) {
        DebugPrint("SASMOK:GetControllerZoningConfigInfo: this model shares no backplane");
        return SS_STATUS_ERROR;
    }
    const u32 cid = U32OrZero(controller, SSPROP_CONTROLLERNUM_U32);
    const std::optional<u32> slotCount = ReadSlotCount(cid);
    if (!slotCount) return SS_STATUS_ERROR;
    // The division belongs to the bay, not to the controller, so controllers in one bay ask the
    // same question and are told apart only by the disks they see.
    const std::optional<IPMI_SPLIT_MODE_REPLY> split = GetSplitMode(GetBayId());
    if (!split) return SS_STATUS_ERROR;
    if (!CanBeDivided(*split)) {
        DebugPrint(
            "SASMOK::UpdateControllerZoningConfigInfo :  split/zone mode capability not detected, "
            "exiting");
        return SS_STATUS_ERROR;
    }
    return PublishZone(controller, cid, *split, *slotCount);
}

}  // namespace sasmok

// The sleds of a modular platform are shared: each slot is zoned to one server's controller.

#include <algorithm>

#include "sasmok/core/byte_order.h"
#include "sasmok/core/event_queue.h"
#include "sasmok/core/log.h"
#include "sasmok/discovery/enclosure_walk.h"
#include "sasmok/properties/passthrough.h"
#include "sasmok/sasmok.h"

namespace sasmok {
namespace {

constexpr size_t kPageBufferSize = 32832;
constexpr size_t kStatusPageLimit = 1024;
constexpr u32 kSlotsInMask = 32;

// SCSI sends multi-byte fields high byte first, hence the swap. The swapped length has 16 bits, so
// `data` must stay below 65536 bytes; the calls here pass a page header or at most
// kStatusPageLimit bytes.
u32 ReceiveDiagnosticResults(DeviceAddress enclosure, u8 pageCode, std::span<u8> data) {
    const SCSI_PAGE_CDB cdb{.opcode = SCSI_RECEIVE_DIAGNOSTIC_RESULTS,
                            .pageCodeValid = 1,
                            .pageCode = pageCode,
                            .allocationLength = swap_uint16(data.size())};
    return SCSIPassThrough(BytesOf(cdb), data, SL_DIR_READ, enclosure.ctrlId, enclosure.deviceId);
}

// Asks for the page's length, and then for as much of the page as `data` holds.
u32 getEnclSrvsPg(DeviceAddress enclosure, u8 pageCode, std::span<u8> data) {
    SCSI_PAGE_HEADER header{};
    if (const u32 status = ReceiveDiagnosticResults(enclosure, pageCode, BytesOf(header))) {
        return status;
    }
    // The length in the header does not count the header itself, so its size is added. A page
    // longer than `data` is cut by the minimum below, because first() must not reach past the end
    // of the span.
    const size_t length = sizeof header + swap_uint16(header.pageLength);
    return ReceiveDiagnosticResults(enclosure, pageCode, data.first(std::min(length, data.size())));
}

// Sets bit n for each slot n whose status is not SES_SLOT_NOT_ZONED. With four slots of which only
// slot 1 is not zoned, bits 0, 2 and 3 give 0xD. Slots from 32 on are ignored: the mask has no bit
// for them, and shifting 1U that far is undefined.
u32 ZonedSlots(std::span<const u8> page, u32 slotCount) {
    u32 slots = 0;
    for (u32 slot = 0; slot < std::min(slotCount, kSlotsInMask); ++slot) {
        const u8 status = page[sizeof(SES_STATUS_PAGE_HEAD) + slot * sizeof(SES_ELEMENT_STATUS)];
        if (status != SES_SLOT_NOT_ZONED) slots |= 1U << slot;
        if (status == SES_SLOT_DRIVE_PRESENT) {
            LOG_DETAIL("SASMOK:getKestrinSlotInfo: drive present in slot %u", slot);
        }
    }
    return slots;
}

// None when memory runs out. A page that cannot be read stays blank, which hides no slot.
std::optional<u32> getKestrinSlotInfo(DeviceAddress sled, u32 slotCount) {
    const HostBuffer page = HostBuffer::Allocate(kPageBufferSize);
    if (!page) return std::nullopt;
    const u32 status = getEnclSrvsPg(sled, SES_STATUS_PAGE, page.bytes().first(kStatusPageLimit));
    if (status != 0) DebugPrint("SASMOK:getKestrinSlotInfo: getEnclSrvsPg returns %u", status);
    return ZonedSlots(page.bytes(), slotCount);
}

// Stores the sled with its slot mask, or takes it out of the store when the mask is 0. A sled
// without a slot count reads as having 0 slots and so takes the second path.
u32 UpdateSled(u32 cid, SDOConfig* sled) {
    const auto deviceId = static_cast<u16>(U32OrZero(sled, SSPROP_DEVICEID_U32));
    const std::optional<u32> slots =
        getKestrinSlotInfo({cid, deviceId}, U32OrZero(sled, SSPROP_SLOT_COUNT_U32));
    if (!slots) return SS_STATUS_NO_MEMORY;

    std::set<u32>& published = cache->mKestrinListOfCntrl[cid];
    const u32 id = U32OrZero(sled, SSPROP_ENCLOSUREID_U32);
    if (*slots == 0) {
        // The erase tells whether the id was still in the set, so the loss is announced once and
        // not again by each later walk that finds no slot. The alert is posted while the sled is
        // still stored.
        if (published.erase(id) != 0) {
            PostAlert("UpdateKestrinSlotInfo", SS_ALERT_ENCLOSURE_COMMUNICATION_LOST, 0, sled);
        }
        return DeleteWithChildren(sled);
    }
    PutMask32(sled, SSPROP_SLED_SLOT_MASK_U32, *slots);
    published.insert(id);
    return RalInsertObject(sled, nullptr);
}

}  // namespace

// Passes over sleds whose connector has no channel in the walk. The mask is written into the
// walk's own set before that set is stored, and a sled that fails is logged without stopping the
// others.
u32 UpdateKestrinSlotInfo(const DeviceWalk& walk) {
    u32 status = SS_STATUS_SUCCESS;
    for (const OwnedSet& enclosure : walk.enclosures) {
        if (!IsSled(enclosure.get()) || !walk.Channel(PortOf(enclosure.get()))) continue;
        status = UpdateSled(walk.cid, enclosure.get());
        if (status != 0) DebugPrint("SASMOK:UpdateKestrinSlotInfo: failed, rc=%u", status);
    }
    return status;
}

}  // namespace sasmok

/*
 * Picks single values out of raw SCSI log pages, SCSI mode pages and ATA SMART data. Log pages are
 * first stripped to their body, then searched by page code or parameter code; the other two are
 * read at set offsets. A record that is absent or does not fit in the bytes gives the unknown or
 * unread value. The functions keep no state and send nothing to a drive.
 */
#include "sasmok/properties/health_pages.h"

#include "platform/drives/ata.h"
#include "platform/drives/scsi.h"
#include "sasmok/core/bounds.h"
#include "sasmok/core/byte_order.h"

namespace sasmok {
namespace {

// Behind the header and pages 1, 2, 3, 4 and 7, which the supported drives all have.
constexpr size_t kCachingPageOffset = 96;

// What follows a log page's header.
std::span<const u8> BodyOf(std::span<const u8> page) {
    const auto header = RecordAt<SCSI_PAGE_HEADER>(page, 0);
    if (!header) return {};
    // SCSI sends its numbers with the high byte first, hence the swap.
    return Slice(page, sizeof *header, swap_uint16(header->pageLength));
}

// With its header; empty when there is none.
std::span<const u8> FindParameter(std::span<const u8> parameters, u16 code) {
    while (const auto header = RecordAt<SCSI_LOG_PARAMETER>(parameters, 0)) {
        // The length byte does not count the header. Adding the header's size also makes each step
        // advance, so the loop ends even when a parameter has length 0.
        const size_t size = sizeof *header + header->length;
        if (swap_uint16(header->code) == code) return Slice(parameters, 0, size);
        parameters = Slice(parameters, size);
    }
    return {};
}

}  // namespace

bool ListsLogPage(std::span<const u8> supportedPages, u8 pageCode) {
    return std::ranges::count(BodyOf(supportedPages), pageCode) > 0;
}

u32 rtraid_GetPercentDriveLifeRemaining(std::span<const u8> page) {
    const auto life =
        RecordAt<SCSI_LIFE_PARAMETER>(FindParameter(BodyOf(page), SCSI_LOG_PARAMETER_LIFE), 0);
    // A parameter that is missing or too short to hold the record ends up here as LIFE_UNKNOWN.
    return life ? swap_uint32(life->percentRemaining) : LIFE_UNKNOWN;
}

u8 raid_getSATASSDDlrValueFromData(std::span<const u8> smartData) {
    if (smartData.size() > ATA_SECTOR_SIZE) return LIFE_UNKNOWN;
    std::span<const u8> table = Slice(smartData, ATA_SMART_ATTRIBUTES_OFFSET);
    while (const auto attribute = RecordAt<ATA_SMART_ATTRIBUTE>(table, 0)) {
        if (attribute->id == ATA_ATTRIBUTE_LIFE_REMAINING) return attribute->current;
        // Cannot run past the end, since a whole attribute was just read from the front.
        table = table.subspan(sizeof *attribute);
    }
    return LIFE_UNKNOWN;
}

WriteCacheBit WriteCacheBitOf(std::span<const u8> modePages) {
    const auto page = RecordAt<SCSI_CACHING_PAGE>(modePages, kCachingPageOffset);
    // The comparison includes the saveable bit. It also catches a drive whose earlier pages have
    // other lengths, where this offset lands on something else.
    if (!page || page->pageCode != (SCSI_MODE_PAGE_SAVEABLE | SCSI_MODE_CACHING_PAGE)) {
        return WriteCacheBit::Unread;
    }
    return page->flags & SCSI_CACHING_WRITE_CACHE_ENABLED ? WriteCacheBit::Enabled
                                                          : WriteCacheBit::Disabled;
}

}  // namespace sasmok

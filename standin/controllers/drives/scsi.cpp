// SAS drives and enclosures.
#include "platform/drives/scsi.h"

#include <endian.h>

#include <algorithm>
#include <functional>

#include "platform/drives/enclosure_module.h"
#include "standin/controllers/drives/devices.h"
#include "standin/controllers/firmware/requests.h"
#include "standin/controllers/model/text.h"

namespace standin {
namespace {

constexpr u8 kVersionSpc4 = 0x06;
constexpr u8 kResponseFormat = 0x02;
constexpr u8 kInquiryBytesBeforeLength = 5;
constexpr u8 kBinaryListParameter = 0x03;
constexpr u8 kFailurePredicted = 0x5D;
constexpr u8 kCelsius = 35;
constexpr u32 kZoneMaskSlots = 32;

struct ModePage {
    u8 code;
    u8 size;
};

// Error recovery, disconnect, format, geometry and verify. They are all zero.
constexpr ModePage kPagesBeforeCaching[] = {{1, 12}, {2, 16}, {3, 24}, {4, 24}, {7, 12}};

Bytes Page(u8 code, const Bytes& body) {
    return Joined(SCSI_PAGE_HEADER{.pageCode = code, .pageLength = htobe16(body.size())}, body);
}

Bytes StandardInquiry(u8 type, const DriveIdentity& identity) {
    SCSI_INQUIRY_DATA data{.header = {type, 0, kVersionSpc4, kResponseFormat,
                                      sizeof data - kInquiryBytesBeforeLength}};
    SetText(data.vendor, identity.vendor, ' ');
    SetText(data.product, identity.model, ' ');
    SetText(data.revision, identity.revision, ' ');
    SetText(data.serial, identity.serial, ' ');
    return AsBytes(data);
}

Bytes MakerPage(u8 type, const DriveIdentity& identity) {
    _ZARN_UVPD_DC page{.device_type = type,
                       .pageCode = SCSI_VPD_MAKER_PAGE,
                       .pageLen = htobe16(sizeof page - sizeof(SCSI_PAGE_HEADER))};
    SetText(page.vendor, identity.vendor, ' ');
    SetText(page.productid, identity.model, ' ');
    SetText(page.FirmwareRev, identity.revision, ' ');
    SetText(page.serialNum, identity.serial, ' ');
    SetText(page.diskMediaVend, identity.mediaVendor, ' ');
    SetText(page.manufYear, identity.manufactureYear, ' ');
    SetText(page.manufWeek, identity.manufactureWeek, ' ');
    SetText(page.manufDay, identity.manufactureDay, ' ');
    SetText(page.trid, identity.partId, ' ');
    return AsBytes(page);
}

std::optional<Bytes> Inquiry(u8 type, const DriveIdentity& identity, const SCSI_PAGE_CDB& cdb) {
    if (!cdb.pageCodeValid && cdb.pageCode == 0) return StandardInquiry(type, identity);
    if (cdb.pageCodeValid && cdb.pageCode == SCSI_VPD_MAKER_PAGE && identity.vendorPage) {
        return MakerPage(type, identity);
    }
    return std::nullopt;
}

SCSI_LOG_PARAMETER ParameterHeader(u16 code, size_t size) {
    return {htobe16(code), kBinaryListParameter,
            static_cast<u8>(size - sizeof(SCSI_LOG_PARAMETER))};
}

Bytes ExceptionsPage(const Drive& drive) {
    const SCSI_EXCEPTIONS_PAGE start{
        .general = ParameterHeader(0, sizeof start - sizeof start.header),
        .additionalSenseCode = drive.health.predictedFailures > 0 ? kFailurePredicted : u8{0},
        .temperature = kCelsius};
    Bytes body = AsBytes(start);
    body.erase(body.begin(), body.begin() + sizeof start.header);
    if (drive.media == MR_PD_MEDIA_SSD && drive.health.lifeRemaining) {
        Append(body, SCSI_LIFE_PARAMETER{.header = ParameterHeader(SCSI_LOG_PARAMETER_LIFE,
                                                                   sizeof(SCSI_LIFE_PARAMETER)),
                                         .percentRemaining = htobe32(*drive.health.lifeRemaining)});
    }
    return Page(SCSI_LOG_INFORMATIONAL_EXCEPTIONS, body);
}

std::optional<Bytes> LogSense(const Drive& drive, const SCSI_SENSE_CDB& cdb) {
    Bytes supported{SCSI_LOG_SUPPORTED_PAGES};
    if (drive.health.lifePage) supported.push_back(SCSI_LOG_INFORMATIONAL_EXCEPTIONS);

    const u8 code = cdb.page & SCSI_PAGE_CODE_MASK;
    if (std::ranges::count(supported, code) == 0) return std::nullopt;
    return code == SCSI_LOG_SUPPORTED_PAGES ? Page(code, supported) : ExceptionsPage(drive);
}

Bytes EmptyModePage(ModePage page) {
    Bytes bytes{static_cast<u8>(SCSI_MODE_PAGE_SAVEABLE | page.code)};
    bytes.push_back(page.size - offsetof(SCSI_CACHING_PAGE, flags));
    bytes.resize(page.size);
    return bytes;
}

std::optional<Bytes> ModeSense(const Drive& drive, const SCSI_SENSE_CDB& cdb) {
    if (cdb.flags != SCSI_MODE_NO_BLOCK_DESCRIPTORS || cdb.page != SCSI_MODE_ALL_PAGES) {
        return std::nullopt;
    }
    Bytes pages;
    for (const ModePage page : kPagesBeforeCaching) {
        std::ranges::copy(EmptyModePage(page), std::back_inserter(pages));
    }
    auto caching = Received<SCSI_CACHING_PAGE>(
        EmptyModePage({SCSI_MODE_CACHING_PAGE, sizeof(SCSI_CACHING_PAGE)}));
    if (drive.health.writeCache) caching.flags = SCSI_CACHING_WRITE_CACHE_ENABLED;
    Append(pages, caching);

    SCSI_MODE_HEADER header{};
    header.dataLength = htobe16(sizeof header.reserved + pages.size());
    return Joined(header, pages);
}

u8 SlotStatus(const Controller& controller, const Enclosure& enclosure, u32 slot) {
    if (slot < kZoneMaskSlots && !(enclosure.zonedSlots >> slot & 1)) return SES_SLOT_NOT_ZONED;
    const bool occupied = std::ranges::any_of(controller.drives, [&](const Drive& drive) {
        return drive.enclosure == enclosure.deviceId && drive.slot == slot;
    });
    return occupied ? SES_SLOT_DRIVE_PRESENT : SES_SLOT_EMPTY;
}

std::optional<Bytes> DiagnosticPage(const Controller& controller, const Enclosure& enclosure,
                                    const SCSI_PAGE_CDB& cdb) {
    if (cdb.pageCodeValid && cdb.pageCode == SES_EMM_LOG_PAGE) return ModuleLogPage(enclosure);
    if (!cdb.pageCodeValid || cdb.pageCode != SES_STATUS_PAGE) return std::nullopt;
    Bytes body(sizeof(SES_STATUS_PAGE_HEAD) - sizeof(SCSI_PAGE_HEADER));
    for (u32 slot = 0; slot < enclosure.slots; ++slot) {
        Append(body, SES_ELEMENT_STATUS{SlotStatus(controller, enclosure, slot)});
    }
    return Page(SES_STATUS_PAGE, body);
}

template <typename Cdb>
std::optional<Bytes> Run(std::span<const u8> bytes, auto command) {
    if (bytes.size() != sizeof(Cdb)) return std::nullopt;
    const auto cdb = Received<Cdb>(bytes);
    std::optional<Bytes> answer = command(cdb);
    if (answer) answer->resize(std::min<size_t>(answer->size(), be16toh(cdb.allocationLength)));
    return answer;
}

}  // namespace

std::optional<Bytes> AnswerScsi(const Drive& drive, std::span<const u8> cdb) {
    switch (cdb.front()) {
        case SCSI_INQUIRY:
            return Run<SCSI_PAGE_CDB>(cdb,
                                      std::bind_front(Inquiry, drive.scsiType, drive.identity));
        case SCSI_LOG_SENSE:
            return Run<SCSI_SENSE_CDB>(cdb, std::bind_front(LogSense, std::cref(drive)));
        case SCSI_MODE_SENSE_10:
            return Run<SCSI_SENSE_CDB>(cdb, std::bind_front(ModeSense, std::cref(drive)));
        default: return std::nullopt;
    }
}

std::optional<Bytes> AnswerScsi(const Controller& controller, const Enclosure& enclosure,
                                std::span<const u8> cdb) {
    const DriveIdentity identity{.vendor = enclosure.vendor,
                                 .model = enclosure.productId,
                                 .serial = "",
                                 .revision = enclosure.revision,
                                 .vendorPage = false};
    switch (cdb.front()) {
        case SCSI_INQUIRY:
            return Run<SCSI_PAGE_CDB>(cdb, std::bind_front(Inquiry, enclosure.scsiType, identity));
        case SCSI_RECEIVE_DIAGNOSTIC_RESULTS:
            return Run<SCSI_PAGE_CDB>(
                cdb, std::bind_front(DiagnosticPage, std::cref(controller), std::cref(enclosure)));
        default: return std::nullopt;
    }
}

}  // namespace standin

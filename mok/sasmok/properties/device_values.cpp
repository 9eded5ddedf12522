/*
 * Translates raw fields of a firmware device record into the bus, media, sector, address, speed
 * and lane values that the host publishes. The functions share no state and can be called in any
 * order. A code they do not know comes back as 0 or an empty optional, except that a block size
 * other than 4096 counts as 512.
 */
#include "sasmok/properties/device_values.h"

#include "platform/host/objects.h"
#include "sasmok/core/bounds.h"
#include "sasmok/core/log.h"
#include "sasmok/core/text.h"

namespace sasmok {

u32 BusProtocolOf(const MR_PD_INFO& info) {
    if (info.satBridgeExists) return SS_BUS_SATA;
    switch (info.state.ddf.pdType.intf) {
        case MR_PD_INTERFACE_SAS: return SS_BUS_SAS;
        case MR_PD_INTERFACE_SATA: return SS_BUS_SATA;
        case MR_PD_INTERFACE_PCIE: return SS_BUS_PCIE;
        default: return 0;
    }
}

u32 MediaTypeOf(const MR_PD_INFO& info) {
    switch (info.mediaType) {
        case MR_PD_MEDIA_HDD: return SS_MEDIA_HDD;
        case MR_PD_MEDIA_SSD: return SS_MEDIA_SSD;
        default: return 0;
    }
}

u32 SectorSizeOf(const MR_PD_INFO& info) {
    return info.userDataBlockSize == LARGE_SECTOR_SIZE ? LARGE_SECTOR_SIZE : SMALL_SECTOR_SIZE;
}

std::string SasAddressOf(const MR_PD_INFO& info) {
    for (const u64 address : Bounded(info.pathInfo.sasAddr, info.pathInfo.count)) {
        if (address != 0) return Format("0x%016llX", Wide(address));
    }
    return {};
}

std::optional<u32> PublishedSpeed(u8 speed) {
    // 1.5 Gbit/s becomes 1.5 * 1024 = 1536, while 2.5 GT/s becomes 2.5 * 10 = 25, so a published
    // speed can be read only together with the bus.
    switch (speed) {
        case MR_PD_SPEED_1_5G: return 1536;
        case MR_PD_SPEED_3G: return 3072;
        case MR_PD_SPEED_6G: return 6144;
        case MR_PD_SPEED_12G: return 12288;
        case MR_PD_SPEED_PCIE_2_5GT: return 25;
        case MR_PD_SPEED_PCIE_5GT: return 50;
        case MR_PD_SPEED_PCIE_8GT: return 80;
        case MR_PD_SPEED_PCIE_16GT: return 160;
        default: return std::nullopt;
    }
}

u32 LaneCount(u8 width) {
    switch (width) {
        case MR_PD_WIDTH_X1: return 1;
        case MR_PD_WIDTH_X2: return 2;
        case MR_PD_WIDTH_X4: return 4;
        case MR_PD_WIDTH_X8: return 8;
        default: return 0;
    }
}

}  // namespace sasmok

#include "standin/hardware/queries.h"

#include <algorithm>

#include "platform/hardware/replies.h"
#include "standin/controllers/drives/devices.h"
#include "standin/controllers/firmware/requests.h"

namespace standin {
namespace {

// Listed before the system board's, so that a reader has to choose.
constexpr IPMI_BACKPLANE_RECORD kRearBackplane{.bay = 9, .attachment = 0x02};

constexpr u8 kFruFormat = 1;
constexpr u8 kFruBoardArea = 1;        // in FRU_AREA_UNIT
constexpr u8 kFruBoardHeaderSize = 6;  // format, length, language and date
constexpr u8 kFruAsciiText = 0xC0;
constexpr u8 kFruEndOfFields = 0xC1;

constexpr u8 kBayOfDirectDrives = 0;

// A bay is known by its enclosure's position.
const Drive* FindPcieDrive(const Machine& machine, u8 bay, u8 slot) {
    for (const Controller& controller : machine.controllers) {
        for (const Drive& drive : controller.drives) {
            const Enclosure* enclosure = FindEnclosure(controller, drive.enclosure);
            const u8 itsBay = enclosure ? enclosure->position : kBayOfDirectDrives;
            if (drive.interface == MR_PD_INTERFACE_PCIE && itsBay == bay && drive.slot == slot) {
                return &drive;
            }
        }
    }
    return nullptr;
}

void AppendFruText(Bytes& data, std::string_view text) {
    text = text.substr(0, FRU_TEXT_LENGTH_MASK);
    data.push_back(kFruAsciiText | text.size());
    std::ranges::copy(text, std::back_inserter(data));
}

Bytes FruData(const DriveFru& fru) {
    Bytes data(kFruBoardArea * FRU_AREA_UNIT + kFruBoardHeaderSize);
    data.front() = data[kFruBoardArea * FRU_AREA_UNIT] = kFruFormat;
    data[FRU_BOARD_AREA_POINTER_OFFSET] = kFruBoardArea;
    AppendFruText(data, "EXA");
    AppendFruText(data, "PCIe SSD");
    AppendFruText(data, fru.serial);
    AppendFruText(data, fru.partNumber);
    data.push_back(kFruEndOfFields);
    return data;
}

}  // namespace

HardwareReply SystemIdQuery(const Machine& machine, const HardwareCall&) {
    if (!machine.platform.systemId) return {.status = HARDWARE_STATUS_NOT_PRESENT};
    return {AsBytes(*machine.platform.systemId)};
}

HardwareReply TopologyQuery(const Machine& machine, const HardwareCall&) {
    std::vector backplanes{kRearBackplane};
    if (machine.platform.bay) backplanes.push_back({.bay = *machine.platform.bay});
    return {Joined(static_cast<u8>(backplanes.size()), backplanes)};
}

HardwareReply SplitModeQuery(const Machine& machine, const HardwareCall& call) {
    const Platform& platform = machine.platform;
    if (platform.bay != call.bay) return {.status = HARDWARE_STATUS_NOT_PRESENT};
    return {AsBytes(IPMI_SPLIT_MODE_REPLY{platform.split.capability, platform.split.mode})};
}

HardwareReply LockdownQuery(const Machine& machine, const HardwareCall& call) {
    if (call.wanted != sizeof(IPMI_LOCKDOWN_REPLY) || call.offset != 0) {
        return MalformedQuery(machine, call);
    }
    return {AsBytes(IPMI_LOCKDOWN_REPLY{.lockdown = machine.platform.lockdown})};
}

HardwareReply DriveFruQuery(const Machine& machine, const HardwareCall& call) {
    const Drive* drive = FindPcieDrive(machine, call.bay, call.slot);
    if (!drive || !drive->identity.fru) return {.status = HARDWARE_STATUS_NOT_PRESENT};
    Bytes data = FruData(*drive->identity.fru);
    data.resize(call.offset + call.wanted);
    Bytes reply(IPMI_FRU_REPLY_DATA_OFFSET + call.wanted);
    std::copy(data.begin() + call.offset, data.end(), reply.begin() + IPMI_FRU_REPLY_DATA_OFFSET);
    return {reply};
}

HardwareReply UnsupportedQuery(const Machine&, const HardwareCall&) {
    return {.status = HARDWARE_STATUS_UNSUPPORTED};
}

HardwareReply MalformedQuery(const Machine&, const HardwareCall&) {
    return {.status = HARDWARE_STATUS_BAD_REQUEST};
}

}  // namespace standin

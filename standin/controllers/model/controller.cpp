/*
 * Looks up a controller's devices, works out the paths that its firmware reports for them, and
 * keeps its event log. Both public PathsOf overloads feed one helper, which takes the cabling from
 * the drive's enclosure if that is found, and lets the device's own wiring override addresses and
 * port bitmap. LogEvent numbers and stamps an event, so one from MakeEvent has neither until it is
 * logged.
 */
#include "standin/controllers/model/controller.h"

#include "platform/storelib/enclosure.h"
#include "standin/controllers/model/find.h"
#include "standin/controllers/model/text.h"
#include "standin/host/clock.h"

namespace standin {
namespace {

constexpr s64 kStartOf2000 = 946'684'800;
constexpr u64 kDeviceAddresses = 0x5000'0000'0000'0000;

// The controller id, the device id and the path can be read off the address.
u64 AddressOf(u32 ctrlId, u16 deviceId, u8 path) {
    // Path index 1 of device 32 on controller 0 gives 0x5000'0000'0000'2002. The three fields do
    // not overlap, and adding 1 tells the first path's address from the bare device prefix.
    return kDeviceAddresses | u64{ctrlId} << 24 | u64{deviceId} << 8 | (path + 1U);
}

u8 PortBitmap(const Controller& controller, u8 connector) {
    const u32 firstPhy = FirstPhyOf(controller, connector);
    // Here the value is the number of the first phy, not a bit: connector 1 in the usual order
    // gives 4, where a controller without this capability gives 1 << 4 = 16.
    if (controller.info.adapterOperations2.supportMoreThan8Phys) return firstPhy;
    return firstPhy < 8 ? 1U << firstPhy : 0;
}

// `cabling` gives the connectors, `own` what the device overrides.
Paths PathsOf(const Controller& controller, u16 deviceId, const Wiring& cabling,
              const Wiring& own) {
    Paths paths;
    paths.connectors[0] = cabling.connector;
    paths.sasAddresses[0] = AddressOf(controller.id, deviceId, 0);
    if (cabling.secondConnector) {
        paths.count = 2;
        paths.connectors[1] = *cabling.secondConnector;
        paths.sasAddresses[1] = AddressOf(controller.id, deviceId, 1);
    }
    if (own.sasAddresses) {
        paths.sasAddresses = *own.sasAddresses;
        // A second address adds a path even if the cabling has one connector; a zero leaves the
        // count that the cabling gave.
        if (paths.sasAddresses[1] != 0) paths.count = 2;
    }
    paths.portBitmap = own.portBitmap.value_or(
        cabling.portBitmap.value_or(PortBitmap(controller, cabling.connector)));
    return paths;
}

}  // namespace

Drive* FindDrive(Controller& controller, u32 deviceId) {
    return FindBy(controller.drives, &Drive::deviceId, deviceId);
}

const Drive* FindDrive(const Controller& controller, u32 deviceId) {
    return FindBy(controller.drives, &Drive::deviceId, deviceId);
}

const Enclosure* FindEnclosure(const Controller& controller, u32 deviceId) {
    return FindBy(controller.enclosures, &Enclosure::deviceId, deviceId);
}

u32 FirstPhyOf(const Controller& controller, u8 connector) {
    // Reversal swaps connectors in pairs: connector 0 then starts at phy 4 and connector 1 at phy
    // 0.
    return PHYS_PER_CONNECTOR * (controller.reversedPorts ? connector ^ 1U : connector);
}

// Controllers are built with 8, 16 or 24 phys, or more.
PhyClaim PhysClaimed(const MR_CTRL_INFO& info) {
    constexpr u32 kSmall = 8;
    constexpr u32 kMiddle = 16;
    constexpr u32 kLarge = 24;
    const auto& bits = info.adapterOperations2;
    if (bits.supportMoreThan16Phys) return {kLarge, MR_MAX_SAS_CONNECTORS * PHYS_PER_CONNECTOR};
    if (bits.supportMoreThan8Phys) return {kMiddle, kMiddle};
    return {0, kSmall};
}

Paths PathsOf(const Controller& controller, const Enclosure& enclosure) {
    return PathsOf(controller, enclosure.deviceId, enclosure.wiring, enclosure.wiring);
}

Paths PathsOf(const Controller& controller, const Drive& drive) {
    const Enclosure* enclosure = FindEnclosure(controller, drive.enclosure);
    return PathsOf(controller, drive.deviceId, enclosure ? enclosure->wiring : drive.wiring,
                   drive.wiring);
}

u32 ControllerTime(const Controller& controller, s64 hostTime) {
    return static_cast<u32>(hostTime - kStartOf2000 + controller.clockOffset);
}

u32 LogEvent(Controller& controller, MR_EVT_DETAIL event) {
    EventLog& log = controller.log;
    event.seqNum = ++log.info.newestSeqNum;
    event.timeStamp = ControllerTime(controller, WallTime());
    log.events.push_back(event);
    if (log.capacity && log.events.size() > *log.capacity) {
        // With a capacity of 3 and 5 events held, the 2 oldest go, so a capacity that was lowered
        // takes effect at the next event.
        log.events.erase(log.events.begin(), log.events.end() - *log.capacity);
    }
    log.info.oldestSeqNum = log.events.front().seqNum;
    return event.seqNum;
}

MR_EVT_DETAIL MakeEvent(u32 code, u16 locale, s8 eventClass, const std::string& description) {
    MR_EVT_DETAIL event{.code = code, .cl = {.locale = locale, .eventClass = eventClass}};
    SetText(event.description, description);
    return event;
}

// An event needs a locale bit in common with the filter, unless that asks for all, and a class no
// lower than the filter's: 1 passes 1 and 2, but not 0.
bool PassesFilter(const MR_EVT_DETAIL& event, MR_EVT_CLASS_LOCALE filter) {
    const bool wanted =
        filter.locale == MR_EVT_LOCALE_ALL || (filter.locale & event.cl.locale) != 0;
    return wanted && event.cl.eventClass >= filter.eventClass;
}

}  // namespace standin

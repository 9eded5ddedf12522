// The hourly rediscovery of the controllers that have a battery, whose state no event reports in
// full.
#include <cstring>
#include <span>
#include <vector>

#include "sasmok/core/log.h"
#include "sasmok/core/store.h"
#include "sasmok/discovery/sasdiscover.h"
#include "sasmok/events/monitors.h"
#include "sasmok/events/sasaen.h"

namespace sasmok {
namespace {

// The item's context: one block, as the scheduler frees it, with the global numbers of the
// controllers behind the head.
struct HeartBeatHead {
    _BTM_IFUNCTION_PKT item;
    // NumbersOf takes the length of the list from here, so this is set before the numbers are
    // copied in.
    u32 count;
};

// Valid only for a head at the start of a block that has room for `count` numbers behind it, as
// Submit allocates it.
std::span<u32> NumbersOf(HeartBeatHead* head) {
    return {reinterpret_cast<u32*>(head + 1), head->count};
}

// Collected once, when the monitor starts. A controller that gets its first battery later is not
// among the numbers of an item that is already running.
std::vector<u32> ControllersWithBatteries() {
    std::vector<u32> numbers;
    for (const SDOConfig* controller : StoreList(nullptr, SS_OBJ_CONTROLLER)) {
        const std::optional<u32> number = FindU32(controller, SSPROP_GLOBAL_CONTROLLERNUM_U32);
        if (!IsOurs(controller) || !number) continue;
        if (!StoreList(controller, SS_OBJ_BATTERY).empty()) numbers.push_back(*number);
    }
    return numbers;
}

// The block is sized for the list: three controllers take the head and 12 bytes more.
bool Submit(const std::vector<u32>& numbers) {
    // The numbers start right behind the head, so its size has to keep them aligned.
    static_assert(sizeof(HeartBeatHead) % alignof(u32) == 0);
    HostBuffer context = HostBuffer::Allocate(sizeof(HeartBeatHead) + numbers.size() * sizeof(u32));
    if (!context) return false;
    auto* head = reinterpret_cast<HeartBeatHead*>(context.bytes().data());
    *head = {.item = {.fStarted = 0, .timeSetting = HEARTBEAT_INTERVAL},
             .count = static_cast<u32>(numbers.size())};
    std::ranges::copy(numbers, NumbersOf(head).begin());
    // When the scheduler refuses the item, the block is still owned by `context`. It is given up
    // only after a successful submit, since from then on the scheduler frees it.
    if (BtmWorkItemSubmit(HEARTBEAT_INTERVAL, HeartBeat, head, nullptr) != 0) return false;
    HandedOver(context);
    return true;
}

}  // namespace

// A controller that cannot be rediscovered is logged and the loop goes on, so one failure does not
// keep the others from their walk. The item stays scheduled in every case.
int HeartBeat(void* context, s32* nextInterval) {
    if (!context) return WORK_ITEM_KEEP;
    auto* head = static_cast<HeartBeatHead*>(context);
    head->item.fStarted = 1;
    if (nextInterval) *nextInterval = head->item.timeSetting;
    for (const u32 number : NumbersOf(head)) {
        if (const u32 status = sasDiscover(number)) {
            DebugPrint("SASMOK:HeartBeat: controller %u not rediscovered (%u)", number, status);
        }
    }
    return WORK_ITEM_KEEP;
}

u32 StartBatteryMonitor() {
    const std::vector<u32> numbers = ControllersWithBatteries();
    // Having nothing to watch is a success, and no item is submitted.
    if (numbers.empty()) return SS_STATUS_SUCCESS;
    return Submit(numbers) ? SS_STATUS_SUCCESS : SS_STATUS_FAILED;
}

}  // namespace sasmok

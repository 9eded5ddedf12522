// What the store's library offers besides objects: notifications, the mode and the PCI slots.
#include <atomic>
#include <mutex>
#include <utility>

#include "standin/host/recorded.h"
#include "standin/host/store/objects.h"
#include "standin/host/store_control.h"
#include "standin/host/support/sets.h"

using namespace standin;

namespace {

Recorded<PostedNotification> notifications;
std::mutex mutex;  // of the slots
std::vector<PciSlot> slots;
std::atomic<u32> tebMode;

std::optional<PciSlot> SlotOf(const SDOConfig& controller) {
    const std::lock_guard lock(mutex);
    for (const PciSlot& slot : slots) {
        if (controller.FindU32(SSPROP_PCI_BUS_U32) == slot.bus &&
            controller.FindU32(SSPROP_PCI_DEVICE_U32) == slot.device &&
            controller.FindU32(SSPROP_PCI_FUNCTION_U32) == slot.function) {
            return slot;
        }
    }
    return std::nullopt;
}

}  // namespace

namespace standin {

void ResetStore() {
    ClearObjects();
    SetTebMode(0);
    notifications.Clear();
    const std::lock_guard lock(mutex);
    slots.clear();
}

std::vector<PostedNotification> TakeNotifications() { return notifications.Take(); }

void SetTebMode(u32 mode) { tebMode = mode; }

void AddPciSlot(const PciSlot& slot) {
    const std::lock_guard lock(mutex);
    slots.push_back(slot);
}

}  // namespace standin

u32 RalSendNotification(SDOConfig* notification) {
    if (!notification) return HOST_STATUS_BAD_ARGUMENT;
    notification->CheckOwnedByCaller();
    SetPtr owned(notification);
    if (Fails(HostCall::SendNotification)) return HOST_STATUS_FAILED;
    notifications.Add({std::move(owned)},
                      [](PostedNotification& posted) { posted.stamp = NextCallStamp(); });
    return SS_STATUS_SUCCESS;
}

u32 RalGetTEBMode() { return tebMode; }

u32 RalGetSlotNum(const SDOConfig* controller, u32* slot) {
    if (!controller || !slot) return HOST_STATUS_BAD_ARGUMENT;
    const std::optional<PciSlot> found = SlotOf(*controller);
    if (!found) return SS_STATUS_NOT_FOUND;
    *slot = found->number;
    return SS_STATUS_SUCCESS;
}

u32 RalGetSlotExtName(const SDOConfig* controller, char* name) {
    if (!controller) return HOST_STATUS_BAD_ARGUMENT;
    const std::optional<PciSlot> found = SlotOf(*controller);
    if (!found || found->name.empty()) return SS_STATUS_NOT_FOUND;
    u32 size = RAL_SLOT_NAME_SIZE;
    return CopyOut(found->name.substr(0, size - 1), name, &size);
}

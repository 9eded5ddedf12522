// The rig's side of the object store. Other providers' objects are planted with RalInsertObject.
#pragma once

#include <string>
#include <vector>

#include "platform/host/store.h"
#include "standin/host/calls.h"
#include "standin/host/set_inspection.h"

namespace standin {

// No objects, notifications or PCI slots, and not in TEB mode.
void ResetStore();

struct StoredObject {
    SetPtr object;  // a copy
    u32 depth;      // 0 for an object without a parent
};

// Every object, each followed by its children in order of first insertion.
std::vector<StoredObject> WalkStore();

struct PostedNotification {
    SetPtr notification;
    CallStamp stamp;  // when it was sent
};

// What RalSendNotification has delivered and nobody has taken yet, oldest first.
std::vector<PostedNotification> TakeNotifications();

void SetTebMode(u32 mode);

struct PciSlot {
    u32 bus;
    u32 device;
    u32 function;
    u32 number;        // 0 for a controller on the main board
    std::string name;  // RalGetSlotExtName fails when this is empty
};

// Both slot functions fail for an address that was not added.
void AddPciSlot(const PciSlot& slot);

}  // namespace standin

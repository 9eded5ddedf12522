// What is associated with an object: its descendants, and the links that nobody inserts.
#include <algorithm>

#include "standin/host/store/tree.h"

namespace standin {
namespace {

bool IsVirtualDisk(u32 type) { return type == SS_OBJ_VIRTUAL_DISK || type == SS_OBJ_EPD_DISK; }

void Collect(const Node& node, u32 type, Nodes& found) {
    for (const Node& child : node.children) {
        if (child.identity.type == type) found.push_back(&child);
        Collect(child, type, found);
    }
}

Nodes Below(const Node& node, u32 type) {
    Nodes found;
    Collect(node, type, found);
    std::sort(found.begin(), found.end(),
              [](const Node* a, const Node* b) { return a->serial < b->serial; });
    return found;
}

const Node* ControllerOf(const Node* node) {
    while (node && node->identity.type != SS_OBJ_CONTROLLER) node = node->parent;
    return node;
}

// Whether the given property of one of the disk's used partitions holds the drive's number.
bool Names(const Node& disk, PropertyId numberId, const Node& drive) {
    const std::optional<Property> list = disk.object.Find(SSPROP_PARTITION_LIST_SDO);
    const std::optional<u32> number = drive.object.FindU32(SSPROP_LOGICAL_DRIVE_NUMBER_U32);
    if (!list || !number) return false;
    const std::span partitions = list->Members();
    return std::any_of(partitions.begin(), partitions.end(), [&](const SDOConfig* partition) {
        return partition->FindU32(numberId) == number &&
               partition->FindU32(SSPROP_OBJECT_TYPE_U32) == SS_OBJ_PARTITION;
    });
}

Nodes DisksOf(const Node& drive, const Node& controller) {
    Nodes disks = Below(controller, SS_OBJ_ARRAY_DISK);
    std::erase_if(disks, [&](const Node* disk) {
        return !Names(*disk, SSPROP_LOGICAL_DRIVE_NUMBER_U32, drive) &&
               !Names(*disk, SSPROP_PARENT_LOGICAL_DRIVE_NUMBER_U32, drive);
    });
    return disks;
}

Nodes DrivesOf(const Node& disk, const Node& controller, u32 type) {
    Nodes drives = Below(controller, type);
    std::erase_if(drives, [&](const Node* drive) {
        return !Names(disk, SSPROP_LOGICAL_DRIVE_NUMBER_U32, *drive);
    });
    return drives;
}

}  // namespace

Nodes Associated(const Node& node, u32 type) {
    const u32 ownType = node.identity.type;
    if (const Node* controller = ControllerOf(&node)) {
        if (IsVirtualDisk(ownType) && type == SS_OBJ_CONTROLLER) return {controller};
        if (IsVirtualDisk(ownType) && type == SS_OBJ_ARRAY_DISK) return DisksOf(node, *controller);
        if (ownType == SS_OBJ_ARRAY_DISK && IsVirtualDisk(type)) {
            return DrivesOf(node, *controller, type);
        }
    }
    return Below(node, type);
}

}  // namespace standin

// Which of the offered disks a new virtual disk may use.
#pragma once

#include "sasmok/capabilities/disk_groups.h"

namespace sasmok {

// What the request wants of its disks.
struct DiskFilter {
    u32 secureflag = 0;
    u32 vdPiEnable = 0;
    u32 protocol = 0;  // for these three, 0 admits any
    u32 media = 0;
    u32 sector = 0;
};

// The disks that pass, in groups. Groups and members keep the order in which they were offered.
DiskGroups SortGroups(SetList disks, const DiskFilter& filter);

}  // namespace sasmok

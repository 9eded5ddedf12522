// The simulated servers that the figures are measured on, as machine descriptions.
#pragma once

#include "standin/controllers/machine.h"

namespace standin {

// scenarios/machines/large.json: 240 disks and 64 virtual disks on one controller.
Machine LargeServer();

// scenarios/machines/server.json, the tour's.
Machine TourServer();

// One RAID controller with `shelves` enclosures of 24 disks, split over its two connectors, and
// `virtualDisks` RAID5s of four disks each.
Machine ShelvesMachine(int shelves, int virtualDisks);

// `controllers` RAID controllers, each with one enclosure of 24 disks and six RAID5s.
Machine ControllersMachine(int controllers);

}  // namespace standin

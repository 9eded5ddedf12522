// The records of the events that the firmware logs about its disks and logical drives.
#pragma once

#include <optional>
#include <string>

#include "standin/controllers/model/controller.h"

namespace standin {

// A disk as an event names it, taken while it is still there.
struct DiskView {
    u16 deviceId = 0;
    u16 state = 0;
    u8 scsiType = SCSI_DEVICE_DISK;
    MR_EVT_ARG_PD pd{};
    Paths paths;
    bool rebuilding = false;
    bool clearing = false;
    u16 copybackPartner = MR_PD_INVALID;
    std::optional<Spare> spare;
};

// A logical drive as an event names it.
struct DriveView {
    MR_EVT_ARG_LD ld{};
    u8 state = 0;
    u8 initState = 0;
    MR_LD_PROGRESS progress{};
    MR_LD_PROPERTIES properties{};
};

DiskView ViewOf(const Controller& controller, const Drive& drive);
DriveView ViewOf(const Controller& controller, const LogicalDrive& drive);
DriveView ViewOf(const LogicalDrive& drive, std::size_t index);  // its place in the list

// Each logs one event and returns its sequence number.

// With argument MR_EVT_ARGS_PD, the disk's address following it as firmware leaves it there.
u32 LogDiskEvent(Controller& controller, MR_EVT code, s8 eventClass, const DiskView& disk,
                 const std::string& what, u16 locale = MR_EVT_LOCALE_PD);
u32 LogDiskState(Controller& controller, const DiskView& disk, u16 previous);
u32 LogSpare(Controller& controller, MR_EVT code, const DiskView& disk, const Spare& spare);
u32 LogDiskProgress(Controller& controller, MR_EVT code, const DiskView& disk, u16 progress,
                    u16 elapsedSeconds);
// A copyback names its destination first.
u32 LogDiskPair(Controller& controller, MR_EVT code, const DiskView& destination,
                const DiskView& source, const std::string& what);

// With argument MR_EVT_ARGS_LD.
u32 LogDriveEvent(Controller& controller, MR_EVT code, s8 eventClass, const DriveView& drive,
                  const std::string& what, u16 locale = MR_EVT_LOCALE_LD);
// The state change, then the event of the new state itself.
void LogDriveState(Controller& controller, const DriveView& drive, u8 previous);
u32 LogDriveProgress(Controller& controller, MR_EVT code, const DriveView& drive, u16 progress,
                     u16 elapsedSeconds);
u32 LogDriveProperties(Controller& controller, const DriveView& drive,
                       const MR_LD_PROPERTIES& previous);

// "drive 5 (enclosure 32, slot 4)", "virtual drive 2"
std::string NameOf(const DiskView& disk);
std::string NameOf(const DriveView& drive);

}  // namespace standin

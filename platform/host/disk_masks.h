// The bits and values published on physical and virtual disks. Where a bit means something only to
// the host, it is named for its use.
#pragma once

#include "platform/types.h"

// Physical disk: SSPROP_ATTRIBUTES_MASK_U32
inline constexpr u32 ATTRIB_DISK_MEMBER = 0x10;  // of a virtual disk
inline constexpr u32 ATTRIB_DISK_GLOBAL_SPARE = 0x80;
inline constexpr u32 ATTRIB_DISK_DEDICATED_SPARE = 0x100;
inline constexpr u32 ATTRIB_DISK_NON_RAID = 0x200;
inline constexpr u32 ATTRIB_DISK_IN_ENCLOSURE = 0x400;
inline constexpr u32 ATTRIB_DISK_PREDICTIVE_FAILURE = 0x800;
inline constexpr u32 ATTRIB_DISK_NOT_CERTIFIED = 0x1000;
inline constexpr u32 ATTRIB_DISK_CERTIFICATION_KNOWN = 0x2000;
inline constexpr u32 ATTRIB_DISK_SELF_ENCRYPTING = 0x4000;
inline constexpr u32 ATTRIB_DISK_SECURED = 0x8000;
inline constexpr u32 ATTRIB_DISK_LOCKED_FOREIGN = 0x20000;
inline constexpr u32 ATTRIB_DISK_PROTECTION_INFORMATION = 0x100000;
inline constexpr u32 ATTRIB_DISK_IN_SLED = 0x400000;
inline constexpr u32 ATTRIB_DISK_PASS_THROUGH = 0x800000;
inline constexpr u32 ATTRIB_DISK_PREDICTED_AT_START = 0x1000000;
inline constexpr u32 ATTRIB_DISK_ANY_SPARE = ATTRIB_DISK_GLOBAL_SPARE | ATTRIB_DISK_DEDICATED_SPARE;

// Physical disk: SSPROP_METHOD_MASK_U32 (supported) and SSPROP_CURRENT_METHOD_MASK_U32 (allowed
// now)
inline constexpr u32 DISK_BLINK = 0x1;
inline constexpr u32 DISK_UNBLINK = 0x2;
inline constexpr u32 DISK_ASSIGN_GLOBAL_SPARE = 0x10;
inline constexpr u32 DISK_UNASSIGN_GLOBAL_SPARE = 0x20;
inline constexpr u32 DISK_REBUILD = 0x40;
inline constexpr u32 DISK_MAKE_OFFLINE = 0x80;
inline constexpr u32 DISK_MAKE_ONLINE = 0x400;
inline constexpr u32 DISK_CANCEL_REBUILD = 0x800;
inline constexpr u32 DISK_CLEAR = 0x10000;
inline constexpr u32 DISK_CANCEL_CLEAR = 0x20000;
inline constexpr u32 DISK_CANCEL_COPYBACK = 0x80000;
inline constexpr u32 DISK_START_COPYBACK = 0x100000;
inline constexpr u32 DISK_SECURE_ERASE = 0x200000;
inline constexpr u32 DISK_CONVERT_TO_NON_RAID = 0x400000;
inline constexpr u32 DISK_CONVERT_TO_RAID = 0x800000;
inline constexpr u32 DISK_EXPORT_RELIABILITY_LOG = 0x4000000;
inline constexpr u32 DISK_LOCATE = DISK_BLINK | DISK_UNBLINK;

// Physical disk: SSPROP_DISK_WRITE_CACHE_U32
inline constexpr u32 WRITE_CACHE_UNKNOWN = 0;
inline constexpr u32 WRITE_CACHE_ENABLED = 1;
inline constexpr u32 WRITE_CACHE_DISABLED = 2;
inline constexpr u32 WRITE_CACHE_NOT_APPLICABLE = 0xFFFFFFFF;

// Physical disk: SSPROP_ARRAY_REF_U32 of a disk that is in no array.
inline constexpr u32 NO_ARRAY = 0xFFFFFFFF;

// Virtual disk: SSPROP_LOGICAL_DRIVE_NUMBER_U32. The numbers from here up are span children.
inline constexpr u32 FIRST_SPAN_CHILD_NUMBER = 240;

// Virtual disk: SSPROP_ATTRIBUTES_MASK_U32
inline constexpr u32 ATTRIB_VDISK_SECURED = 0x1;
inline constexpr u32 ATTRIB_VDISK_SECURITY_KNOWN = 0x2;

// Virtual disk: SSPROP_METHOD_MASK_U32 and SSPROP_CURRENT_METHOD_MASK_U32
inline constexpr u32 VDISK_RECONFIGURE = 0x1;
inline constexpr u32 VDISK_DELETE = 0x10;
inline constexpr u32 VDISK_CHECK_CONSISTENCY = 0x20;
inline constexpr u32 VDISK_DEDICATED_SPARES = 0x80;
inline constexpr u32 VDISK_BLINK = 0x100;
inline constexpr u32 VDISK_UNBLINK = 0x200;
inline constexpr u32 VDISK_RENAME = 0x400;
inline constexpr u32 VDISK_CANCEL_CHECK_CONSISTENCY = 0x800;
inline constexpr u32 VDISK_CANCEL_INITIALIZE = 0x1000;
inline constexpr u32 VDISK_CHANGE_POLICY = 0x80000;
inline constexpr u32 VDISK_CANCEL_BACKGROUND_INIT = 0x100000;
inline constexpr u32 VDISK_FAST_INITIALIZE = 0x400000;
inline constexpr u32 VDISK_FULL_INITIALIZE = 0x800000;
inline constexpr u32 VDISK_REPLACE_MEMBER = 0x1000000;
inline constexpr u32 VDISK_CLEAR_BAD_BLOCKS = 0x4000000;
inline constexpr u32 VDISK_SECURE = 0x8000000;
inline constexpr u32 VDISK_RESIZE_SSD_CACHE = 0x10000000;
inline constexpr u32 VDISK_LOCATE = VDISK_BLINK | VDISK_UNBLINK;

// Virtual disk: SSPROP_PROTECTION_POLICY_STATE_U32
inline constexpr u32 PROTECTION_SATISFIED = 0;
inline constexpr u32 PROTECTION_VIOLATED = 1;
inline constexpr u32 PROTECTION_NO_POLICY = 2;
inline constexpr u32 PROTECTION_NOT_REDUNDANT = 3;

// Cache policies, as a virtual disk has them and as a controller offers them.
inline constexpr u32 READ_POLICY_READ_AHEAD = 0x4;
inline constexpr u32 READ_POLICY_ADAPTIVE = 0x8;
inline constexpr u32 READ_POLICY_NO_READ_AHEAD = 0x10;
inline constexpr u32 WRITE_POLICY_WRITE_BACK = 0x4;
inline constexpr u32 WRITE_POLICY_WRITE_THROUGH = 0x8;
inline constexpr u32 WRITE_POLICY_FORCED_WRITE_BACK = 0x20;  // even without a battery
inline constexpr u32 DISK_CACHE_UNCHANGED = 0x1;
inline constexpr u32 DISK_CACHE_ENABLED = 0x2;
inline constexpr u32 DISK_CACHE_DISABLED = 0x4;

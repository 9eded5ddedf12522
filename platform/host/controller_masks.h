// The bits and values published on controllers, connectors, enclosures and batteries. Where a bit
// means something only to the host, it is named for its use.
#pragma once

#include "platform/types.h"

// Controller: SSPROP_ATTRIBUTES_MASK_U32
inline constexpr u32 ATTRIB_CTRL_BATTERY = 0x2;
inline constexpr u32 ATTRIB_CTRL_SINGLE_CONNECTOR = 0x8;
inline constexpr u32 ATTRIB_CTRL_HBA = 0x200;
inline constexpr u32 ATTRIB_CTRL_INTERNAL_HBA = 0x400;
inline constexpr u32 ATTRIB_CTRL_INTEGRATED = 0x2000;
inline constexpr u32 ATTRIB_CTRL_MODULAR = 0x8000;  // serves the sleds of a modular platform
inline constexpr u32 ATTRIB_CTRL_EXPAND_IN_PLACE = 0x10000;
inline constexpr u32 ATTRIB_CTRL_ENCLOSURE_ENUMERATION = 0x20000;
inline constexpr u32 ATTRIB_CTRL_FOREIGN_CONFIG = 0x40000;
inline constexpr u32 ATTRIB_CTRL_IR_CREATE_VD = 0x80000;
inline constexpr u32 ATTRIB_CTRL_MORE_THAN_8_PHYS = 0x100000;
inline constexpr u32 ATTRIB_CTRL_ENHANCED_DHS = 0x400000;
inline constexpr u32 ATTRIB_CTRL_SECURITY_CAPABLE = 0x800000;
inline constexpr u32 ATTRIB_CTRL_LOCK_KEY_PRESENT = 0x1000000;
inline constexpr u32 ATTRIB_CTRL_LOCK_KEY_UNUSED = 0x2000000;  // no virtual disk is secured
inline constexpr u32 ATTRIB_CTRL_PINNED_CACHE = 0x4000000;
inline constexpr u32 ATTRIB_CTRL_LOCKED_FOREIGN_DRIVE = 0x8000000;
inline constexpr u32 ATTRIB_CTRL_MULTIPATH = 0x10000000;
inline constexpr u32 ATTRIB_CTRL_KEY_SERVER_CAPABLE = 0x20000000;  // given by the host
inline constexpr u32 ATTRIB_CTRL_SSD_CACHE = 0x40000000;
inline constexpr u32 ATTRIB_CTRL_PROTECTION_INFORMATION = 0x80000000;

// Controller: SSPROP_METHOD_MASK_U32 (supported) and SSPROP_CURRENT_METHOD_MASK_U32 (allowed now)
inline constexpr u32 CONTROLLER_ENABLE_ALARM = 0x4;
inline constexpr u32 CONTROLLER_ALARM_CONTROLS = 0x818;  // disable, silence and test
inline constexpr u32 CONTROLLER_SET_REBUILD_RATE = 0x20;
inline constexpr u32 CONTROLLER_CREATE_VD = 0x40;
inline constexpr u32 CONTROLLER_RESET_CONFIG = 0x80;
inline constexpr u32 CONTROLLER_EXPORT_LOG = 0x100;
inline constexpr u32 CONTROLLER_SET_BGI_RATE = 0x2000;
inline constexpr u32 CONTROLLER_SET_CC_RATE = 0x4000;
inline constexpr u32 CONTROLLER_SET_RECONSTRUCTION_RATE = 0x10000;
inline constexpr u32 CONTROLLER_ENCL_EMPTY_SLOT_REPORT = 0x20000;
inline constexpr u32 CONTROLLER_SET_PATROL_READ = 0x100000;
inline constexpr u32 CONTROLLER_START_PATROL_READ = 0x200000;
inline constexpr u32 CONTROLLER_STOP_PATROL_READ = 0x400000;
inline constexpr u32 CONTROLLER_CLEAR_FOREIGN = 0x800000;
inline constexpr u32 CONTROLLER_IMPORT_FOREIGN = 0x1000000;
inline constexpr u32 CONTROLLER_RECOVER_FOREIGN = 0x2000000;
inline constexpr u32 CONTROLLER_CHANGE_PROPERTIES = 0x4000000;
inline constexpr u32 CONTROLLER_MANAGE_PINNED_CACHE = 0x10000000;
inline constexpr u32 CONTROLLER_PREVIEW_FOREIGN = 0x20000000;
inline constexpr u32 CONTROLLER_MANAGE_LOCK_KEY = 0x40000000;
inline constexpr u32 CONTROLLER_MANAGE_POWER_SAVING = 0x80000000;
inline constexpr u32 CONTROLLER_FOREIGN_OPERATIONS =
    CONTROLLER_CLEAR_FOREIGN | CONTROLLER_IMPORT_FOREIGN | CONTROLLER_RECOVER_FOREIGN |
    CONTROLLER_PREVIEW_FOREIGN;

// Controller: SSPROP_METHOD_MASK1_U32 and SSPROP_CURRENT_METHOD_MASK1_U32
inline constexpr u32 CONTROLLER1_MANAGE_SSD_CACHE = 0x1;
inline constexpr u32 CONTROLLER1_CONVERT_DISKS = 0x6;  // to RAID and to non-RAID
inline constexpr u32 CONTROLLER1_CHANGE_PERSONALITY = 0x8;
inline constexpr u32 CONTROLLER1_AUTO_CONFIGURE_RAID0 = 0x10;
inline constexpr u32 CONTROLLER1_PATROL_READ_REPORT = 0x20;
inline constexpr u32 CONTROLLER1_CONSISTENCY_REPORT = 0x40;
inline constexpr u32 CONTROLLER1_FAMILY_OPERATION_A = 0x80;  // these two go by model alone
inline constexpr u32 CONTROLLER1_FAMILY_OPERATION_B = 0x100;
inline constexpr u32 CONTROLLER1_ENHANCED_HBA_PERSONALITY = 0x200;
inline constexpr u32 CONTROLLER1_HBA_PERSONALITY = 0x400;
inline constexpr u32 CONTROLLER1_SET_AUTO_CONFIG_BEHAVIOR = 0x800;

// Controller: SSPROP_CTRL_METHOD_MASK_U32. One bit of each pair shows how the property stands.
inline constexpr u32 CTRL_CHANGE_MULTIPATH_VIEW_ON = 0x1;
inline constexpr u32 CTRL_CHANGE_MULTIPATH_VIEW_OFF = 0x2;
inline constexpr u32 CTRL_CHANGE_SMART_COPYBACK_ON = 0x4;
inline constexpr u32 CTRL_CHANGE_SMART_COPYBACK_OFF = 0x8;
inline constexpr u32 CTRL_CHANGE_ABORT_CC_ON = 0x1000;
inline constexpr u32 CTRL_CHANGE_ABORT_CC_OFF = 0x100000;
inline constexpr u32 CTRL_CHANGE_COPYBACK_ON = 0x8000;
inline constexpr u32 CTRL_CHANGE_COPYBACK_OFF = 0x20000;
inline constexpr u32 CTRL_CHANGE_LOAD_BALANCE_ON = 0x40000;
inline constexpr u32 CTRL_CHANGE_LOAD_BALANCE_OFF = 0x80000;
inline constexpr u32 CTRL_CHANGE_PERSISTENT_SPARE_ON = 0x40000000;
inline constexpr u32 CTRL_CHANGE_PERSISTENT_SPARE_OFF = 0x20000000;
inline constexpr u32 CTRL_CHANGE_PERSISTENT_SPARE_SETTABLE = 0x80000000;

// Controller: SSPROP_CTRL_FAMILY_MASK_U32
inline constexpr u32 FAMILY_CACHELESS = 0x1;
inline constexpr u32 FAMILY_NO_VIRTUAL_DISKS = 0x2;
inline constexpr u32 FAMILY_FRONT_CHASSIS = 0x4;
inline constexpr u32 FAMILY_SECOND_GENERATION = 0x8;
inline constexpr u32 FAMILY_AUTO_CONFIG_OFF = 0x10;
inline constexpr u32 FAMILY_SLEDS = 0x20;
inline constexpr u32 FAMILY_PASS_THROUGH_DISK_SEEN = 0x40;
inline constexpr u32 FAMILY_MAX_EXT_LDS = 0x80;
inline constexpr u32 FAMILY_ENHANCED_RAID10 = 0x100;
inline constexpr u32 FAMILY_EXT_LD_ALLOWED_OPS = 0x200;
inline constexpr u32 FAMILY_EXT_ENCLOSURE_LIST = 0x400;
inline constexpr u32 FAMILY_THIRD_GENERATION = 0x800;
inline constexpr u32 FAMILY_HAS_PERSONALITY = 0x1000;
inline constexpr u32 FAMILY_CONFIG_ALLOWED_OPS = 0x2000;
inline constexpr u32 FAMILY_AUTO_CONFIG_RAID0 = 0x4000;
inline constexpr u32 FAMILY_AUTO_CONFIG_NON_RAID = 0x8000;
inline constexpr u32 FAMILY_MORE_THAN_16_PHYS = 0x10000;

// Controller: SSPROP_PDMIX_MASK_U32, what may share a virtual disk.
inline constexpr u32 PDMIX_HDD_WITH_SSD = 0x1;
inline constexpr u32 PDMIX_SAS_SSD_WITH_SATA_SSD = 0x2;

// Controller: SSPROP_CONTROLLER_SECURITY_MODE_U32
inline constexpr u32 SECURITY_MODE_NONE = 0;
inline constexpr u32 SECURITY_MODE_LOCAL_KEY = 1;
inline constexpr u32 SECURITY_MODE_KEY_SERVER = 2;

// Controller: SSPROP_MULTIPATH_U32
inline constexpr u32 MULTIPATH_VIEW_ON = 0;
inline constexpr u32 MULTIPATH_VIEW_OFF = 1;

// Controller: SSPROP_PCI_SLOT_U32. Read as a signed number, it is negative.
inline constexpr u32 PCI_SLOT_UNKNOWN = 0x80000001;

// Controller: SSPROP_AUTOCONFIG_PROGRESS_STATE_U32
inline constexpr u32 AUTOCONFIG_IDLE = 0;
inline constexpr u32 AUTOCONFIG_IN_PROGRESS = 1;

// Controller request: SSPROP_DISCARD_CACHE_FORCE_U32. Any other value discards in any case.
inline constexpr u32 DISCARD_CACHE_UNLESS_FOREIGN = 2;

// Controller: SSPROP_ALARM_MASK_U32
inline constexpr u32 ALARM_ON = 0x1;
inline constexpr u32 ALARM_PRESENT = 0x2;

// Controller: SSPROP_NONRAID_DISK_CACHE_MASK_U32
inline constexpr u32 NONRAID_CACHE_SETTABLE = 0x1;
inline constexpr u32 NONRAID_CACHE_UNCHANGED = 0x2;
inline constexpr u32 NONRAID_CACHE_ENABLED = 0x4;
inline constexpr u32 NONRAID_CACHE_DISABLED = 0x8;

// Controller: SSPROP_DIMMER_PROP_MASK_U32. One bit of each pair shows how the setting stands.
inline constexpr u32 DIMMER_SPIN_DOWN_UNCONFIGURED_OFF = 0x10;
inline constexpr u32 DIMMER_SPIN_DOWN_UNCONFIGURED_ON = 0x20;
inline constexpr u32 DIMMER_SPIN_DOWN_SPARES_OFF = 0x40;
inline constexpr u32 DIMMER_SPIN_DOWN_SPARES_ON = 0x80;
inline constexpr u32 DIMMER_MAX_POLICY_OFF = 0x100;
inline constexpr u32 DIMMER_MAX_POLICY_ON = 0x200;
inline constexpr u32 DIMMER_T10_POLICY_OFF = 0x400;
inline constexpr u32 DIMMER_T10_POLICY_ON = 0x800;
inline constexpr u32 DIMMER_SUPPORTED = 0x80000000;

// Controller: SSPROP_POWER_SAVING_MODE_U32
inline constexpr u32 POWER_SAVING_NONE = 1;
inline constexpr u32 POWER_SAVING_BALANCED = 2;
inline constexpr u32 POWER_SAVING_MAXIMUM = 3;
inline constexpr u32 POWER_SAVING_CUSTOM = 4;

// Controller: SSPROP_PATROL_READ_MODE_U32
inline constexpr u32 PATROL_READ_DISABLED = 0;
inline constexpr u32 PATROL_READ_MANUAL = 1;
inline constexpr u32 PATROL_READ_AUTO = 3;

// Controller: SSPROP_PATROL_READ_MODES_MASK_U32, the modes that can be switched to.
inline constexpr u32 PATROL_READ_TO_AUTO = 0x1;
inline constexpr u32 PATROL_READ_TO_MANUAL = 0x2;
inline constexpr u32 PATROL_READ_TO_DISABLED = 0x4;

// Controller: SSPROP_PATROL_READ_STATE_U32
inline constexpr u32 PATROL_READ_STOPPED = 1;
inline constexpr u32 PATROL_READ_ACTIVE = 2;
inline constexpr u32 PATROL_READ_PAUSED = 4;

// Connector: SSPROP_ATTRIBUTES_MASK_U32
inline constexpr u32 ATTRIB_CHANNEL_SINGLE_CONNECTOR = 0x8;
inline constexpr u32 ATTRIB_CHANNEL_FIRST_PATH_LOST = 0x10;
inline constexpr u32 ATTRIB_CHANNEL_SECOND_PATH_LOST = 0x20;
inline constexpr u32 ATTRIB_CHANNEL_MULTIPATH = 0x40;
inline constexpr u32 ATTRIB_CHANNEL_PRIMARY_PATH_SHORT = 0x80;  // it reaches fewer enclosures
inline constexpr u32 ATTRIB_CHANNEL_SECONDARY_PATH_SHORT = 0x100;
inline constexpr u32 ATTRIB_CHANNEL_HBA = 0x200;
inline constexpr u32 ATTRIB_CHANNEL_INTERNAL_HBA = 0x400;
inline constexpr u32 ATTRIB_CHANNEL_MODULAR = 0x8000;

// Enclosure: SSPROP_ATTRIBUTES_MASK_U32
inline constexpr u32 ATTRIB_ENCLOSURE_EXTENDED_INFO = 0x1;

// Enclosure: SSPROP_ENCLOSURE_TYPE_U32
inline constexpr u32 ENCLOSURE_TYPE_UNIDENTIFIED = 0;
inline constexpr u32 ENCLOSURE_TYPE_BACKPLANE = 1;
inline constexpr u32 ENCLOSURE_TYPE_EXTERNAL = 7;
inline constexpr u32 ENCLOSURE_TYPE_SLED = 10;

// Battery: SSPROP_METHOD_MASK_U32 and SSPROP_CURRENT_METHOD_MASK_U32
inline constexpr u32 BATTERY_START_LEARN = 0x2;
inline constexpr u32 BATTERY_DELAY_LEARN = 0x4;

// Battery: SSPROP_BATTERY_CONDITION_U32
inline constexpr u32 BATTERY_CONDITION_BAD = 1;
inline constexpr u32 BATTERY_CONDITION_GOOD = 2;
inline constexpr u32 BATTERY_CONDITION_LEARNING = 4;

// Battery: SSPROP_LEARN_STATE_U32
inline constexpr u32 LEARN_STATE_FAILED = 1;
inline constexpr u32 LEARN_STATE_ACTIVE = 2;
inline constexpr u32 LEARN_STATE_TIMED_OUT = 4;
inline constexpr u32 LEARN_STATE_REQUESTED = 8;
inline constexpr u32 LEARN_STATE_IDLE = 16;
inline constexpr u32 LEARN_STATE_DUE = 32;

// Battery: SSPROP_LEARN_MODE_U32, and as bits SSPROP_LEARN_MODE_OPTIONS_MASK_U32
inline constexpr u32 LEARN_MODE_AUTO = 1;
inline constexpr u32 LEARN_MODE_WARN = 2;
inline constexpr u32 LEARN_MODE_DISABLED = 4;
inline constexpr u32 LEARN_MODE_UNKNOWN = 8;

// Battery: a learn cycle can be put off by a week in all.
inline constexpr u32 MAX_LEARN_DELAY_HOURS = 168;

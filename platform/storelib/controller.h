// What a controller tells of itself, and its settings. A full text field has no terminator.
#pragma once

#include "platform/types.h"

// SL_GET_DRIVER_VER
struct MR_DRV_DRIVER_VERSION {
    char osName[16];
    char driverVersion[32];
    u8 reserved[64];
};
ASSERT_SIZE(MR_DRV_DRIVER_VERSION, 112);
ASSERT_SIZE(MR_DRV_DRIVER_VERSION::driverVersion, 32);

// SL_GET_PCI_INFO
struct MR_DRV_PCI_INFORMATION {
    u32 busNumber;
    u8 deviceNumber;
    u8 functionNumber;
    u8 reserved[106];
};
ASSERT_SIZE(MR_DRV_PCI_INFORMATION, 112);

// The power-saving policy of a logical drive: one of the first two values, or a set of the bits.
enum MR_LD_PS_POLICY : u8 {
    MR_LD_PS_POLICY_CTRL_DEFAULT = 0,
    MR_LD_PS_POLICY_NONE = 0xFE,
    MR_LD_PS_POLICY_AUTO = 0x1,
    MR_LD_PS_POLICY_MAX = 0x2,
    MR_LD_PS_POLICY_T10 = 0x8,
};

// The drives' own write cache, for a logical drive's members and for non-RAID disks.
enum MR_DISK_CACHE_POLICY : u8 {
    MR_DISK_CACHE_UNCHANGED = 0,
    MR_DISK_CACHE_ENABLED = 1,
    MR_DISK_CACHE_DISABLED = 2,
};

inline constexpr u8 MR_LOAD_BALANCE_AUTO = 0;

// SL_GET_CTRL_PROPERTIES, SL_SET_CTRL_PROPERTIES. A writer carries the reserved bytes unchanged.
struct MR_CTRL_PROP {
    u16 seqNum;
    u8 reserved1[6];
    u8 rebuildRate;
    u8 patrolReadRate;
    u8 bgiRate;
    u8 ccRate;
    u8 reconRate;
    u8 reserved2[11];
    u8 restoreHotSpareOnInsertion;
    u8 disableBatteryWarning;
    u8 reserved3[2];
    u8 abortCCOnError;
    u8 loadBalanceMode;
    u8 reserved4[2];
    u32 copyBackDisabled : 1;
    u32 SMARTerEnabled : 1;
    u32 reserved5 : 3;
    u32 SSDSMARTerEnabled : 1;
    u32 reserved6 : 1;
    u32 enableSpinDownUnconfigured : 1;
    u32 reserved7 : 4;
    u32 disableSpinDownHS : 1;
    u32 reserved8 : 3;
    u32 enablePI : 1;
    u32 autoEnhancedImport : 1;
    u32 reserved9 : 14;
    u8 reserved10[2];
    u16 spinDownTime;
    u8 defaultLdPSPolicy;  // MR_LD_PS_POLICY
    u8 disableLdPSInterval;
    u16 disableLdPSTime;  // minutes after midnight
    u8 reserved11[16];
    u8 diskCacheSettingForSysPDs;  // MR_DISK_CACHE_POLICY
    u8 reserved12[3];
};
ASSERT_SIZE(MR_CTRL_PROP, 64);
ASSERT_OFFSET(MR_CTRL_PROP, rebuildRate, 8);
ASSERT_OFFSET(MR_CTRL_PROP, patrolReadRate, 9);
ASSERT_OFFSET(MR_CTRL_PROP, bgiRate, 10);
ASSERT_OFFSET(MR_CTRL_PROP, ccRate, 11);
ASSERT_OFFSET(MR_CTRL_PROP, reconRate, 12);
ASSERT_OFFSET(MR_CTRL_PROP, restoreHotSpareOnInsertion, 24);
ASSERT_OFFSET(MR_CTRL_PROP, abortCCOnError, 28);
ASSERT_OFFSET(MR_CTRL_PROP, loadBalanceMode, 29);
// The on/off bits fill bytes 32 to 35.
ASSERT_OFFSET(MR_CTRL_PROP, reserved4, 30);
ASSERT_OFFSET(MR_CTRL_PROP, reserved10, 36);
ASSERT_OFFSET(MR_CTRL_PROP, spinDownTime, 38);
ASSERT_OFFSET(MR_CTRL_PROP, defaultLdPSPolicy, 40);
ASSERT_OFFSET(MR_CTRL_PROP, disableLdPSInterval, 41);
ASSERT_OFFSET(MR_CTRL_PROP, disableLdPSTime, 42);
ASSERT_OFFSET(MR_CTRL_PROP, diskCacheSettingForSysPDs, 60);

enum MR_CTRL_LOCK_KEY_BINDING : u8 {
    MR_CTRL_LOCK_KEY_BINDING_NONE = 0,
    MR_CTRL_LOCK_KEY_BINDING_LOCAL = 1,
    MR_CTRL_LOCK_KEY_BINDING_EKMS = 4,  // the key lives on a key server
};

inline constexpr u32 MR_CTRL_LOCK_KEY_PASSPHRASE_SIZE = 33;
inline constexpr u32 MR_CTRL_LOCK_KEY_ID_SIZE = 256;
// In place of a device id, MR_DCMD_CTRL_LOCK_KEY_KEYID_GET asks for the controller's own key id.
inline constexpr u16 MR_CTRL_LOCK_KEY_OF_CONTROLLER = 0xFFFF;

// Mailbox byte 0 of MR_DCMD_CTRL_LOCK_KEY_CREATE.
inline constexpr u8 MR_CTRL_LOCK_KEY_CREATE_REKEY = 0x4;  // replaces the key once confirmed
inline constexpr u8 MR_CTRL_LOCK_KEY_CREATE_EKMS = 0x10;  // the key server provides the key

// MR_DCMD_CTRL_LOCK_KEY_CREATE
struct MR_CTRL_LOCK_KEY_PARAMS {
    char lockKeyPassPhrase[MR_CTRL_LOCK_KEY_PASSPHRASE_SIZE];
    u8 reserved1[3];
    u8 secretKey[36];
    char backupPassPhrase[36];
    char keyId[MR_CTRL_LOCK_KEY_ID_SIZE];
};
ASSERT_SIZE(MR_CTRL_LOCK_KEY_PARAMS, 364);
ASSERT_OFFSET(MR_CTRL_LOCK_KEY_PARAMS, reserved1, 33);
ASSERT_OFFSET(MR_CTRL_LOCK_KEY_PARAMS, secretKey, 36);
ASSERT_OFFSET(MR_CTRL_LOCK_KEY_PARAMS, backupPassPhrase, 72);
ASSERT_OFFSET(MR_CTRL_LOCK_KEY_PARAMS, keyId, 108);

// MR_DCMD_CTRL_LOCK_KEY_REKEY: the key that is being replaced.
struct MR_CTRL_LOCK_KEY_REKEY_PARAMS {
    char oldPassPhrase[MR_CTRL_LOCK_KEY_PASSPHRASE_SIZE];
    u8 reserved[71];
};
ASSERT_SIZE(MR_CTRL_LOCK_KEY_REKEY_PARAMS, 104);

// MR_DCMD_CTRL_LOCK_KEY_FROM_ESCROW
struct MR_CTRL_LOCK_KEY_PASSPHRASE {
    char passPhrase[32];
    u8 reserved[4];
};
ASSERT_SIZE(MR_CTRL_LOCK_KEY_PASSPHRASE, 36);
ASSERT_OFFSET(MR_CTRL_LOCK_KEY_PASSPHRASE, reserved, 32);

// MR_DCMD_PD_LOCK_KEY_APPLY sends this head, then the values whose lengths it gives, in its order:
// a key and its id, or, to replace a key-server key, the old key and id and then the new ones. The
// mailbox's first half is a disk's reference, or MR_PD_LOCK_KEY_ALL_DISKS.
struct MR_PD_LOCK_KEY_APPLY_HEAD {
    u8 keyLength;
    u8 keyIdLength;
    u8 newKeyLength;
    u8 newKeyIdLength;
};
ASSERT_SIZE(MR_PD_LOCK_KEY_APPLY_HEAD, 4);
ASSERT_OFFSET(MR_PD_LOCK_KEY_APPLY_HEAD, keyIdLength, 1);
ASSERT_OFFSET(MR_PD_LOCK_KEY_APPLY_HEAD, newKeyLength, 2);
ASSERT_OFFSET(MR_PD_LOCK_KEY_APPLY_HEAD, newKeyIdLength, 3);
inline constexpr u32 MR_PD_LOCK_KEY_APPLY_MAX_SIZE = 550;
inline constexpr u16 MR_PD_LOCK_KEY_ALL_DISKS = 0xFFFF;

// The PCIe generation that the controller is to run at from its next start.
enum _MR_PCI_LINK_SPEED : u8 {
    MR_PCI_LINK_SPEED_DEFAULT = 0,
    MR_PCI_LINK_SPEED_GEN1 = 1,
    MR_PCI_LINK_SPEED_GEN2 = 2,
    MR_PCI_LINK_SPEED_GEN3 = 3,
    MR_PCI_LINK_SPEED_GEN4 = 4,
};
inline constexpr u32 MR_MAX_IMAGE_COMPONENTS = 8;

struct MR_IMAGE_COMPONENT {
    char name[8];
    char version[32];
};

// SL_GET_CTRL_INFO
struct MR_CTRL_INFO {
    struct {
        u16 vendorId;
        u16 deviceId;
        u16 subVendorId;
        u16 subDevId;  // the model code
    } pci;
    u8 reserved1[24];
    struct {
        u8 reserved1;
        u8 pciLinkSpeed;  // the fastest that the controller can run
        u8 reserved2[2];
    } hostInterface;
    u32 imageComponentCount;
    MR_IMAGE_COMPONENT imageComponent[MR_MAX_IMAGE_COMPONENTS];
    char productName[80];
    char packageVersion[96];
    u8 maxArms;  // disks in a span
    u8 maxSpans;
    u8 maxArrays;
    u8 maxLDs;
    u16 ldPresentCount;
    u16 memorySize;              // MB
    u16 maxConfigurableSSCSize;  // GB
    struct {
        u8 min;  // a stripe of 2^min blocks
        u8 max;
    } stripeSizeOptions;
    struct {
        u32 alarm : 1;
        u32 reserved : 31;
    } hwPresent;
    struct {
        u32 raidLevel_0 : 1;
        u32 raidLevel_1 : 1;
        u32 raidLevel_5 : 1;
        u32 raidLevel_6 : 1;
        u32 reserved1 : 6;
        u32 raidLevel_1E_RLQ0 : 1;
        u32 raidLevel_1E0_RLQ0 : 1;
        u32 reserved2 : 20;
    } raidLevels;
    // What the firmware lets a caller do or change.
    struct {
        u32 rbldRate : 1;
        u32 patrolRate : 1;
        u32 bgiRate : 1;
        u32 ccRate : 1;
        u32 reconRate : 1;
        u32 alarmControl : 1;
        u32 spanningAllowed : 1;
        u32 revertibleHotSpares : 1;
        u32 abortCCOnError : 1;
        u32 supportMultipath : 1;
        u32 supportEnhForeignImport : 1;
        u32 reserved : 21;
    } adapterOperations;
    struct {
        u32 supportEnclEnumeration : 1;
        u32 supportMoreThan8Phys : 1;
        u32 supportMoreThan16Phys : 1;
        u32 supportExtEnclDrvCount : 1;
        u32 supportMaxExtLDs : 1;
        u32 supportExtLDAllowedOps : 1;
        u32 supportOCEwithNoDriveAddition : 1;
        u32 supportSecurity : 1;
        u32 supportEKM : 1;
        u32 supportCryptoErase : 1;
        u32 supportPowerState : 1;
        u32 supportPowerSavings : 1;
        u32 supportT10PowerState : 1;
        u32 supportJBOD : 1;
        u32 supportDiskCacheSettingForSysPDs : 1;
        u32 supportNoneModeParams : 1;
        u32 supportEPDWithAutoConfigOff : 1;
        u32 cannotSetAutoR0Mode : 1;
        u32 reserved : 14;
    } adapterOperations2;
    struct {
        u32 reserved1 : 5;
        u32 allowSSDMixInLD : 1;  // SAS with SATA
        u32 allowMixSSDHDDInLD : 1;
        u32 reserved2 : 25;
    } pdMixSupport;
    MR_CTRL_PROP properties;
    u8 reserved2[896];
    struct {
        u16 cacheIsPinned : 1;
        u16 lockKeyAssigned : 1;
        u16 lockKeyFailed : 1;
        u16 reserved1 : 3;
        u16 lockKeyRebootRequired : 1;
        u16 reserved2 : 9;
    } adapterStatus;
    u8 reserved3[400];
    u8 lockKeyBinding;  // MR_CTRL_LOCK_KEY_BINDING
    u8 reserved4[453];
};
ASSERT_SIZE(MR_CTRL_INFO, 2384);
ASSERT_OFFSET(MR_CTRL_INFO, pci.subDevId, 6);
ASSERT_OFFSET(MR_CTRL_INFO, hostInterface.pciLinkSpeed, 33);
ASSERT_OFFSET(MR_CTRL_INFO, adapterStatus, 1528);
ASSERT_OFFSET(MR_CTRL_INFO, lockKeyBinding, 1930);

enum MR_MFC_READ_AHEAD : u8 {
    MR_MFC_READ_AHEAD_NONE = 0,
    MR_MFC_READ_AHEAD_ALWAYS = 1,
    MR_MFC_READ_AHEAD_ADAPTIVE = 2,
};

// MR_DCMD_CTRL_MFC_DEFAULTS_GET: the settings made at the factory.
struct MR_MFC_DEFAULTS {
    u64 sasAddr;
    u8 stripeSize;  // 2^stripeSize blocks
    u8 writeBack;
    u8 readAhead;  // MR_MFC_READ_AHEAD
    u8 maxChainedEnclosures;
    u8 maxLdsPerArray;
    u8 allowedDeviceTypes;
    u8 autoCfgOption;  // MR_AUTO_CFG_OPTIONS
    u8 reserved1;
    u32 enablePI : 1;
    u32 enableJBOD : 1;
    u32 allowMixing : 1;
    u32 fdeOnly : 1;
    u32 ldBadBlockManagement : 1;
    u32 allowUncertifiedHDDs : 1;
    u32 raid1EAsRaid10 : 1;
    u32 reserved2 : 25;
    u8 reserved3[60];
};
ASSERT_SIZE(MR_MFC_DEFAULTS, 80);

enum MR_CTRL_PERSONALITY : u8 {
    MR_CTRL_PERSONALITY_RAID = 1,
    MR_CTRL_PERSONALITY_HBA = 2,
    MR_CTRL_PERSONALITY_ENHANCED_HBA = 8,
};

// MR_DCMD_CTRL_PERSONALITY_GET
struct MR_CTRL_PERSONALITY_INFO {
    u8 personalityBitmap;  // MR_CTRL_PERSONALITY
    u8 supportPersonalityChange;
    u8 reserved[6];
    struct {
        u8 personalityBitmap;  // 0 in an unused entry
        u8 reserved;
    } supportedPersonalities[8];
};
ASSERT_SIZE(MR_CTRL_PERSONALITY_INFO, 24);
ASSERT_OFFSET(MR_CTRL_PERSONALITY_INFO, supportPersonalityChange, 1);
ASSERT_OFFSET(MR_CTRL_PERSONALITY_INFO, supportedPersonalities, 8);
ASSERT_SIZE(MR_CTRL_PERSONALITY_INFO::supportedPersonalities[0], 2);

// What the firmware does by itself with a new disk.
enum MR_AUTO_CFG_OPTIONS : u8 {
    MR_CFG_USER_CONFIGURABLE = 0,
    MR_CFG_SINGLE_PD_R0 = 2,
    MR_CFG_SINGLE_PD_R0_ONCE = 4,
    MR_CFG_EPD_PASSTHROUGH = 6,
};

// An option's bit in `allowedCfgOptions`.
constexpr u16 BitOf(MR_AUTO_CFG_OPTIONS option) { return static_cast<u16>(1U << option); }

// MR_DCMD_CFG_AUTOCFG
struct MR_AUTO_CFG_PARAMETER {
    u16 allowedCfgOptions;
    u8 autoCfgOption;  // MR_AUTO_CFG_OPTIONS
    u8 reserved1[9];
    u8 reserved2 : 1;
    u8 autoSecureSED : 1;
    u8 disableSESManagement : 1;
    u8 reserved3 : 5;
    u8 reserved4[3];
};
ASSERT_SIZE(MR_AUTO_CFG_PARAMETER, 16);
ASSERT_OFFSET(MR_AUTO_CFG_PARAMETER, reserved4, 13);

inline constexpr u16 MR_BIOS_NO_BOOT_TARGET = 0xFFFF;

// What the BIOS does when it meets an error while the system starts.
enum _MR_BIOS_CONT_ON_ERROR : u8 {
    POST_ALL_MSG = 0,
    CONT_BOOT_ON_ERROR = 1,
    HEADLESS_CONT_ON_ERROR = 2,
    HEADLESS_SAFE_MODE = 3,
};

// MR_DCMD_CTRL_BIOS_DATA_GET, MR_DCMD_CTRL_BIOS_DATA_SET. A writer carries the other bytes
// unchanged.
struct MR_BIOS_DATA {
    u16 bootTargetId;
    u8 doNotExpose;
    u8 continueOnError;  // _MR_BIOS_CONT_ON_ERROR
    u8 reserved[60];
};
ASSERT_SIZE(MR_BIOS_DATA, 64);
ASSERT_OFFSET(MR_BIOS_DATA, doNotExpose, 2);
ASSERT_OFFSET(MR_BIOS_DATA, continueOnError, 3);

enum MR_PR_OPMODE : u8 {
    MR_PR_OPMODE_AUTO = 0,
    MR_PR_OPMODE_MANUAL = 1,
    MR_PR_OPMODE_DISABLED = 2,
};

// SL_GET_PATROL_READ_PROPERTIES. A controller with `supportMaxExtLDs` takes the second form.
struct MR_PR_PROPERTIES {
    u8 opMode;  // MR_PR_OPMODE
    u8 reserved[207];
};
ASSERT_SIZE(MR_PR_PROPERTIES, 208);

struct MR_PR_PROPERTIES_EXT {
    u8 opMode;
    u8 reserved[119];
};
ASSERT_SIZE(MR_PR_PROPERTIES_EXT, 120);

enum MR_PR_STATE : u8 {
    MR_PR_STATE_STOPPED = 0,
    MR_PR_STATE_ACTIVE = 1,
    MR_PR_STATE_PAUSED = 2,
};

// SL_GET_PATROL_READ_STATUS_INFO
struct MR_PR_STATUS {
    u32 numIteration;
    u8 state;  // MR_PR_STATE
    u8 reserved[11];
};
ASSERT_SIZE(MR_PR_STATUS, 16);
ASSERT_OFFSET(MR_PR_STATUS, state, 4);

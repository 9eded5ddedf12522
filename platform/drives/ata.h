// The ATA commands that reach SATA drives, and their data. It comes as little-endian words, and a
// text has its first character in the high byte of the first word.
#pragma once

#include "platform/types.h"

inline constexpr u32 ATA_SECTOR_SIZE = 512;

inline constexpr u8 ATA_READ_LOG_EXT = 0x2F;
inline constexpr u8 ATA_SMART = 0xB0;
inline constexpr u8 ATA_IDENTIFY_DEVICE = 0xEC;

// The features of ATA_SMART.
inline constexpr u8 ATA_SMART_READ_DATA = 0xD0;
inline constexpr u8 ATA_SMART_RETURN_STATUS = 0xDA;

// Every SMART command carries the key in LBA mid and high. ATA_SMART_RETURN_STATUS answers with the
// key, or with the other pair when the drive predicts its failure.
inline constexpr u8 ATA_SMART_KEY_MID = 0x4F;
inline constexpr u8 ATA_SMART_KEY_HIGH = 0xC2;
inline constexpr u8 ATA_SMART_EXCEEDED_MID = 0xF4;
inline constexpr u8 ATA_SMART_EXCEEDED_HIGH = 0x2C;

// The maker's own logs.
inline constexpr u8 ATA_LOG_MAKER_SIGNATURE = 0x99;
inline constexpr u8 ATA_LOG_PART_ID = 0x9A;

inline constexpr u16 ATA_FEATURE_WRITE_CACHE = 0x0020;
inline constexpr u16 ATA_ROTATION_RATE_SOLID_STATE = 1;

struct ATA_IDENTIFY_DATA {
    u16 configuration;
    u16 reserved1[9];
    char serial[20];
    u16 reserved2[3];
    char revision[8];
    char model[40];
    u16 reserved3[2];
    u16 capabilities;
    u16 reserved4[30];
    u16 majorVersion;
    u16 minorVersion;
    u16 featuresSupported[3];  // ATA_FEATURE_ bits are of the first word
    u16 featuresEnabled[3];
    u16 reserved5[81];
    char makerName[8];
    u16 reserved6[44];
    u16 rotationRate;
    u16 reserved7[37];
    u8 integritySignature;
    u8 checksum;
};
ASSERT_SIZE(ATA_IDENTIFY_DATA, ATA_SECTOR_SIZE);
ASSERT_OFFSET(ATA_IDENTIFY_DATA, serial, 2 * 10);
ASSERT_SIZE(ATA_IDENTIFY_DATA::serial, 2 * 10);
ASSERT_SIZE(ATA_IDENTIFY_DATA::revision, 2 * 4);
ASSERT_SIZE(ATA_IDENTIFY_DATA::model, 2 * 20);
ASSERT_OFFSET(ATA_IDENTIFY_DATA, revision, 2 * 23);
ASSERT_OFFSET(ATA_IDENTIFY_DATA, model, 2 * 27);
ASSERT_OFFSET(ATA_IDENTIFY_DATA, featuresEnabled, 2 * 85);
ASSERT_OFFSET(ATA_IDENTIFY_DATA, makerName, 2 * 169);
ASSERT_OFFSET(ATA_IDENTIFY_DATA, rotationRate, 2 * 217);

// The start of ATA_LOG_MAKER_SIGNATURE.
struct ATA_MAKER_LOG {
    u16 signature;
    u8 reserved[14];
};
ASSERT_SIZE(ATA_MAKER_LOG, 16);

// SMART data is a revision word and then a table of these.
inline constexpr u32 ATA_SMART_ATTRIBUTES_OFFSET = 2;
inline constexpr u8 ATA_ATTRIBUTE_LIFE_REMAINING = 245;

struct ATA_SMART_ATTRIBUTE {
    u8 id;
    u8 flags[2];
    u8 current;
    u8 worst;
    u8 raw[7];
};
ASSERT_SIZE(ATA_SMART_ATTRIBUTE, 12);
ASSERT_OFFSET(ATA_SMART_ATTRIBUTE, current, 3);

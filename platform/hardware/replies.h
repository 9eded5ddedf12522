// What the queries of access.h answer.
#pragma once

#include "platform/types.h"

// The backplane topology is one byte, and then one of these for each backplane.
inline constexpr u32 IPMI_TOPOLOGY_RECORDS_OFFSET = 1;

struct IPMI_BACKPLANE_RECORD {
    u8 bay;
    u8 attachment;
    u8 reserved;
};
ASSERT_SIZE(IPMI_BACKPLANE_RECORD, 3);
ASSERT_OFFSET(IPMI_BACKPLANE_RECORD, attachment, 1);

// A backplane with none of these bits in `attachment` is the system board's.
inline constexpr u8 IPMI_BACKPLANE_NOT_ON_SYSTEM_BOARD = 0x0B;

inline constexpr u8 IPMI_BACKPLANE_SPLIT_CAPABLE = 1;
inline constexpr u8 IPMI_BACKPLANE_ZONE_CAPABLE = 2;

struct IPMI_SPLIT_MODE_REPLY {
    u8 capability;
    u8 mode;  // its meaning depends on the capability
    u8 reserved[3];
};
ASSERT_SIZE(IPMI_SPLIT_MODE_REPLY, 5);
ASSERT_OFFSET(IPMI_SPLIT_MODE_REPLY, mode, 1);

struct IPMI_LOCKDOWN_REPLY {
    u8 header[3];
    u8 lockdown;
    u8 reserved[2];
};
ASSERT_SIZE(IPMI_LOCKDOWN_REPLY, 6);
ASSERT_OFFSET(IPMI_LOCKDOWN_REPLY, lockdown, 3);

// The bytes read from a drive's FRU data begin here. The reply's length counts from its start.
inline constexpr u32 IPMI_FRU_REPLY_DATA_OFFSET = 3;

// FRU data. Its header says, in units of 8 bytes, where the board area is. That area holds texts,
// each behind a byte with its length: the maker's (3 characters), the product's name, the serial
// number and the part number.
inline constexpr u8 FRU_BOARD_AREA_POINTER_OFFSET = 3;
inline constexpr u8 FRU_AREA_UNIT = 8;
inline constexpr u8 FRU_BOARD_PRODUCT_NAME_OFFSET = 10;
inline constexpr u8 FRU_TEXT_LENGTH_MASK = 0x3F;

// The diagnostic page in which an enclosure management module keeps its own log.
#pragma once

#include "platform/types.h"

inline constexpr u8 SES_EMM_LOG_PAGE = 0x80;

// As the module returns it; nobody but the module's maker reads the fields.
struct ZARN_80_PAGE {
    u8 pageCode;
    u8 reserved;
    u8 pageLen[2];  // big-endian
    u8 general_info[28];
    u8 data[1024];
};
ASSERT_SIZE(ZARN_80_PAGE, 1056);
ASSERT_OFFSET(ZARN_80_PAGE, reserved, 1);
ASSERT_OFFSET(ZARN_80_PAGE, pageLen, 2);
ASSERT_OFFSET(ZARN_80_PAGE, general_info, 4);
ASSERT_OFFSET(ZARN_80_PAGE, data, 32);

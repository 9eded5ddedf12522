// Records of the firmware commands that read the controller's clock and its console log.
#pragma once

#include "platform/types.h"

// MR_DCMD_CTRL_TIME_GET and MR_DCMD_CTRL_TIME_SET: the controller's clock, which knows no zone.
struct MR_TIME_STAMP {
    u16 year;
    u8 month;  // 1 to 12
    u8 day;    // 1 to 31
    u8 hour;
    u8 min;
    u8 sec;
    u8 reserved;
};
ASSERT_SIZE(MR_TIME_STAMP, 8);
ASSERT_OFFSET(MR_TIME_STAMP, month, 2);
ASSERT_OFFSET(MR_TIME_STAMP, day, 3);
ASSERT_OFFSET(MR_TIME_STAMP, hour, 4);
ASSERT_OFFSET(MR_TIME_STAMP, min, 5);
ASSERT_OFFSET(MR_TIME_STAMP, sec, 6);

inline constexpr u32 MR_TTY_PIECE_SIZE = 4096;

// MR_DCMD_CTRL_TTY_READ, with the offset to read from in mailbox word 0. The firmware fills as much
// of `data` as the transfer length leaves room for, and says how much that was; the text is not
// terminated. The head is 12 bytes: a transfer length of 4108 returns pieces of 4096, and one of
// 1036 pieces of 1024; a count of 8 that is sometimes given leaves out the reserved word.
struct MR_TTY_DATA {
    u32 actualOffset;     // of the text in the firmware's log
    u32 actualByteCount;  // of the text returned
    u32 reserved;
    char data[MR_TTY_PIECE_SIZE];
};
ASSERT_SIZE(MR_TTY_DATA, 4108);
ASSERT_OFFSET(MR_TTY_DATA, actualByteCount, 4);
ASSERT_OFFSET(MR_TTY_DATA, data, 12);

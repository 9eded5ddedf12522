// The one record through which the five controller libraries are entered.
#pragma once

#include "platform/types.h"

enum SL_CMD_TYPE : u8 {
    SL_SYSTEM_CMD_TYPE = 0,
    SL_CTRL_CMD_TYPE = 1,
    SL_PD_CMD_TYPE = 2,
    SL_LD_CMD_TYPE = 3,
    SL_CONFIG_CMD_TYPE = 4,
    SL_BBU_CMD_TYPE = 5,
    SL_PASSTHRU_CMD_TYPE = 6,
    SL_EVENT_CMD_TYPE = 7,
    SL_ENCL_CMD_TYPE = 8,
};

// A command number means nothing without its type, so the two travel together.
struct SL_COMMAND {
    u8 cmdType;
    u8 cmd;
    friend constexpr bool operator==(SL_COMMAND, SL_COMMAND) = default;
};

#define COMMAND(name, type, number) inline constexpr SL_COMMAND name{type, number};
#include "platform/storelib/commands.def"
#undef COMMAND

#define OPCODE(name, value) inline constexpr u32 name = (value);
#include "platform/storelib/opcodes.def"
#undef OPCODE

#define STATUS(name, value) inline constexpr u32 name = (value);
#include "platform/storelib/statuses.def"
#undef STATUS

// A disk or a logical drive as the firmware names it. The sequence number rises with every change
// of the object, and a command that carries an older one is refused.
struct MR_PD_REF {
    u16 deviceId;
    u16 seqNum;
};
ASSERT_SIZE(MR_PD_REF, 4);
ASSERT_OFFSET(MR_PD_REF, seqNum, 2);

struct MR_LD_REF {
    u8 targetId;
    u8 reserved;
    u16 seqNum;
};
ASSERT_SIZE(MR_LD_REF, 4);
ASSERT_OFFSET(MR_LD_REF, seqNum, 2);

// A logical drive as a request names it.
struct SL_LD_REF_T {
    u16 seqNum;
    u8 targetId;
    u8 reserved;
};
ASSERT_SIZE(SL_LD_REF_T, 4);
ASSERT_OFFSET(SL_LD_REF_T, targetId, 2);

// The caller zeroes the record, fills what its command needs and keeps owning `pData`.
struct SL_LIB_CMD_PARAM_T {
    u8 cmdType;
    u8 cmd;
    u8 AppsSupportEXTConfig;
    u8 reserved1;
    u32 ctrlId;
    union {
        u8 reference[8];
        MR_PD_REF pdRef;
        SL_LD_REF_T ldRef;
        struct {
            u16 deviceId;
        } enclRef;
        struct {
            u32 seqNum;
        } evtRef;
        struct {
            u16 seqNum;
        } genericRef;
    };
    union {
        u8 bytes[8];
        u16 halves[4];
        u32 words[2];
        void* pointer;
    } cmdParam;
    u32 dataSize;
    u32 reserved2;
    void* pData;

    constexpr SL_COMMAND command() const { return {cmdType, cmd}; }
};
ASSERT_SIZE(SL_LIB_CMD_PARAM_T, 40);
ASSERT_OFFSET(SL_LIB_CMD_PARAM_T, cmd, 1);
ASSERT_OFFSET(SL_LIB_CMD_PARAM_T, AppsSupportEXTConfig, 2);
ASSERT_OFFSET(SL_LIB_CMD_PARAM_T, ctrlId, 4);
ASSERT_OFFSET(SL_LIB_CMD_PARAM_T, pdRef, 8);
ASSERT_OFFSET(SL_LIB_CMD_PARAM_T, ldRef, 8);
ASSERT_OFFSET(SL_LIB_CMD_PARAM_T, cmdParam, 16);
ASSERT_SIZE(decltype(SL_LIB_CMD_PARAM_T::cmdParam), 8);
ASSERT_OFFSET(SL_LIB_CMD_PARAM_T, dataSize, 24);
ASSERT_OFFSET(SL_LIB_CMD_PARAM_T, pData, 32);

// Which way the data of a pass-through flows.
inline constexpr u8 SL_DIR_NONE = 0;
inline constexpr u8 SL_DIR_WRITE = 1;
inline constexpr u8 SL_DIR_READ = 2;
inline constexpr u8 SL_DIR_BOTH = 3;

union SL_DCMD_MAILBOX {
    u32 words[3];
    u16 halves[6];
    u8 bytes[12];
};
ASSERT_SIZE(SL_DCMD_MAILBOX, 12);

// The data of SL_DCMD_PASSTHRU: one firmware command.
#pragma pack(push, 4)
struct SL_DCMD_INPUT_T {
    u32 dataTransferLength;
    u32 opCode;
    u32 controlCode;
    u8 flags;  // SL_DIR_
    u8 reserved[3];
    SL_DCMD_MAILBOX mbox;
    void* pData;
};
#pragma pack(pop)
ASSERT_SIZE(SL_DCMD_INPUT_T, 36);
ASSERT_OFFSET(SL_DCMD_INPUT_T, opCode, 4);
ASSERT_OFFSET(SL_DCMD_INPUT_T, controlCode, 8);
ASSERT_OFFSET(SL_DCMD_INPUT_T, flags, 12);
ASSERT_OFFSET(SL_DCMD_INPUT_T, mbox, 16);
ASSERT_OFFSET(SL_DCMD_INPUT_T, pData, 28);

// Each library exports one such function. Any thread may call it, and several at once.
using SL_ENTRY = u32 (*)(SL_LIB_CMD_PARAM_T* request);

// A controller's event log, and the registration through which its events are delivered.
#pragma once

#include "platform/storelib/library.h"

// What an event is about. An event may carry several bits.
enum MR_EVT_LOCALE : u16 {
    MR_EVT_LOCALE_LD = 0x01,
    MR_EVT_LOCALE_PD = 0x02,
    MR_EVT_LOCALE_ENCL = 0x04,
    MR_EVT_LOCALE_BBU = 0x08,
    MR_EVT_LOCALE_SAS = 0x10,
    MR_EVT_LOCALE_CTRL = 0x20,
    MR_EVT_LOCALE_CONFIG = 0x40,
    MR_EVT_LOCALE_CLUSTER = 0x80,
    MR_EVT_LOCALE_ALL = 0xFFFF,
};

enum MR_EVT_CLASS : s8 {
    MR_EVT_CLASS_DEBUG = -2,
    MR_EVT_CLASS_PROGRESS = -1,
    MR_EVT_CLASS_INFO = 0,
    MR_EVT_CLASS_WARNING = 1,
    MR_EVT_CLASS_CRITICAL = 2,
    MR_EVT_CLASS_FATAL = 3,
    MR_EVT_CLASS_DEAD = 4,
};

// As a filter: the events of any of these locales, from this class up.
struct MR_EVT_CLASS_LOCALE {
    u16 locale;
    u8 reserved;
    s8 eventClass;
};
ASSERT_SIZE(MR_EVT_CLASS_LOCALE, 4);

// Event codes.
enum MR_EVT : u32 {
    MR_EVT_CTRL_LOG_CLEARED = 30,
};

// Which member of an event's `args` is filled.
enum MR_EVT_ARGS : u8 {
    MR_EVT_ARGS_NONE = 0,
    MR_EVT_ARGS_CDB_SENSE = 1,
    MR_EVT_ARGS_LD_STATE = 8,
    MR_EVT_ARGS_PD = 10,
    MR_EVT_ARGS_PD_STATE = 15,
};

struct MR_EVT_ARG_PD {
    u16 deviceId;
    u8 enclIndex;  // the enclosure's device id; MR_ENCL_NONE for a directly attached disk
    u8 slotNumber;
};
ASSERT_SIZE(MR_EVT_ARG_PD, 4);

struct MR_EVT_ARG_LD {
    u16 targetId;
    u8 ldIndex;
    u8 reserved1 : 1;
    u8 isEPD : 1;
    u8 reserved2 : 6;
};
ASSERT_SIZE(MR_EVT_ARG_LD, 4);

union MR_EVT_ARGUMENTS {
    u8 bytes[96];
    u32 words[24];
    MR_EVT_ARG_PD pd;
    struct {
        MR_EVT_ARG_PD pd;
        u32 prevState;
        u32 newState;
    } pdState;
    struct {
        MR_EVT_ARG_PD pd;
        u8 senseLength;
        u8 reserved[27];
        u8 sense[64];
    } cdbSense;
    MR_EVT_ARG_LD ld;
    struct {
        MR_EVT_ARG_LD ld;
        u32 prevState;
        u32 newState;
    } ldState;
};
ASSERT_SIZE(MR_EVT_ARGUMENTS, 96);

struct MR_EVT_DETAIL {
    u32 seqNum;
    u32 code;  // MR_EVT
    MR_EVT_CLASS_LOCALE cl;
    u8 argType;  // MR_EVT_ARGS
    u8 reserved[19];
    MR_EVT_ARGUMENTS args;
    char description[128];  // no terminator when full
};
ASSERT_SIZE(MR_EVT_DETAIL, 256);

// SL_GET_EVENT_DETAILS: this head, then `count` MR_EVT_DETAIL records. The caller sets `count` to
// the most that it wants, `evtRef` to the first, and the first parameter word to a filter.
struct MR_EVT_LIST {
    u32 count;
    u32 reserved;
};
ASSERT_SIZE(MR_EVT_LIST, 8);

// SL_GET_EVENT_SEQUENCE_INFO
struct MR_EVT_LOG_INFO {
    u32 newestSeqNum;
    u32 oldestSeqNum;
    u32 clearSeqNum;  // 0 when the log was never cleared
    u32 shutdownSeqNum;
    u32 bootSeqNum;
};
ASSERT_SIZE(MR_EVT_LOG_INFO, 20);

struct SL_EVENT_DETAIL_T {
    u32 status;
    u32 ctrlId;
    MR_EVT_DETAIL evtDetail;
    u32 reserved;
};
ASSERT_SIZE(SL_EVENT_DETAIL_T, 268);

// Called on a thread of the library. The record is valid only during the call.
using SL_EVENT_CALLBACK = int (*)(SL_EVENT_DETAIL_T* event);

struct SL_REG_AEN_INFO_T {
    u32 ctrlId;
    MR_EVT_CLASS_LOCALE eventMask;
    u32 evtSeqNum;  // logged events from this one on are delivered first
};

// SL_REGISTER_AEN takes a pointer to this as its parameter.
struct SL_REG_AEN_INPUT_T {
    u32 count;
    SL_REG_AEN_INFO_T regAenInfo[SL_MAX_CONTROLLERS];
    SL_EVENT_CALLBACK pFunc;
};

// The data of SL_REGISTER_AEN. SL_UNREGISTER_AEN takes the id as its first parameter word.
struct SL_REG_AEN_OUTPUT_T {
    u32 uniqueId;  // never 0
    u8 reserved[260];
};
ASSERT_SIZE(SL_REG_AEN_OUTPUT_T, 264);

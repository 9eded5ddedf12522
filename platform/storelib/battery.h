// The battery of a controller's cache. Without one, its commands answer MFI_STAT_NO_HW_PRESENT.
#pragma once

#include "platform/types.h"

struct MR_BBU_FW_STATUS {
    u32 packMissing : 1;
    u32 voltageLow : 1;
    u32 temperatureHigh : 1;
    u32 chargeActive : 1;
    u32 reserved1 : 1;
    u32 learnCycleRequested : 1;
    u32 learnCycleActive : 1;
    u32 learnCycleFailed : 1;
    u32 learnCycleTimeout : 1;
    u32 reserved2 : 23;
};

// SL_GET_BBU_STATUS
struct MR_BBU_STATUS {
    MR_BBU_FW_STATUS fwStatus;
    u8 isSOHGood;  // state of health
    u8 autoLearnModeSupport;
    u8 reserved[58];
};
ASSERT_SIZE(MR_BBU_STATUS, 64);

enum MR_BBU_AUTO_LEARN_MODE : u8 {
    MR_BBU_AUTO_LEARN_AUTO = 0,
    MR_BBU_AUTO_LEARN_DISABLED = 1,
    MR_BBU_AUTO_LEARN_WARN = 2,
};

// SL_GET_BBU_PROPERTIES
struct MR_BBU_PROPERTIES {
    u8 reserved1[4];
    u32 nextLearnTime;      // seconds, on the clock of MR_DCMD_CTRL_TIME_SECS_GET
    u8 learnDelayInterval;  // hours
    u8 autoLearnMode;       // MR_BBU_AUTO_LEARN_MODE
    u8 reserved2[22];
};
ASSERT_SIZE(MR_BBU_PROPERTIES, 32);
ASSERT_OFFSET(MR_BBU_PROPERTIES, learnDelayInterval, 8);
ASSERT_OFFSET(MR_BBU_PROPERTIES, autoLearnMode, 9);

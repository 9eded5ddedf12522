// Copies of the controllers' diagnostics in the host's logging directory: the firmware's console
// log as text, and the enclosure modules' own logs as records.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/drives/enclosure_module.h"
#include "sasmok/core/scheduler.h"

namespace sasmok {

inline constexpr s32 LOG_DUMP_INTERVAL = 1800;  // seconds

// An enclosure-module file is started afresh once it has grown beyond this.
inline constexpr u32 EMM_LOG_ROTATION_SIZE = 307200;

// The longest logging directory that a file name is appended to.
inline constexpr size_t MOST_LOG_DIRECTORY_LENGTH = 492;

// A record of an enclosure-module file, written as it lies.
struct _ZARN_EMM_PAGE_80 {
    u32 Controllerid;  // the storelib controller id
    u32 EMMID;         // the module's enclosure id
    u32 Deviceid;      // the module's device id
    ZARN_80_PAGE page80;
};
using ZARN_EMM_PAGE_80 = _ZARN_EMM_PAGE_80;
ASSERT_SIZE(ZARN_EMM_PAGE_80, 1068);
ASSERT_OFFSET(ZARN_EMM_PAGE_80, Controllerid, 0);
ASSERT_OFFSET(ZARN_EMM_PAGE_80, EMMID, 4);
ASSERT_OFFSET(ZARN_EMM_PAGE_80, Deviceid, 8);
ASSERT_OFFSET(ZARN_EMM_PAGE_80, page80, 12);

// The two work items, which the scheduler runs every LOG_DUMP_INTERVAL. Each ends for good when
// none of the controllers of its models is stored. Once Stop_Monitoring has begun, a running one
// reads no further piece of a console log and goes on to no further controller.
int ControllerTTYLogDump(void* context, s32* nextInterval);
int EMMLogDump(void* context, s32* nextInterval);

// "<directory>/<prefix>_<controller id in eight upper-case hex digits>.log", or none for a
// directory that is too long.
std::optional<std::string> DumpPath(std::string_view directory, std::string_view prefix,
                                    u32 ctrlId);

}  // namespace sasmok

// What each method number asks of the event thread.
#pragma once

#include "platform/types.h"

namespace sasmok {

enum class MethodPause : u8 { None, AfterDelete, AfterCreate };

enum class MethodProgress : u8 { Keep, Start, Remove };

// What is brought up to date in the store, in this order.
enum MethodRefresh : u8 {
    REFRESH_CONTROLLER_OBJECT = 0x1,
    REFRESH_VIRTUAL_DISKS = 0x2,
    REFRESH_DEVICES = 0x4,
    REFRESH_WHOLE_CONTROLLER = 0x8,
    REFRESH_ALL_CONTROLLERS = 0x10,
    REFRESH_PATROL_READ = 0x20,
    REFRESH_PROTECTION_POLICY = 0x40,
};

// Most commands raise none here: the controller's own event does.
enum class MethodAlert : u8 {
    None,
    BeforeRefresh,  // on the method's object
    OnObject,       // like those below, after the refresh
    IfCertificationMatters,
    WithoutObject,
    WithThreshold,  // without object, quoting the command's threshold
};

// Whether the method's object goes to the host with the completion.
enum class MethodPayload : u8 { None, Answer, Chunk, CreatedDisk };

// The steps, in the order in which they are taken.
struct MethodSteps {
    MethodPause pause = MethodPause::None;
    MethodProgress progress = MethodProgress::Keep;
    u32 state = 0;    // INIT_ bits that are set during the refresh
    u32 refresh = 0;  // MethodRefresh bits
    MethodAlert alert = MethodAlert::None;
    MethodPayload payload = MethodPayload::None;
};

// NULL for a number that asks for nothing but its completion.
const MethodSteps* FindMethodSteps(u32 number);

}  // namespace sasmok

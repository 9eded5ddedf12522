// The event queue, through which all asynchronous work reaches the event thread, in order.
//
// Any thread may submit. Once the event thread has ended, every submission fails.
#pragma once

#include "platform/host/mokdefs.h"
#include "platform/storelib/events.h"
#include "sasmok/core/listed_disks.h"
#include "sasmok/core/property_sets.h"
#include "sasmok/core/shared_queue.h"

namespace sasmok {

inline constexpr u32 AEN_PACKET_TYPE_STORELIB = 1;
inline constexpr u32 AEN_PACKET_TYPE_METHOD = 2;
inline constexpr u32 AEN_PACKET_TYPE_WORKITEM = 3;
inline constexpr u32 AEN_PACKET_TYPE_MARKER = 4;

// The producer allocates packet and payload from the host; the event thread frees both.
struct _AEN_PACKET {
    u32 type;
    void* ptr;
};

// A controller's event.
struct _AEN_STORELIB {
    SL_EVENT_DETAIL_T event;
};
ASSERT_SIZE(_AEN_STORELIB, 268);

// A command's outcome, or an alert that the plug-in found itself. Whoever processes it takes the
// sets that it passes on; the rest are freed with the packet, an answer along with its listed
// disks.
struct _AEN_METHOD {
    u32 alert;          // an alert number or a method code
    u32 code;           // the status
    OwnedAnswer nexus;  // the object or the answer, if any
    OwnedSet cmdsdo;    // the host's command, if there is one to complete
};

// Besides these two, a work item's `alert` can be an alert that has no object.
inline constexpr u32 AEN_WORKITEM_CODE_TERMINATE = 0;  // `nexus` is the event to set at the end
inline constexpr u32 AEN_WORKITEM_CODE_BTM_ENDED = 3062;

struct _AEN_WORKITEM {
    u32 alert;
    u32 code;
    void* nexus;
};

// Follows the events that were waiting when a controller was rediscovered.
struct _AEN_MARKER {
    u32 nGlobalControllerNum;
};

// Given to the libraries, which call it on threads of their own. Always 0.
int AenStorelibCallback(SL_EVENT_DETAIL_T* event);

// 0, or -1 when nothing was queued. Only on 0 do the sets pass to the event thread.
int AenMethodSubmit(u32 alert, u32 code, SDOConfig* nexus, SDOConfig* cmdsdo);
int AenWorkItemSubmit(u32 alert, u32 code, void* nexus);

// True when a marker was queued; an empty queue needs none.
bool InsertBulkDiscoveryMarkerEventInQueue(SharedQueue* queue, u32 globalControllerNumber);

// AenMethodSubmit for a set that the caller owns, which is freed if the post fails. The command
// set then stays the host's. The failure is logged in the name of `function`.
bool PostMethod(const char* function, u32 alert, u32 status, OwnedSet object, SDOConfig* command);

// Raises an alert on a clone of `object`, outside any command.
void PostAlert(const char* function, u32 alert, u32 status, const SDOConfig* object);

// Ends a command: posts `alert` after a success and SS_EVENT_COMMAND_FAILED otherwise, with the
// command set of `inp`, and returns `status`.
u32 PostOutcome(const char* function, u32 alert, u32 status, OwnedSet object, _mokmulti* inp);

}  // namespace sasmok

/*
 * Packs controller events, command outcomes, work items and markers into typed packets and puts
 * them on a shared queue for the event thread. Each submitter allocates a payload and passes it to
 * Enqueue, which wraps it in an _AEN_PACKET whose type tells the consumer how to cast and free it.
 * Ownership moves only when Put accepts the packet; until then the local owners free both blocks
 * on return. The Post functions build on AenMethodSubmit and extend that rule to the property sets
 * they are given.
 */
#include "sasmok/core/event_queue.h"

#include "sasmok/core/admission.h"
#include "sasmok/core/bounds.h"
#include "sasmok/core/log.h"
#include "sasmok/sasmok.h"

namespace sasmok {
namespace {

enum class Queueing { Done, NoPacket, NoPayload, Refused };

// Takes the payload over only when it is queued.
template <class Payload>
Queueing Enqueue(SharedQueue& queue, u32 type, HostPtr<Payload>& payload) {
    // A payload whose own allocation failed arrives here as null, so callers need no check between
    // HostNew and Enqueue.
    if (!payload) return Queueing::NoPayload;
    HostPtr<_AEN_PACKET> packet = HostNew<_AEN_PACKET>(type, payload.get());
    if (!packet) return Queueing::NoPacket;
    if (!queue.Put(packet.get())) return Queueing::Refused;
    // The event thread may already have freed both blocks by now. Releasing only clears the local
    // pointers and does not touch the memory, so it stays correct even then.
    HandedOver(packet);
    HandedOver(payload);
    return Queueing::Done;
}

int SubmitResult(const char* function, Queueing result) {
    if (result == Queueing::NoPacket) {
        DebugPrint("SASMOK:%s: memory allocation failure : main packet", function);
    } else if (result == Queueing::NoPayload) {
        DebugPrint("SASMOK:%s: memory allocation failure : method packet", function);
    }
    return result == Queueing::Done ? 0 : -1;
}

}  // namespace

int AenStorelibCallback(SL_EVENT_DETAIL_T* event) {
    const Admission admission(Caller::Library);
    if (!admission || !event) return 0;

    const MR_EVT_DETAIL& detail = event->evtDetail;
    DebugPrint(
        "SASMOK:AenStorelibCallback: got an event sequence=%u code=%u, status=%u, cid=%u, "
        "description=%.*s",
        detail.seqNum, detail.code, event->status, event->ctrlId,
        TEXT_ARG(FixedText(detail.description)));

    // The payload outlives this call, so it holds a copy of the library's event rather than a
    // pointer to it.
    HostPtr<_AEN_STORELIB> copy = HostNew<_AEN_STORELIB>(*event);
    const Queueing result = Enqueue(cache->aen_q, AEN_PACKET_TYPE_STORELIB, copy);
    if (result == Queueing::NoPacket) {
        DebugPrint("SASMOK:AenStorelibCallback: queue packet memory alloc failure - exit");
    } else if (result == Queueing::NoPayload) {
        DebugPrint("SASMOK:AenStorelibCallback: callback data memory alloc failure - exit");
    }
    return 0;
}

int AenMethodSubmit(u32 alert, u32 code, SDOConfig* nexus, SDOConfig* cmdsdo) {
    DebugPrint("SASMOK:AenMethodSubmit: code = %u; alert= %u", code, alert);
    HostPtr<_AEN_METHOD> method = HostNew<_AEN_METHOD>(alert, code);
    if (method) {
        method->nexus.reset(nexus);
        method->cmdsdo.reset(cmdsdo);
    }
    const Queueing result = Enqueue(cache->aen_q, AEN_PACKET_TYPE_METHOD, method);
    if (method) {  // not queued, so the sets go back to the caller
        HandedOver(method->nexus);
        HandedOver(method->cmdsdo);
    }
    return SubmitResult(__func__, result);
}

int AenWorkItemSubmit(u32 alert, u32 code, void* nexus) {
    HostPtr<_AEN_WORKITEM> item = HostNew<_AEN_WORKITEM>(alert, code, nexus);
    return SubmitResult(__func__, Enqueue(cache->aen_q, AEN_PACKET_TYPE_WORKITEM, item));
}

bool InsertBulkDiscoveryMarkerEventInQueue(SharedQueue* queue, u32 globalControllerNumber) {
    if (queue->IsEmpty()) {
        DebugPrint("SASMOK:InsertBulkDiscoveryMarkerEventinQueue: Q is EMPTY");
        return false;
    }
    // The waiting events may drain between the check above and the Put; the marker is then simply
    // processed on its own.
    HostPtr<_AEN_MARKER> marker = HostNew<_AEN_MARKER>(globalControllerNumber);
    const Queueing result = Enqueue(*queue, AEN_PACKET_TYPE_MARKER, marker);
    if (result == Queueing::NoPacket || result == Queueing::NoPayload) {
        DebugPrint("SASMOK:InsertBulkDiscoveryMarkerEventinQueue: ERROR MALLOC failed");
    }
    return result == Queueing::Done;
}

bool PostMethod(const char* function, u32 alert, u32 status, OwnedSet object, SDOConfig* command) {
    // Passes a bare pointer and keeps ownership until the submit has succeeded; releasing first
    // would leak the set on failure.
    if (AenMethodSubmit(alert, status, object.get(), command) != 0) {
        DebugPrint("SASMOK:%s: AEN Method submit failure", function);
        return false;
    }
    HandedOver(object);
    return true;
}

void PostAlert(const char* function, u32 alert, u32 status, const SDOConfig* object) {
    PostMethod(function, alert, status, TryClone(object), nullptr);
}

// Returns `status` only if the post succeeded. A failed post turns even a success into
// SS_STATUS_ERROR, since no completion will come through the queue.
u32 PostCompletion(const char* function, u32 alert, u32 status, OwnedSet object,
                   SDOConfig* command) {
    return PostMethod(function, alert, status, std::move(object), command) ? status
                                                                           : SS_STATUS_ERROR;
}

u32 PostOutcome(const char* function, u32 alert, u32 status, OwnedSet object, _mokmulti* inp) {
    return PostCompletion(function, status == SS_STATUS_SUCCESS ? alert : SS_EVENT_COMMAND_FAILED,
                          status, std::move(object), static_cast<SDOConfig*>(inp->param8));
}

}  // namespace sasmok

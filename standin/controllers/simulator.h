// How the rig sets up the simulated controllers, interferes with them and sees what they were sent.
// There is one simulator in a process. Every function may be called from any thread.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "standin/controllers/machine.h"
#include "standin/controllers/names.h"
#include "standin/host/calls.h"
#include "standin/host/clock.h"

namespace standin {

// Starts afresh: no library initialised, no registration, recording, refusal, hook or latency.
// `host`, the PCI slots and what is absent from `platform` are for the rig to apply.
void LoadMachine(Machine machine);

// Reads or changes the model under the simulator's lock, then delivers the events that were logged.
// The function must not call the simulator. WithController throws std::invalid_argument for an
// unknown id.
void WithMachine(const std::function<void(Machine&)>& use);
void WithController(u32 ctrlId, const std::function<void(Controller&)>& use);

// The functions of the same names in model/controller.h, under the lock.
void PullDrive(u32 ctrlId, u16 deviceId);
void InsertDrive(u32 ctrlId, const Drive& drive);
void ReinsertDrive(u32 ctrlId, u16 deviceId);
void FailDrive(u32 ctrlId, u16 deviceId);

// Recording

struct RecordedRequest {
    Library library;
    RequestKind kind;
    u32 ctrlId = 0;
    // The device id or target id that it is about: from the reference, from a pass-through's head,
    // or the first half-word of a firmware command's mailbox.
    std::optional<u16> target;
    SL_LIB_CMD_PARAM_T record{};  // as sent, for its reference and parameter; `pData` is null
    SL_DCMD_MAILBOX mailbox{};
    SL_DCMD_INPUT_T frame{};  // of a firmware command, as sent; `pData` is null
    u32 dataSize = 0;         // of a firmware command, its transfer length
    std::vector<u8> sent;     // the data as sent, of a request that sends any
    // The record that the parameter points to, of SL_REGISTER_AEN, as it was when sent: the
    // caller's memory is gone once the request returns.
    std::vector<u8> pointed;
    u32 status = 0;
    CallStamp stamp;  // when it was answered
};

// In the order in which they were answered. Taking them empties the list.
std::vector<RecordedRequest> RecordedRequests();
std::vector<RecordedRequest> TakeRequests();
void SetRecording(bool on);  // on at first; also the log of standin/host/calls.h

// Interference

// Which requests something applies to; what is not given matches all. A command or an opcode alone
// converts to one. SL_DCMD_PASSTHRU matches every firmware command.
struct RequestMatch {
    RequestMatch() = default;
    RequestMatch(SL_COMMAND command) : kind(command) {}
    RequestMatch(u32 opcode) : kind(opcode) {}
    RequestMatch(RequestKind requestKind) : kind(requestKind) {}

    RequestMatch InLibrary(Library only) const;
    RequestMatch OnController(u32 only) const;
    RequestMatch OnTarget(u16 only) const;
    bool Matches(const RecordedRequest& request) const;

    std::optional<RequestKind> kind;
    std::optional<Library> library;
    std::optional<u32> ctrlId;
    std::optional<u16> target;
};

inline constexpr u32 EVERY_TIME = 0xFFFFFFFF;

// Lets `skip` matching requests pass, then answers `times` with `status` and does nothing else.
void Refuse(const RequestMatch& match, u32 status, u32 times = EVERY_TIME, u32 skip = 0);

// Refuses one request of any kind: the next for 1, the one after it for 2.
void FailNthRequest(u32 nth, u32 status = MFI_STAT_INVALID_CMD);

// All three count from LoadMachine.
u64 RequestsReceived();
u64 RequestsRefused();
// Real time spent answering requests, latency and hooks included: the time that a caller waits in
// the five libraries. Requests answered at once on several threads each count in full.
std::chrono::nanoseconds TimeInRequests();

struct Reply {
    const RecordedRequest& request;
    std::span<u8> data;  // the caller's buffer; of a firmware command, the inner one
    u32 status;

    // The record at `offset`. Throws std::out_of_range when the buffer does not hold it.
    template <typename Record>
    Record& As(std::size_t offset = 0) {
        return *static_cast<Record*>(At(offset, sizeof(Record)));
    }
    void* At(std::size_t offset, std::size_t size);
};

// Both run on the caller's thread and outside the lock, so they may block or call the simulator.
// A refused request is not altered.
void BeforeRequest(const RequestMatch& match, std::function<void(const RecordedRequest&)> hook);
void AlterReply(const RequestMatch& match, std::function<void(Reply&)> alter);

// Every request takes this much real time.
void SetLatency(std::chrono::microseconds latency);

// Drops refusals, hooks, alterations and latency.
void ClearInterference();

// Events. They are delivered in order on one thread, which exists while anything is registered.
// Until they have been, the clock is not idle.

// Logs the event and returns its sequence number.
u32 EmitEvent(u32 ctrlId, const MR_EVT_DETAIL& event);

// Held events are logged but not delivered, and do not keep the clock busy.
void HoldEvents();
void ReleaseEvents();

std::size_t EventRegistrations();

// Background tasks: rebuilds, copybacks, clears, checks, initialisations and reconstructions that
// a request or a change of the drives started. Each takes its controller's `backgroundTime` (a
// fast initialisation ten seconds) and reports its progress in tenths as the clock goes on. Gives
// the uptime at which the next step of any is due, or nothing when none runs.
std::optional<Duration> NextTaskStep();

// What the five libraries' entries call.
u32 ProcessRequest(Library library, SL_LIB_CMD_PARAM_T* request);

}  // namespace standin

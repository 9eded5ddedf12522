// The table of requests that a controller answers. Each topic has a file with its handlers and its
// rows; requests.cpp lists the topics.
#pragma once

#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include "standin/controllers/machine.h"
#include "standin/controllers/names.h"

namespace standin {

// One request to an existing controller. Handlers run under the simulator's lock.
struct Exchange {
    Controller& controller;
    const SL_LIB_CMD_PARAM_T& request;
    const SL_DCMD_MAILBOX& mailbox;  // zero unless this is a firmware command
    std::span<u8> data;              // of a size that the row allows; not necessarily aligned
    const Machine& machine;
    std::optional<u8> direction;  // of a firmware command's data, as its sender gives it
};

struct DataSize {
    u32 least;
    u32 most;

    constexpr bool Allows(std::size_t size) const { return size >= least && size <= most; }
};

inline constexpr DataSize NO_DATA{0, 0};
inline constexpr DataSize ANY_SIZE{0, 0xFFFFFFFF};
template <typename Record>
inline constexpr DataSize EXACTLY{sizeof(Record), sizeof(Record)};
template <typename Record>
inline constexpr DataSize AT_LEAST{sizeof(Record), ANY_SIZE.most};

// For a firmware command whose mailbox says which way its data flows: its handler checks.
inline constexpr u8 EITHER_DIRECTION = 0xFF;

struct RequestRow {
    RequestKind kind;
    DataSize size;
    u32 (*answer)(Exchange&);
    // A firmware command with data must say the same. Data that is written is recorded.
    u8 direction = SL_DIR_READ;
};

using RequestRows = std::span<const RequestRow>;

RequestRows ControllerRequests();
RequestRows SettingsRequests();
RequestRows ControllerOperations();
RequestRows AutoConfigurationRequests();
RequestRows BatteryRequests();
RequestRows DeviceRequests();
RequestRows DriveCommands();
RequestRows EnclosureRequests();
RequestRows LogicalDriveRequests();
RequestRows LogicalDriveCommands();
RequestRows MemberReplacementCommands();
RequestRows ConfigurationRequests();
RequestRows ConfigurationClearRequests();
RequestRows CreationRequests();
RequestRows ForeignRequests();
RequestRows ReconstructionRequests();
RequestRows SpanListRequests();
RequestRows SpareCommands();
RequestRows EventLogRequests();
RequestRows DiagnosticRequests();
RequestRows PassThroughRequests();
RequestRows LockKeyRequests();

// Null for an unknown request.
const RequestRow* FindRequestRow(RequestKind kind);

// The record at the start of the data, which must hold it.
template <typename Record>
Record Received(std::span<const u8> data) {
    Record record;
    std::memcpy(&record, data.data(), sizeof record);
    return record;
}

// Each puts a reply into the data, or answers SL_ERR_BUFFER_TOO_SMALL.
u32 AnswerBytes(std::span<u8> data, std::span<const u8> reply);

template <typename Record>
u32 Answer(std::span<u8> data, const Record& record) {
    return AnswerBytes(data, {reinterpret_cast<const u8*>(&record), sizeof record});
}

template <typename Record>
void Append(std::vector<u8>& reply, const Record& record) {
    reply.resize(reply.size() + sizeof record);
    std::memcpy(reply.data() + reply.size() - sizeof record, &record, sizeof record);
}

template <typename Head, typename Entry>
std::vector<u8> Joined(const Head& head, const std::vector<Entry>& entries) {
    std::vector<u8> reply;
    Append(reply, head);
    for (const Entry& entry : entries) Append(reply, entry);
    return reply;
}

// For lists whose head tells the size to ask for next: as much as fits, and success.
u32 AnswerWhatFits(std::span<u8> data, std::span<const u8> reply);

}  // namespace standin

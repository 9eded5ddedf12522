#include "standin/controllers/firmware/requests.h"

#include <algorithm>

namespace standin {
namespace {

constexpr RequestRows (*kTopics[])() = {
    ControllerRequests,
    SettingsRequests,
    ControllerOperations,
    AutoConfigurationRequests,
    BatteryRequests,
    DeviceRequests,
    DriveCommands,
    EnclosureRequests,
    LogicalDriveRequests,
    LogicalDriveCommands,
    MemberReplacementCommands,
    ConfigurationRequests,
    ConfigurationClearRequests,
    CreationRequests,
    ForeignRequests,
    SpanListRequests,
    ReconstructionRequests,
    SpareCommands,
    EventLogRequests,
    DiagnosticRequests,
    PassThroughRequests,
    LockKeyRequests,
};

}  // namespace

const RequestRow* FindRequestRow(RequestKind kind) {
    for (const auto topic : kTopics) {
        for (const RequestRow& row : topic()) {
            if (row.kind == kind) return &row;
        }
    }
    return nullptr;
}

u32 AnswerBytes(std::span<u8> data, std::span<const u8> reply) {
    if (reply.size() > data.size()) return SL_ERR_BUFFER_TOO_SMALL;
    return AnswerWhatFits(data, reply);
}

u32 AnswerWhatFits(std::span<u8> data, std::span<const u8> reply) {
    std::copy_n(reply.begin(), std::min(reply.size(), data.size()), data.begin());
    return MFI_STAT_OK;
}

}  // namespace standin

// What the simulated devices themselves answer, as raw bytes. Each function gives the whole answer,
// however much of it the sender has room for, or none for a command that the device rejects.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "platform/storelib/passthrough.h"
#include "standin/controllers/model/controller.h"

namespace standin {

using Bytes = std::vector<u8>;

template <typename Record>
Bytes AsBytes(const Record& record) {
    const auto* first = reinterpret_cast<const u8*>(&record);
    return {first, first + sizeof record};
}

// SCSI answers are cut to the command's allocation length.
std::optional<Bytes> AnswerScsi(const Drive& drive, std::span<const u8> cdb);
std::optional<Bytes> AnswerScsi(const Controller& controller, const Enclosure& enclosure,
                                std::span<const u8> cdb);

// The diagnostic page in which the enclosure's management module keeps its log, whole.
Bytes ModuleLogPage(const Enclosure& enclosure);

// Also writes the registers that the command changes.
std::optional<Bytes> AnswerAta(const Drive& drive, const FIS_HOST_TO_DEVICE& command,
                               FIS_DEVICE_TO_HOST* response);

// A log page is cut or padded to the length asked for.
std::optional<Bytes> AnswerNvme(const Drive& drive, const NVME_COMMAND& command);

}  // namespace standin

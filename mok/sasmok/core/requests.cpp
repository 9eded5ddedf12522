#include "sasmok/core/requests.h"

#include "sasmok/core/libraries.h"

namespace sasmok {

Request::Request(u32 ctrlId, SL_COMMAND command) {
    record_.cmdType = command.cmdType;
    record_.cmd = command.cmd;
    record_.ctrlId = ctrlId;
}

Request::Request(Library library, SL_COMMAND command) : Request(0, command) { library_ = library; }

Request& Request::ForDisk(u16 deviceId, u16 seqNum) {
    record_.pdRef = {.deviceId = deviceId, .seqNum = seqNum};
    return *this;
}

Request& Request::ForDrive(u8 targetId, u16 seqNum) {
    record_.ldRef = {.seqNum = seqNum, .targetId = targetId};
    return *this;
}

Request& Request::ForEnclosure(u16 deviceId) {
    record_.enclRef = {deviceId};
    return *this;
}

Request& Request::ForRecordVersion(u16 seqNum) {
    record_.genericRef = {seqNum};
    return *this;
}

Request& Request::FromEvent(u32 seqNum) {
    record_.evtRef = {seqNum};
    return *this;
}

Request& Request::WithPointer(void* parameter) {
    record_.cmdParam.pointer = parameter;
    return *this;
}

Request& Request::WithParameter(u32 value) {
    record_.cmdParam.words[0] = value;
    return *this;
}

Request& Request::WithParameters(u16 first, u16 second) {
    record_.cmdParam.halves[0] = first;
    record_.cmdParam.halves[1] = second;
    return *this;
}

Request& Request::WithExtendedConfig() {
    record_.AppsSupportEXTConfig = 1;
    return *this;
}

u32 Request::Send() { return library_ ? CallLibrary(*library_, &record_) : CallStorelib(&record_); }

u32 Request::Exchange(std::span<u8> data) {
    record_.dataSize = static_cast<u32>(data.size());
    record_.pData = data.data();
    return Send();
}

u32 SendDcmd(u32 ctrlId, u32 opcode, u8 direction, std::span<u8> data,
             const SL_DCMD_MAILBOX& mailbox) {
    return Request(ctrlId, SL_DCMD_PASSTHRU)
        .Write(SL_DCMD_INPUT_T{.dataTransferLength = static_cast<u32>(data.size()),
                               .opCode = opcode,
                               .flags = direction,
                               .mbox = mailbox,
                               .pData = data.data()});
}

}  // namespace sasmok

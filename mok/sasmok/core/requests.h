// Requests to the controllers. They keep no state, and any thread may send one.
//
//     MR_PD_INFO info;
//     const u32 status = Request(cid, SL_GET_PD_INFO).ForDisk(deviceId).Read(&info);
#pragma once

#include <cstring>
#include <optional>
#include <span>

#include "platform/storelib/library.h"
#include "platform/storelib/request.h"
#include "sasmok/core/bounds.h"
#include "sasmok/core/host_memory.h"

namespace sasmok {

// Sends a request to the library that owns its controller and returns that library's status.
// Commands addressed to a whole library are refused with SS_STATUS_ERROR.
//
// For the commands whose answer has no fixed size it supplies the buffer: after a success `pData`
// holds `dataSize` bytes that the caller frees with SMFreeMem.
u32 CallStorelib(SL_LIB_CMD_PARAM_T* command);

// An answer of no fixed size: a head, and whatever follows it.
template <class Head>
class Reply {
  public:
    Reply() = default;

    // A buffer too short for the head makes an empty reply.
    explicit Reply(HostBuffer buffer) {
        if (buffer.bytes().size() >= sizeof(Head)) buffer_ = std::move(buffer);
    }

    explicit operator bool() const { return static_cast<bool>(buffer_); }
    const Head* operator->() const { return reinterpret_cast<const Head*>(bytes().data()); }
    std::span<const u8> bytes() const { return buffer_.bytes(); }

    // The `count` entries that follow the head, as far as the reply holds them.
    template <class Entry>
    std::span<const Entry> Entries(size_t count) const {
        static_assert(sizeof(Head) % alignof(Entry) == 0);
        const std::span<const u8> rest = Slice(bytes(), sizeof(Head));
        return {reinterpret_cast<const Entry*>(rest.data()),
                std::min(count, rest.size() / sizeof(Entry))};
    }

  private:
    HostBuffer buffer_;
};

class Request {
  public:
    // For one controller, or for a library as a whole.
    Request(u32 ctrlId, SL_COMMAND command);
    Request(Library library, SL_COMMAND command);

    // What it is about.
    Request& ForDisk(u16 deviceId, u16 seqNum = 0);
    Request& ForDrive(u8 targetId, u16 seqNum = 0);
    Request& ForEnclosure(u16 deviceId);
    Request& ForRecordVersion(u16 seqNum);
    Request& FromEvent(u32 seqNum);
    Request& WithParameter(u32 value);
    Request& WithPointer(void* parameter);  // stays the caller's
    Request& WithParameters(u16 first, u16 second);
    Request& WithExtendedConfig();

    // Each of the following sends it and returns the status.
    u32 Send();

    // With data that the library may both read and overwrite.
    u32 Exchange(std::span<u8> data);

    // The record is zeroed first, so after a failure it holds nothing stale.
    template <class Record>
    u32 Read(Record* record) {
        std::memset(record, 0, sizeof *record);
        return Exchange(BytesOf(*record));
    }

    template <class Record>
    u32 Write(Record record) {
        return Exchange(BytesOf(record));
    }

    // For a command whose buffer CallStorelib supplies. After a success the reply is not empty.
    template <class Head>
    u32 Fetch(Reply<Head>* reply) {
        const u32 status = Send();
        if (status == 0) *reply = Reply<Head>(HostBuffer::Adopt(record_.pData, record_.dataSize));
        return status;
    }

    // The record as it was last sent, for a debug dump.
    const SL_LIB_CMD_PARAM_T& record() const { return record_; }

  private:
    SL_LIB_CMD_PARAM_T record_{};
    std::optional<Library> library_;
};

// One firmware command. `direction` is an SL_DIR_ value.
u32 SendDcmd(u32 ctrlId, u32 opcode, u8 direction, std::span<u8> data,
             const SL_DCMD_MAILBOX& mailbox = {});

// A firmware command that fills a record, which is zeroed first.
template <class Record>
u32 ReadDcmd(u32 ctrlId, u32 opcode, Record* record, const SL_DCMD_MAILBOX& mailbox = {}) {
    std::memset(record, 0, sizeof *record);
    return SendDcmd(ctrlId, opcode, SL_DIR_READ, BytesOf(*record), mailbox);
}

}  // namespace sasmok

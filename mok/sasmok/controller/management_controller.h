// The key-server entries of the optional hardware-access library, through which the management
// controller is reached. The library may be missing, or any of its entries, so each is looked up
// where it is used.
#pragma once

#include <array>
#include <functional>
#include <span>

#include "platform/hardware/access.h"
#include "platform/hardware/key_server.h"
#include "platform/host/codes.h"

namespace sasmok {

// NULL when the library or the entry is missing.
void* FindIpmiEntry(const char* name);
#define IPMI_ENTRY(function) reinterpret_cast<decltype(&(function))>(FindIpmiEntry(#function))

// What a value read in pieces gives when the management controller's answers do not add up: a
// piece that is empty, longer than asked for or that leaves a gap, or a length without its bytes.
inline constexpr s32 IPMI_MALFORMED_ANSWER = SS_STATUS_KEY_SERVER_COMMUNICATION_ERROR;

// A reply of the library. It may hold a key, so it is wiped before it is freed.
class IpmiReply {
  public:
    using Free = decltype(&ZQHIPMIFreeGeneric);

    IpmiReply(u8* bytes, u16 length, Free free) : bytes_(bytes), length_(length), free_(free) {}
    ~IpmiReply();
    IpmiReply(const IpmiReply&) = delete;
    IpmiReply& operator=(const IpmiReply&) = delete;

    std::span<const u8> bytes() const { return {bytes_, bytes_ ? length_ : 0u}; }

  private:
    u8* bytes_;
    u16 length_;
    Free free_;
};

// Where a request copies what came back, as far as it fits. It may hold a key, so it is wiped.
struct Piece {
    Piece() = default;
    ~Piece();
    Piece(const Piece&) = delete;
    Piece& operator=(const Piece&) = delete;

    std::array<u8, IPMI_DEFAULT_KMS_PIECE> bytes{};
};

// One request of a value that is read in pieces: it asks for `*length` bytes at `*offset`, and
// the library updates both. Returns the library's status.
using PieceRequest = std::function<s32(u16* length, u16* offset, Piece* piece)>;

// Copies the reply into `piece` and frees it.
void Keep(IpmiReply::Free free, u8* reply, u16 length, Piece* piece);

// A u16 that a request of `length` bytes at offset 0 gives.
s32 ReadU16(const PieceRequest& request, u16 length, u16* value);

// Asks for the value's whole length (a request of length 0).
inline s32 ReadTotalLength(const PieceRequest& request, u16* total) {
    return ReadU16(request, 0, total);
}

// Reads `total` bytes, 16 at a time. Those beyond `keep` are read but dropped. Returns 0, the
// status of the failing request, after which nothing more is sent, or IPMI_MALFORMED_ANSWER.
s32 ReadPieces(const PieceRequest& request, u16 total, std::span<u8> keep, const char* what);

}  // namespace sasmok

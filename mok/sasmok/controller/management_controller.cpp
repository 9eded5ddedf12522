#include "sasmok/controller/management_controller.h"

#include <string.h>

#include <algorithm>

#include "sasmok/core/log.h"
#include "sasmok/sasmok.h"

namespace sasmok {

void* FindIpmiEntry(const char* name) {
    SMLibrary* library = cache->globals.kobiLib;
    return library ? SMLibLinkToExportFN(library, name) : nullptr;
}

IpmiReply::~IpmiReply() {
    if (!bytes_) return;
    explicit_bzero(bytes_, length_);
    free_(bytes_);
}

Piece::~Piece() { explicit_bzero(bytes.data(), bytes.size()); }

void Keep(IpmiReply::Free free, u8* reply, u16 length, Piece* piece) {
    const IpmiReply owned(reply, length, free);
    const std::span<const u8> given = owned.bytes();
    std::copy_n(given.begin(), std::min(given.size(), piece->bytes.size()), piece->bytes.begin());
}

s32 ReadU16(const PieceRequest& request, u16 length, u16* value) {
    u16 offset = 0;
    Piece piece;
    const s32 status = request(&length, &offset, &piece);
    if (status != 0) return status;
    if (length < sizeof(u16)) return IPMI_MALFORMED_ANSWER;
    *value = static_cast<u16>(piece.bytes[0] | (piece.bytes[1] << 8));
    return 0;
}

s32 ReadPieces(const PieceRequest& request, u16 total, std::span<u8> keep, const char* what) {
    u16 offset = 0;
    u16 length = std::min<u16>(total, IPMI_DEFAULT_KMS_PIECE);
    while (offset < total) {
        const u16 asked = offset;
        u16 given = length;
        Piece piece;
        const s32 status = request(&given, &offset, &piece);
        if (status != 0) {
            DebugPrint("SASMOK: GetConfiguration for %s returns %d", what, status);
            return status;
        }
        // Each piece must move on by what it gave, or the loop would never end.
        if (given == 0 || given > length || offset != asked + given) {
            DebugPrint("SASMOK: GetConfiguration for %s: a piece of %u bytes at %u is unusable",
                       what, given, asked);
            return IPMI_MALFORMED_ANSWER;
        }
        if (asked < keep.size()) {
            std::copy_n(piece.bytes.begin(), std::min<size_t>(given, keep.size() - asked),
                        keep.begin() + asked);
        }
        length = std::min<u16>(length, total - offset);
    }
    return 0;
}

}  // namespace sasmok

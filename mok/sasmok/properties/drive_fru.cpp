// The TRID of a PCIe drive, put together from the FRU data that the management controller keeps.

#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/hardware/replies.h"
#include "sasmok/core/bounds.h"
#include "sasmok/core/log.h"
#include "sasmok/core/text.h"
#include "sasmok/properties/drive_identity.h"
#include "sasmok/sasmok.h"

namespace sasmok {
namespace {

constexpr u8 kByteRead = 5;
constexpr u8 kTextRead = 32;
constexpr size_t kLongestText = 29;

// The TRID begins with this much of each, and goes on with the rest of both.
constexpr size_t kSerialLead = 2;
constexpr size_t kPartNumberLead = 6;

struct Bay {
    u8 id;
    u8 slot;
};

struct FruText {
    std::string text;
    u32 next;  // the offset of the field behind it
};

// The data from `offset` on, of which the query takes the low byte. Never empty.
std::optional<std::vector<u8>> ReadFru(Bay bay, u32 offset, u8 wanted) {
    u8 length = 0;
    s32 status = -1;
    const std::unique_ptr<u8, ReleaseWith<std::free>> reply(cache->globals.kobiProcGetPCIeSSDFRU(
        IPMI_CHANNEL, 0, IPMI_FRU_SELECTOR, bay.id, bay.slot, wanted, static_cast<u8>(offset),
        IPMI_FRU_DEVICE, IPMI_DEFAULT_TIMEOUT, &length, &status));
    if (!reply || status != 0 || length <= wanted) return std::nullopt;
    return std::vector<u8>(reply.get() + IPMI_FRU_REPLY_DATA_OFFSET, reply.get() + length);
}

std::optional<u32> FindSerialField(Bay bay) {
    const auto pointer = ReadFru(bay, FRU_BOARD_AREA_POINTER_OFFSET, kByteRead);
    if (!pointer) return std::nullopt;
    const u32 nameField = pointer->front() * FRU_AREA_UNIT + FRU_BOARD_PRODUCT_NAME_OFFSET;
    const auto name = ReadFru(bay, nameField, kByteRead);
    if (!name) return std::nullopt;
    return nameField + 1 + (name->front() & FRU_TEXT_LENGTH_MASK);
}

bool IsLetterOrDigit(u8 c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::optional<FruText> ReadText(Bay bay, u32 offset) {
    const auto field = ReadFru(bay, offset, kTextRead);
    if (!field) return std::nullopt;
    const u32 length = field->front() & FRU_TEXT_LENGTH_MASK;
    std::string text;
    for (const u8 c : Slice(*field, 1, std::min<size_t>(length, kLongestText))) {
        text += IsLetterOrDigit(c) ? static_cast<char>(c) : ' ';
    }
    return FruText{WithoutOuterWhiteSpace(text), offset + 1 + length};
}

std::string Interleaved(const std::string& serial, const std::string& partNumber) {
    return serial.substr(0, kSerialLead) + partNumber.substr(0, kPartNumberLead) +
           serial.substr(kSerialLead) + partNumber.substr(kPartNumberLead);
}

}  // namespace

u32 GetPCIPartNumber(u32 enclosureid, u32 slotid, std::string* trid) {
    if (!cache->globals.kobiProcGetPCIeSSDFRU) return SS_STATUS_FAILED;
    const Bay bay{static_cast<u8>(enclosureid), static_cast<u8>(slotid)};

    const std::optional<u32> serialField = FindSerialField(bay);
    if (!serialField) return SS_STATUS_FAILED;
    const std::optional<FruText> serial = ReadText(bay, *serialField);
    if (!serial || serial->text.size() < kSerialLead) return SS_STATUS_FAILED;
    const std::optional<FruText> partNumber = ReadText(bay, serial->next);
    if (!partNumber || partNumber->text.size() < kPartNumberLead) return SS_STATUS_FAILED;

    *trid = Interleaved(serial->text, partNumber->text);
    return SS_STATUS_SUCCESS;
}

}  // namespace sasmok

// The readers of a description's parts, and what they share.
#pragma once

#include "platform/storelib/progress.h"
#include "standin/controllers/description.h"

// Reads the key of the same name into a field of a firmware record, which may be a bit-field. The
// value is true, false or a number.
#define READ_FIELD(object, record, field)      \
    ReadField(object, #field, [&](u64 value) { \
        (record).field = value;                \
        return (record).field == value;        \
    })

// Reads how far one operation of a progress record has come, which also makes it active.
#define READ_PROGRESS(object, record, operation, field) \
    (record).active.operation = ReadProgress(object, #operation, (record).field)

namespace standin {

// `store` says whether the value fitted.
void ReadField(JsonObject& object, const char* key, const std::function<bool(u64)>& store);
bool ReadProgress(JsonObject& object, const char* key, MR_PROGRESS& progress);
void ReadText(JsonObject& object, const char* key, std::span<char> field);

// A key server's key: 1 to 32 bytes in pairs of hexadecimal digits.
std::vector<u8> KeyBytes(const JsonValue& value);
void ReadKey(JsonObject& object, const char* key, std::string& bytes);

// Runs `read` on an object as often as its "count" says, with the number of the round.
void Repeat(const JsonValue& value, const std::function<void(JsonObject&, u32)>& read);

// For a part that may be missing: false or null removes it, true or an object provides it.
template <typename Part, typename Read>
void ReadPart(JsonObject& object, const char* key, std::optional<Part>& part, Read read) {
    const std::optional<JsonValue> value = object.Find(key);
    if (!value) return;
    if (value->IsNull() || (value->IsBool() && !value->Bool())) return part.reset();
    if (!part) part = Part{};
    if (!value->IsBool()) value->ReadObject([&](JsonObject& fields) { read(fields, *part); });
}

void ReadFirmware(JsonObject& object, Controller& controller);
void ReadEventLog(JsonObject& object, Controller& controller);

// Its device id; MR_PD_INVALID, the place of directly attached drives, when there is none.
u16 FirstEnclosure(const Controller& controller);

// Returns the drives that are to be pulled once the virtual disks stand.
std::vector<u16> ReadDevices(JsonObject& object, Controller& controller);

// The controller is one of the machine's.
void ReadVirtualDisks(JsonObject& object, Controller& controller, const Machine& machine);
void ReadForeignConfigurations(JsonObject& object, Controller& controller, const Machine& machine);

}  // namespace standin

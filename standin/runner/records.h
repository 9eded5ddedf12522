// The records that requests carry, field by field: for showing what the plug-in sends and for
// changing what a controller answers. Every field is read off its declaration, so that the table
// cannot drift from the layout.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "standin/controllers/simulator.h"

namespace standin {

struct RecordDescription;

// A number is little-endian, as in every record, unless it is a field of a SCSI command. An
// address differs from run to run, so it is shown only as what it is.
enum class Shown : u8 { Number, Signed, BigEndian, Text, Hex, Hidden, Pointer, Function };

struct FieldDescription {
    std::string_view name;
    u32 offset;
    u32 size;                                   // of all its elements
    u32 element;                                // of one; `size` for a single value
    const RecordDescription* record = nullptr;  // each element is one of these
    Shown shown = Shown::Number;
    // For bytes whose record depends on their content, such as a CDB's on its opcode.
    const RecordDescription* (*recordOf)(std::span<const u8> bytes) = nullptr;
    std::string_view count = {};  // the field of the record that says how many elements are used
};

// Entries after the head, as many as the head's count field says, each as long as its size field
// says (or the record, without one).
struct TailDescription {
    std::string_view name;
    const RecordDescription* record;
    std::string_view count;
    std::string_view stride = {};
};

struct RecordDescription {
    std::string_view name;
    u32 size;
    std::span<const FieldDescription> fields;
    std::span<const TailDescription> tails = {};
    bool hiddenRest = false;  // what follows the head and its tails is secret
};

// What a request of this kind sends, and what its reply holds; null where no record is known.
const RecordDescription* SentRecord(RequestKind kind);
const RecordDescription* ReplyRecord(RequestKind kind);

// Every record of the table, for checking it.
std::span<const RecordDescription* const> AllRecords();

// The request as sent, field by field: its record, a firmware command's frame, the record that
// its parameter points to, and its data. Secrets read "(hidden)".
nlohmann::ordered_json RequestContents(const RecordedRequest& request);

// A field named by a path such as "pathInfo.sasAddr[1]" or "entries[3].deviceId". With `data`,
// the entries that follow a head are placed by the head's counts and sizes there; without, only
// the names and fixed indices are checked.
struct FieldPlace {
    u32 offset;
    u32 width;
    Shown shown;
};
// Gives the reason why not, in `complaint`, for a path that names no value.
std::optional<FieldPlace> FindField(const RecordDescription& record, std::string_view path,
                                    std::span<const u8> data, std::string& complaint);

// The place must be inside the data. Its width is at most 8.
u64 GetNumber(std::span<const u8> data, const FieldPlace& place);
void PutNumber(std::span<u8> data, const FieldPlace& place, u64 value);

}  // namespace standin

#include "standin/runner/alteration.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <limits>
#include <memory>
#include <variant>

#include <nlohmann/json.hpp>

#include "standin/host/clock.h"
#include "standin/runner/records.h"

namespace standin {
namespace {

constexpr u32 kBitsPerByte = 8;

// A number, or bytes from the field's start.
using FieldValue = std::variant<u64, std::vector<u8>>;

struct FieldChange {
    std::string path;
    FieldValue value;
};

u64 MostOf(u32 width) {
    return width >= sizeof(u64) ? std::numeric_limits<u64>::max()
                                : (u64{1} << (kBitsPerByte * width)) - 1;
}

FieldValue ReadFieldValue(const FieldPlace& place, const JsonValue& value) {
    switch (place.shown) {
        case Shown::Number:
        case Shown::BigEndian: return value.Unsigned(MostOf(place.width));
        case Shown::Signed: {
            const auto most = static_cast<s64>(MostOf(place.width) >> 1);
            return static_cast<u64>(value.Signed(-most - 1, most));
        }
        case Shown::Hex: {
            std::vector<u8> bytes = ReadHex(value);
            if (bytes.size() > place.width) {
                value.Fail("more than the field's " + std::to_string(place.width) + " bytes");
            }
            return bytes;
        }
        default: {
            const std::string text = value.Text();
            if (text.size() > place.width) {
                value.Fail("longer than the field's " + std::to_string(place.width) + " bytes");
            }
            std::vector<u8> bytes(text.begin(), text.end());
            bytes.resize(place.width, 0);
            return bytes;
        }
    }
}

std::vector<FieldChange> ReadFieldChanges(const JsonValue& set, RequestKind kind) {
    const RecordDescription* record = ReplyRecord(kind);
    std::vector<FieldChange> changes;
    for (const auto& [path, value] : set.Members()) {
        if (!record) {
            set.Fail("no record is known for the reply to " + RequestName(kind) +
                     "; give its bytes");
        }
        std::string complaint;
        const std::optional<FieldPlace> place = FindField(*record, path, {}, complaint);
        if (!place) value.Fail(complaint);
        changes.push_back({path, ReadFieldValue(*place, value)});
    }
    return changes;
}

struct Alteration {
    RequestKind kind;
    std::vector<FieldChange> fields;
    std::vector<ByteChange> bytes;
    std::optional<u32> status;
    Duration delay{0};
    Turns turns;

    // Fields are placed by the reply as the firmware gave it, so that a changed count does not
    // move the entries after it. What lies beyond the caller's buffer is left alone.
    void Apply(Reply& reply) const {
        std::vector<std::pair<FieldPlace, const FieldValue*>> places;
        for (const FieldChange& change : fields) {
            std::string unused;
            const auto place = FindField(*ReplyRecord(kind), change.path, reply.data, unused);
            if (place && place->offset + place->width <= reply.data.size()) {
                places.emplace_back(*place, &change.value);
            }
        }
        for (const auto& [place, value] : places) {
            if (const u64* number = std::get_if<u64>(value)) {
                PutNumber(reply.data, place, *number);
            } else {
                WriteBytes(reply.data, place.offset, std::get<std::vector<u8>>(*value));
            }
        }
        for (const ByteChange& change : bytes) {
            WriteBytes(reply.data, change.offset, change.bytes);
        }
        if (status) reply.status = *status;
        Delay(delay);
    }
};

}  // namespace

Step ReadAlteration(const RequestMatch& match, std::optional<u32> status, JsonObject& options) {
    Alteration alteration{*match.kind};
    if (const auto set = options.Find("set")) {
        alteration.fields = ReadFieldChanges(*set, *match.kind);
    }
    if (const auto bytes = options.Find("bytes")) alteration.bytes = ReadByteChanges(*bytes);
    alteration.status = status;
    alteration.delay = ReadDelay(options);
    alteration.turns = ReadTurns(options);
    if (alteration.fields.empty() && alteration.bytes.empty() && !status &&
        alteration.delay.count() == 0) {
        options.Fail("nothing to alter: give set, bytes, status or delay");
    }
    return [match, alteration](Stage&, const Report& report) {
        report.action("Alter the reply to " + RequestName(alteration.kind));
        auto seen = std::make_shared<std::atomic<u64>>(0);
        AlterReply(match, [alteration, seen](Reply& reply) {
            if (alteration.turns.Due(*seen)) alteration.Apply(reply);
        });
    };
}

// Shared by both forms

namespace {

// "FF 00 1A" or "ff001a".
std::optional<std::vector<u8>> ParseHex(std::string_view text) {
    std::string digits;
    for (const char c : text) {
        if (c != ' ') digits += c;
    }
    if (digits.size() % 2 != 0) return std::nullopt;
    std::vector<u8> bytes;
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        u8 byte = 0;
        const char* end = digits.data() + i + 2;
        const auto result = std::from_chars(digits.data() + i, end, byte, 16);
        if (result.ec != std::errc() || result.ptr != end) return std::nullopt;
        bytes.push_back(byte);
    }
    return bytes;
}

}  // namespace

std::vector<u8> ReadHex(const JsonValue& value) {
    std::optional<std::vector<u8>> bytes = ParseHex(value.Text());
    if (!bytes) value.Fail("expected bytes in hexadecimal, such as \"FF 00\"");
    return std::move(*bytes);
}

// Keys are offsets into the reply, decimal or as "0x10".
std::vector<ByteChange> ReadByteChanges(const JsonValue& bytes) {
    std::vector<ByteChange> changes;
    for (const auto& [key, value] : bytes.Members()) {
        const bool hex = key.starts_with("0x");
        const char* begin = key.data() + (hex ? 2 : 0);
        const char* end = key.data() + key.size();
        u32 offset = 0;
        const auto result = std::from_chars(begin, end, offset, hex ? 16 : 10);
        if (result.ec != std::errc() || result.ptr != end || begin == end) {
            value.Fail("expected an offset as the key");
        }
        changes.push_back({offset, ReadHex(value)});
    }
    return changes;
}

void WriteBytes(std::span<u8> data, std::size_t offset, std::span<const u8> bytes) {
    if (offset >= data.size()) return;
    const std::size_t fits = std::min(bytes.size(), data.size() - offset);
    std::copy_n(bytes.begin(), fits, data.begin() + static_cast<std::ptrdiff_t>(offset));
}

Turns ReadTurns(JsonObject& options) {
    Turns turns;
    options.Read("times", turns.times);
    options.Read("skip", turns.skip);
    return turns;
}

bool Turns::Due(std::atomic<u64>& seen) const {
    const u64 n = seen++;
    return n >= skip && (times == EVERY_TIME || n - skip < times);
}

Duration ReadDelay(JsonObject& options) {
    return std::chrono::seconds(options.Get("delay", u32{0}));
}

// On the rig's clock: a sleep lets time jump to when the reply is due.
void Delay(Duration delay) {
    if (delay.count() > 0) Sleep(delay);
}

}  // namespace standin

#include "standin/controllers/description/parts.h"

#include "standin/controllers/model/text.h"

namespace standin {

void ReadField(JsonObject& object, const char* key, const std::function<bool(u64)>& store) {
    const std::optional<JsonValue> value = object.Find(key);
    if (!value) return;
    if (!store(value->IsBool() ? value->Bool() : value->Unsigned())) value->Fail("too large");
}

bool ReadProgress(JsonObject& object, const char* key, MR_PROGRESS& progress) {
    const std::optional<JsonValue> value = object.Find(key);
    if (value) progress.progress = value->As<u16>();
    return value.has_value();
}

void ReadText(JsonObject& object, const char* key, std::span<char> field) {
    const std::optional<JsonValue> value = object.Find(key);
    if (!value) return;
    if (value->Text().size() > field.size()) {
        value->Fail("longer than " + std::to_string(field.size()) + " bytes");
    }
    SetText(field, value->Text());
}

void Repeat(const JsonValue& value, const std::function<void(JsonObject&, u32)>& read) {
    value.ReadObject([&](JsonObject& object) {
        const u32 count = object.Get<u16>("count", 1);
        if (count == 0) object.Require("count").Fail("expected at least 1");
        for (u32 round = 0; round < count; ++round) read(object, round);
    });
}

std::vector<u8> KeyBytes(const JsonValue& value) {
    const std::string hex = value.Text();
    constexpr size_t kLongestKey = 32;
    if (hex.empty() || hex.size() % 2 != 0 || hex.size() > 2 * kLongestKey ||
        hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
        value.Fail("a key is 1 to 32 bytes in pairs of hexadecimal digits");
    }
    std::vector<u8> key;
    for (size_t i = 0; i < hex.size(); i += 2) {
        key.push_back(static_cast<u8>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    }
    return key;
}

void ReadKey(JsonObject& object, const char* key, std::string& bytes) {
    if (const std::optional<JsonValue> value = object.Find(key)) {
        const std::vector<u8> read = KeyBytes(*value);
        bytes.assign(read.begin(), read.end());
    }
}

}  // namespace standin

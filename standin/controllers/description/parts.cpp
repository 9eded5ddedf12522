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

}  // namespace standin

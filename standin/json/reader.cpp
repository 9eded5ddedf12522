#include "standin/json/reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>

#include <nlohmann/json.hpp>

namespace standin {
namespace {

constexpr Word kSizeUnits[] = {
    {"B", 1},           {"KB", 1'000},         {"KiB", 1LL << 10}, {"MB", 1'000'000},
    {"MiB", 1LL << 20}, {"GB", 1'000'000'000}, {"GiB", 1LL << 30}, {"TB", 1'000'000'000'000},
    {"TiB", 1LL << 40},
};
constexpr double kLargestSize = 9e18;
constexpr size_t kDeepestNesting = 64;

std::optional<u64> NumberIn(std::string_view text) {
    const bool hexadecimal = text.starts_with("0x");
    if (hexadecimal) text.remove_prefix(2);
    u64 number = 0;
    const auto result = std::from_chars(text.begin(), text.end(), number, hexadecimal ? 16 : 10);
    if (result.ec != std::errc{} || result.ptr != text.end()) return std::nullopt;
    return number;
}

std::optional<u64> NumberIn(const nlohmann::json& value) {
    if (value.is_string()) return NumberIn(std::string_view(value.get_ref<const std::string&>()));
    if (value.is_number_unsigned()) return value.get<u64>();
    if (value.is_number_integer() && value.get<s64>() >= 0) return value.get<u64>();
    return std::nullopt;
}

std::optional<u64> SizeIn(std::string_view text) {
    double amount = 0;
    const auto result = std::from_chars(text.begin(), text.end(), amount);
    if (result.ec != std::errc{}) return std::nullopt;
    std::string_view unitName(result.ptr, text.end());
    if (unitName.starts_with(' ')) unitName.remove_prefix(1);
    for (const Word& unit : kSizeUnits) {
        const double bytes = amount * static_cast<double>(unit.value);
        if (unit.text == unitName && bytes >= 0 && bytes < kLargestSize) return std::llround(bytes);
    }
    return std::nullopt;
}

std::string Extended(const std::string& path, const std::string& step) {
    return path + (path.empty() || step.starts_with('[') ? "" : ".") + step;
}

// One line, whatever the document's keys and texts hold.
[[noreturn]] void FailAt(const std::string& document, const std::string& path,
                         const std::string& complaint) {
    std::string message = document + ": " + (path.empty() ? "" : path + ": ") + complaint;
    std::ranges::replace_if(
        message, [](u8 c) { return c < ' '; }, '?');
    throw JsonError(message);
}

// Refuses what the parser lets pass: a key given twice, of which it would keep only the last, and
// nesting that would overflow the stack of a recursive reader.
class ParseGuard {
  public:
    explicit ParseGuard(std::string document) : document_(std::move(document)) {}

    bool operator()(int, nlohmann::json::parse_event_t event, const nlohmann::json& parsed) {
        using Event = nlohmann::json::parse_event_t;
        if (event == Event::object_end || event == Event::array_end) {
            open_.pop_back();
        } else if (event == Event::key) {
            open_.back().step = parsed;
            if (!open_.back().keys.insert(parsed).second) Fail("given twice");
        } else {
            CountItem();
            if (event != Event::value) open_.push_back({.isList = event == Event::array_start});
            if (open_.size() > kDeepestNesting) Fail("nested too deeply");
        }
        return true;
    }

  private:
    struct Container {
        bool isList;
        std::string step;  // to the member or item being parsed
        size_t items = 0;
        std::set<std::string> keys;
    };

    void CountItem() {
        if (open_.empty() || !open_.back().isList) return;
        open_.back().step = '[' + std::to_string(open_.back().items++) + ']';
    }

    [[noreturn]] void Fail(const std::string& complaint) const {
        std::string path;
        for (const Container& container : open_) {
            if (!container.step.empty()) path = Extended(path, container.step);
        }
        FailAt(document_, path, complaint);
    }

    std::string document_;
    std::vector<Container> open_;
};

}  // namespace

nlohmann::json ParseJson(const std::string& text, const std::string& where) {
    try {
        return nlohmann::json::parse(text, ParseGuard(where));
    } catch (const nlohmann::json::exception& error) {
        // The message begins with the exception's id in brackets.
        const std::string message = error.what();
        throw JsonError(where + ":" + message.substr(message.find(']') + 1));
    }
}

JsonValue::JsonValue(const nlohmann::json& value, std::string where)
    : value_(&value), document_(std::move(where)) {}

JsonValue JsonValue::Child(const nlohmann::json& value, const std::string& step) const {
    JsonValue child(value, document_);
    child.path_ = Extended(path_, step);
    return child;
}

void JsonValue::Fail(const std::string& complaint) const { FailAt(document_, path_, complaint); }

bool JsonValue::IsNull() const { return value_->is_null(); }
bool JsonValue::IsBool() const { return value_->is_boolean(); }
bool JsonValue::IsText() const { return value_->is_string(); }
bool JsonValue::IsList() const { return value_->is_array(); }
bool JsonValue::IsObject() const { return value_->is_object(); }
bool JsonValue::IsNumeric() const { return value_->is_number() || NumberIn(*value_); }

bool JsonValue::Bool() const {
    if (!IsBool()) Fail("expected true or false");
    return value_->get<bool>();
}

std::string JsonValue::Text() const {
    if (!IsText()) Fail("expected a text");
    return value_->get<std::string>();
}

u64 JsonValue::Unsigned(u64 most) const {
    const std::optional<u64> number = NumberIn(*value_);
    if (!number || *number > most) Fail("expected a number from 0 to " + std::to_string(most));
    return *number;
}

s64 JsonValue::Signed(s64 least, s64 most) const {
    std::optional<s64> number;
    if (const std::optional<u64> positive = NumberIn(*value_)) {
        if (*positive <= std::numeric_limits<s64>::max()) number = static_cast<s64>(*positive);
    } else if (value_->is_number_integer()) {
        number = value_->get<s64>();
    }
    if (!number || *number < least || *number > most) {
        Fail("expected a number from " + std::to_string(least) + " to " + std::to_string(most));
    }
    return *number;
}

u64 JsonValue::Size() const {
    std::optional<u64> bytes = NumberIn(*value_);
    if (!bytes && IsText()) bytes = SizeIn(Text());
    if (!bytes) Fail("expected a size such as \"600 GB\"");
    return *bytes;
}

s64 JsonValue::OneOf(std::span<const Word> words) const {
    std::string choices;
    for (const Word& word : words) {
        if (IsText() && word.text == Text()) return word.value;
        choices += (choices.empty() ? "\"" : ", \"") + std::string(word.text) + "\"";
    }
    Fail("expected one of " + choices);
}

std::vector<JsonValue> JsonValue::Items() const {
    if (!IsList()) Fail("expected a list");
    std::vector<JsonValue> items;
    for (const nlohmann::json& item : *value_) {
        items.push_back(Child(item, '[' + std::to_string(items.size()) + ']'));
    }
    return items;
}

std::vector<std::pair<std::string, JsonValue>> JsonValue::Members() const {
    if (!IsObject()) Fail("expected an object");
    std::vector<std::pair<std::string, JsonValue>> members;
    for (auto member = value_->begin(); member != value_->end(); ++member) {
        members.emplace_back(member.key(), Child(*member, member.key()));
    }
    return members;
}

void JsonValue::ReadObject(const std::function<void(JsonObject&)>& read) const {
    const auto members = Members();
    JsonObject object(*this);
    read(object);
    for (const auto& [key, value] : members) {
        if (std::ranges::count(object.asked_, key) == 0) value.Fail("unknown key");
    }
}

std::optional<JsonValue> JsonObject::Find(const std::string& key) {
    const auto member = value_.Raw().find(key);
    if (member == value_.Raw().end()) return std::nullopt;
    asked_.push_back(key);
    return value_.Child(*member, key);
}

JsonValue JsonObject::Require(const std::string& key) {
    const std::optional<JsonValue> value = Find(key);
    if (!value) Fail("\"" + key + "\" is missing");
    return *value;
}

std::vector<JsonValue> JsonObject::Items(const std::string& key) {
    const std::optional<JsonValue> list = Find(key);
    return list ? list->Items() : std::vector<JsonValue>{};
}

void JsonObject::ReadObject(const std::string& key, const std::function<void(JsonObject&)>& read) {
    if (const std::optional<JsonValue> value = Find(key)) value->ReadObject(read);
}

}  // namespace standin

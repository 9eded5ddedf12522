// Strict reading of JSON: every value knows its place, and every complaint names it.
#pragma once

#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/types.h"

namespace standin {

// Reads "server.json: controllers[0].model: expected a number".
class JsonError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Throws JsonError for a text that is no JSON, gives a key twice or is nested absurdly deep.
nlohmann::json ParseJson(const std::string& text, const std::string& where);

// One of the words that a value may be, and what it stands for.
struct Word {
    std::string_view text;
    s64 value;
};

class JsonObject;

// A view: the document must outlive it. Each accessor throws JsonError for another type of value.
class JsonValue {
  public:
    // `where` names the document.
    JsonValue(const nlohmann::json& value, std::string where);

    [[noreturn]] void Fail(const std::string& complaint) const;
    const nlohmann::json& Raw() const { return *value_; }

    bool IsNull() const;
    bool IsBool() const;
    bool IsText() const;
    bool IsList() const;
    bool IsObject() const;

    bool Bool() const;
    std::string Text() const;
    // Numbers may also be written as texts, decimal or as "0x1F47".
    u64 Unsigned(u64 most = std::numeric_limits<u64>::max()) const;
    s64 Signed(s64 least, s64 most) const;
    // Bytes: a number, or a text such as "600 GB" or "1.5 TiB".
    u64 Size() const;
    s64 OneOf(std::span<const Word> words) const;
    // Also takes a number, which must fit.
    template <typename T>
    T WordOrNumber(std::span<const Word> words) const {
        return IsNumeric() ? As<T>() : static_cast<T>(OneOf(words));
    }

    // A bool, an integer that fits, or a text.
    template <typename T>
    T As() const {
        if constexpr (std::is_same_v<T, bool>) {
            return Bool();
        } else if constexpr (std::is_unsigned_v<T>) {
            return static_cast<T>(Unsigned(std::numeric_limits<T>::max()));
        } else if constexpr (std::is_integral_v<T>) {
            return static_cast<T>(
                Signed(std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
        } else {
            return Text();
        }
    }

    std::vector<JsonValue> Items() const;
    // For an object whose keys are data.
    std::vector<std::pair<std::string, JsonValue>> Members() const;
    // Runs `read`, then complains about any key that it did not ask for.
    void ReadObject(const std::function<void(JsonObject&)>& read) const;

  private:
    friend class JsonObject;
    JsonValue Child(const nlohmann::json& value, const std::string& step) const;
    bool IsNumeric() const;

    const nlohmann::json* value_;
    std::string document_;
    std::string path_;
};

class JsonObject {
  public:
    const JsonValue& Value() const { return value_; }
    [[noreturn]] void Fail(const std::string& complaint) const { value_.Fail(complaint); }

    std::optional<JsonValue> Find(const std::string& key);
    JsonValue Require(const std::string& key);

    // With an absent key, these do nothing.
    std::vector<JsonValue> Items(const std::string& key);
    void ReadObject(const std::string& key, const std::function<void(JsonObject&)>& read);

    template <typename T>
    void Read(const std::string& key, T& field) {
        if (const auto value = Find(key)) field = value->As<T>();
    }
    // null empties the field.
    template <typename T>
    void Read(const std::string& key, std::optional<T>& field) {
        if (const auto value = Find(key)) {
            field = value->IsNull() ? std::nullopt : std::optional<T>(value->As<T>());
        }
    }
    template <typename T>
    void Read(const std::string& key, T& field, std::span<const Word> words) {
        if (const auto value = Find(key)) field = value->WordOrNumber<T>(words);
    }

    template <typename T>
    T Get(const std::string& key, T otherwise) {
        Read(key, otherwise);
        return otherwise;
    }

  private:
    friend class JsonValue;
    explicit JsonObject(JsonValue value) : value_(std::move(value)) {}

    JsonValue value_;
    std::vector<std::string> asked_;
};

}  // namespace standin

// Reads codes, property sets and a command's arguments from a scenario.
#pragma once

#include <deque>

#include "standin/json/reader.h"
#include "standin/rig/arguments.h"
#include "standin/rig/store_view.h"
#include "standin/rig/vocabulary.h"

namespace standin {

// Whether the value is a text that is not meant as a number.
bool IsName(const JsonValue& value);

// Whether a slot with this value points to a number.
bool IsNumberPointer(const JsonValue& value);

// A name from the vocabulary, or a number.
u32 ReadCode(const JsonValue& value, Vocabulary vocabulary);

class ArgumentReader {
  public:
    // Without a store it only checks, and whatever is stored or offered reads as empty.
    explicit ArgumentReader(const StoreView* store, std::vector<Set> offered = {})
        : store_(store), offered_(std::move(offered)) {}

    // The entry's `in` or `out`. It may point into this reader.
    Argument Read(const JsonValue& value);

    // The numbers that the arguments left for the plug-in to write.
    const std::deque<u32>& outputs() const { return outputs_; }

  private:
    Block ReadBlock(const JsonValue& value);
    Argument ReadSlot(const JsonValue& value);
    std::optional<Argument> ReadNumberPointer(const JsonValue& value);
    Set ReadSet(const JsonValue& value) const;
    std::vector<Set> ReadSets(const JsonValue& list) const;
    std::vector<Set> ReadAllStored(const JsonValue& keys) const;
    std::vector<Set> ReadAllOffered(const JsonValue& keys) const;
    Set OnlyOne(const std::vector<Set>& found, const JsonValue& keys,
                const std::string& what) const;
    PropertyValue ReadProperty(PropertyId id, const JsonValue& value) const;

    const StoreView* store_;
    std::vector<Set> offered_;
    std::deque<u32> outputs_;
};

}  // namespace standin

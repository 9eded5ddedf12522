// The `alter` step for an entry of the management controller: its reply, status, next offset and
// exchange id, for the calls whose arguments match.
#include <algorithm>
#include <memory>

#include "standin/hardware/entries.h"
#include "standin/runner/alteration.h"

namespace standin {
namespace {

// `argument` points into the entry's shape, not into a copy, so the shape has to outlive each step
// that was read against it. `value` is already checked against the argument's range.
struct ArgumentMatch {
    const EntryArgument* argument;
    s64 value;
};

// What one step changes in a reply. A member left unset leaves that part of the reply as the entry
// gave it.
struct HardwareChange {
    std::string entry;
    std::vector<ArgumentMatch> when;
    // Kept apart from `reply`, because an unset `reply` alone could not tell "no such key" from
    // "answer NULL".
    bool replaced = false;
    std::optional<std::vector<u8>> reply;  // when replaced; without bytes, a NULL answer
    std::vector<ByteChange> bytes;
    std::optional<s32> status;
    std::optional<u16> offset;
    std::optional<u8> command;
    Duration delay{0};
    Turns turns;

    // With no `when` there is nothing to compare, and every call matches.
    bool Matches(const HardwareCall& call) const {
        return std::ranges::all_of(when, [&](const ArgumentMatch& match) {
            return match.argument->value(call) == match.value;
        });
    }

    // The bytes change the reply as it is by then; those past its end are dropped.
    void Apply(HardwareReply& given) const {
        // The replacement comes first, so byte changes land in it: a reply of 01 02 03 with FF at
        // offset 1 leaves as 01 FF 03.
        if (replaced) given.bytes = reply;
        if (given.bytes) {
            for (const ByteChange& change : bytes) {
                WriteBytes(*given.bytes, change.offset, change.bytes);
            }
        }
        // These are set whether or not there are bytes, so a NULL answer can still carry a status
        // of its own.
        if (status) given.status = *status;
        if (offset) given.offset = *offset;
        if (command) given.exchange = *command;
        Delay(delay);
    }

    // Looks at `replaced` and not at `reply`, so that answering NULL counts as a change.
    bool Empty() const {
        return !replaced && bytes.empty() && !status && !offset && !command && delay.count() == 0;
    }
};

// These name a controller library's request, its reply's record or its controller.
void RefuseLibraryKeys(JsonObject& options) {
    for (const char* key : {"controller", "target", "set"}) {
        if (const auto given = options.Find(key)) {
            given->Fail("the management controller's replies take no \"" + std::string(key) + "\"");
        }
    }
}

// For complaints alone: "a, b", or "none" for an entry without arguments.
std::string ArgumentNames(const EntryShape& shape) {
    std::string names;
    for (const EntryArgument& argument : shape.arguments) {
        names += (names.empty() ? "" : ", ") + std::string(argument.name);
    }
    return names.empty() ? "none" : names;
}

// Turns each member of `when` into a match, with the value held to the range of its argument.
std::vector<ArgumentMatch> ReadWhen(const JsonValue& when, const std::string& entry,
                                    const EntryShape& shape) {
    std::vector<ArgumentMatch> matches;
    for (const auto& [name, value] : when.Members()) {
        const auto argument =
            std::ranges::find(shape.arguments, std::string_view(name), &EntryArgument::name);
        if (argument == shape.arguments.end()) {
            // Nothing below may run for an unknown name: the iterator is at the end and must not
            // be dereferenced.
            value.Fail(entry + " takes no argument \"" + name + "\"; it takes " +
                       ArgumentNames(shape));
        }
        matches.push_back({&*argument, value.Signed(argument->least, argument->most)});
    }
    return matches;
}

// A key that only an entry which gives back that much may have.
std::optional<JsonValue> FindGiven(JsonObject& options, const std::string& key, bool given,
                                   const std::string& entry) {
    // An absent key is fine for any entry; only a key that is there is held against what the entry
    // gives back.
    std::optional<JsonValue> value = options.Find(key);
    if (value && !given) value->Fail(entry + " gives back no " + key);
    return value;
}

// What the entry gives back.
void ReadGiven(JsonObject& options, const EntryShape& shape, HardwareChange& change) {
    // `reply` has to be read before `bytes`, whose check asks whether the reply was made NULL.
    const bool gives = GivesBytes(shape.gives);
    if (const auto reply = FindGiven(options, "reply", gives, change.entry)) {
        change.replaced = true;
        if (!reply->IsNull()) change.reply = ReadHex(*reply);
        const size_t most = MostReplyBytes(shape.gives);
        if (change.reply && change.reply->size() > most) {
            reply->Fail("longer than the " + std::to_string(most) + " bytes that " + change.entry +
                        " can give back");
        }
    }
    if (const auto bytes = FindGiven(options, "bytes", gives, change.entry)) {
        if (change.replaced && !change.reply) bytes->Fail("a NULL reply has no bytes to change");
        change.bytes = ReadByteChanges(*bytes);
    }
    if (const auto offset = FindGiven(options, "offset", GivesOffset(shape.gives), change.entry)) {
        change.offset = offset->As<u16>();
    }
    if (const auto command =
            FindGiven(options, "command", GivesCommand(shape.gives), change.entry)) {
        change.command = command->As<u8>();
    }
    if (const auto status = FindGiven(options, "status", GivesStatus(shape.gives), change.entry)) {
        // A null status sets nothing, so a step with that key alone is still refused as altering
        // nothing.
        if (!status->IsNull()) change.status = status->As<s32>();
    }
}

}  // namespace

Step ReadHardwareAlteration(const JsonValue& entry, JsonObject& options) {
    const EntryShape& shape = *FindEntryShape(entry.Text());
    RefuseLibraryKeys(options);
    HardwareChange change{.entry = entry.Text()};
    if (const auto when = options.Find("when")) change.when = ReadWhen(*when, change.entry, shape);
    ReadGiven(options, shape, change);
    change.delay = ReadDelay(options);
    change.turns = ReadTurns(options);
    // `when`, `times` and `skip` only choose replies, so they do not count as a change.
    if (change.Empty()) {
        options.Fail("nothing to alter: give reply, bytes, status, offset, command or delay");
    }
    return [change](Stage&, const Report& report) {
        report.action("Alter the reply of " + change.entry);
        // Made as the step runs, so each run counts from zero. An atomic cannot be copied, so the
        // hook holds it by pointer and its copies share one count.
        auto seen = std::make_shared<std::atomic<u64>>(0);
        AlterHardwareReply(change.entry,
                           [change, seen](const HardwareCall& call, HardwareReply& reply) {
                               // The arguments are tested first, so calls that do not match use up
                               // no turn. With `skip` 1 and `times` 2, the first match passes, the
                               // second and third are altered and the fourth passes.
                               if (change.Matches(call) && change.turns.Due(*seen)) {
                                   change.Apply(reply);
                               }
                           });
    };
}

}  // namespace standin

// For programs: one object a line.
#include <chrono>
#include <iostream>

#include <nlohmann/json.hpp>

#include "standin/rig/vocabulary.h"
#include "standin/runner/records.h"
#include "standin/runner/report.h"

namespace standin {
namespace {

using Json = nlohmann::ordered_json;
using Kind = PropertyValue::Kind;

// Declared ahead because sets and values nest in each other.
Json ToJson(const Set& set);

// The kind picks the JSON type; a value of none of the four kinds tested is given as its raw
// bytes.
Json ToJson(const PropertyValue& value) {
    if (value.kind() == Kind::Number) return *value.Number();
    if (value.kind() == Kind::Text) return *value.Text();
    if (value.kind() == Kind::Numbers) return value.Numbers();
    if (value.kind() != Kind::Sets) return value.bytes();
    // A property of one set becomes a bare object and has to hold a set, as `front` needs one. A
    // property of several becomes an array, even with one member.
    if (value.type() == SDO_TYPE_SDO) return ToJson(value.Sets().front());
    Json members = Json::array();
    for (const Set& member : value.Sets()) members.push_back(ToJson(member));
    return members;
}

// The JSON type keeps insertion order, so properties appear in the order in which the set holds
// them.
Json ToJson(const Set& set) {
    Json object = Json::object();
    for (const auto& [id, value] : set.Properties()) {
        object[NameOf(Vocabulary::Property, id)] = ToJson(value);
    }
    return object;
}

// A text from a drive need not be valid UTF-8.
void PrintLine(const Json& line) {
    // The -1 keeps the object on one line. `replace` puts U+FFFD in place of invalid bytes, where
    // the default handler would throw and end the play.
    std::cout << line.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
}

// With the clock, the line also has the rig's uptime in seconds and its wall time.
template <bool kClock>
void PrintLine(Json line, const CallStamp& stamp) {
    // The clock's keys are added to this function's own copy, after those of the line itself.
    if (kClock) {
        line["uptime"] = std::chrono::duration<double>(stamp.uptime).count();
        line["time"] = stamp.time;
    }
    PrintLine(line);
}

// For lines about something that carries no stamp; it reads both clocks at the moment of printing.
CallStamp Now() { return {.uptime = Uptime(), .time = WallTime()}; }

// Fills the first two places of the report, whose texts get no line here.
void PrintNothing(const std::string&) {}

template <bool kClock>
void PrintCommand(u32 command, u32 status) {
    PrintLine<kClock>({{"command", command}, {"status", status}}, Now());
}

void PrintOutput(u32 number) { PrintLine({{"output", number}}); }

// Secrets are hidden before the conversion, which prints whatever it is given. The time is the
// notification's own stamp, not that of printing.
template <bool kClock>
void PrintNotification(const Notification& notification) {
    PrintLine<kClock>({{"notification", ToJson(WithSecretsHidden(notification.whole))}},
                      notification.stamp);
}

// Each object gets a line of its own with its depth; the flag makes no difference here.
void PrintStore(const std::vector<TreeNode>& tree, bool) {
    for (const TreeNode& node : tree) {
        PrintLine({{"object", ToJson(WithSecretsHidden(node.object))}, {"depth", node.depth}});
    }
}

// Shared by the short and the full form. `target` is left out, not null, for a request without
// one.
Json RequestFields(const RecordedRequest& request) {
    Json fields{{"name", RequestName(request.kind)},
                {"library", NamesOf(request.library).name},
                {"controllerId", request.ctrlId},
                {"size", request.dataSize},
                {"status", request.status}};
    if (request.target) fields["target"] = *request.target;
    return fields;
}

template <bool kClock>
void PrintRequest(const RecordedRequest& request) {
    PrintLine<kClock>({{"request", RequestFields(request)}}, request.stamp);
}

template <bool kClock>
void PrintRequestContents(const RecordedRequest& request) {
    Json fields = RequestFields(request);
    fields["contents"] = RequestContents(request);
    PrintLine<kClock>({{"request", fields}}, request.stamp);
}

Json ToJson(const std::vector<CallValue>& values) {
    Json object = Json::object();
    for (const auto& [name, value, secret] : values) {
        if (secret) {
            object[name] = "(hidden)";
        } else {
            // Writes whichever type the variant holds, so a number stays a number. `name` is
            // captured anew because a structured binding cannot be captured directly everywhere.
            std::visit([&, &name = name](const auto& shown) { object[name] = shown; }, value);
        }
    }
    return object;
}

template <bool kClock>
void PrintCall(const LoggedCall& call) {
    const Json fields{{"callee", call.callee},
                      {"entry", call.entry},
                      {"arguments", ToJson(call.arguments)},
                      {"answer", ToJson(call.answer)}};
    PrintLine<kClock>({{"call", fields}}, call.stamp);
}

// The order has to be that of the members of `Report`. PrintRequest and PrintRequestContents take
// the same argument, so swapping them would still compile.
template <bool kClock>
constexpr Report kJsonReport{PrintNothing,
                             PrintNothing,
                             PrintCommand<kClock>,
                             PrintOutput,
                             PrintNotification<kClock>,
                             PrintStore,
                             PrintRequest<kClock>,
                             PrintCall<kClock>,
                             PrintRequestContents<kClock>};

}  // namespace

// The two differ in the lines for commands, notifications, requests and calls; output and store
// lines never have the clock.
const Report JSON_REPORT = kJsonReport<false>;
const Report JSON_REPORT_WITH_CLOCK = kJsonReport<true>;

}  // namespace standin

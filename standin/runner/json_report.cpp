// For programs: one object a line.
#include <iostream>

#include <nlohmann/json.hpp>

#include "standin/rig/vocabulary.h"
#include "standin/runner/records.h"
#include "standin/runner/report.h"

namespace standin {
namespace {

using Json = nlohmann::ordered_json;
using Kind = PropertyValue::Kind;

Json ToJson(const Set& set);

Json ToJson(const PropertyValue& value) {
    if (value.kind() == Kind::Number) return *value.Number();
    if (value.kind() == Kind::Text) return *value.Text();
    if (value.kind() == Kind::Numbers) return value.Numbers();
    if (value.kind() != Kind::Sets) return value.bytes();
    if (value.type() == SDO_TYPE_SDO) return ToJson(value.Sets().front());
    Json members = Json::array();
    for (const Set& member : value.Sets()) members.push_back(ToJson(member));
    return members;
}

Json ToJson(const Set& set) {
    Json object = Json::object();
    for (const auto& [id, value] : set.Properties()) {
        object[NameOf(Vocabulary::Property, id)] = ToJson(value);
    }
    return object;
}

// A text from a drive need not be valid UTF-8.
void PrintLine(const Json& line) {
    std::cout << line.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
}

void PrintNothing(const std::string&) {}

void PrintCommand(u32 command, u32 status) {
    PrintLine({{"command", command}, {"status", status}});
}

void PrintOutput(u32 number) { PrintLine({{"output", number}}); }

void PrintNotification(const Notification& notification) {
    PrintLine({{"notification", ToJson(WithSecretsHidden(notification.whole))}});
}

void PrintStore(const std::vector<TreeNode>& tree, bool) {
    for (const TreeNode& node : tree) {
        PrintLine({{"object", ToJson(WithSecretsHidden(node.object))}, {"depth", node.depth}});
    }
}

Json RequestFields(const RecordedRequest& request) {
    Json fields{{"name", RequestName(request.kind)},
                {"library", NamesOf(request.library).name},
                {"controllerId", request.ctrlId},
                {"size", request.dataSize},
                {"status", request.status}};
    if (request.target) fields["target"] = *request.target;
    return fields;
}

void PrintRequest(const RecordedRequest& request) {
    PrintLine({{"request", RequestFields(request)}});
}

void PrintRequestContents(const RecordedRequest& request) {
    Json fields = RequestFields(request);
    fields["contents"] = RequestContents(request);
    PrintLine({{"request", fields}});
}

}  // namespace

const Report JSON_REPORT{PrintNothing,      PrintNothing, PrintCommand, PrintOutput,
                         PrintNotification, PrintStore,   PrintRequest, PrintRequestContents};

}  // namespace standin

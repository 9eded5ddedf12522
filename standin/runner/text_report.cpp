// For people: codes by name, and the store as a table.
#include <algorithm>
#include <iostream>

#include "standin/rig/vocabulary.h"
#include "standin/runner/records.h"
#include "standin/runner/report.h"
#include "standin/runner/summary.h"

namespace standin {
namespace {

using Widths = std::array<size_t, std::tuple_size_v<Summary>>;

std::string Indent(size_t levels) { return std::string(2 * levels, ' '); }

// Declared ahead because PrintMembers and PrintProperties call each other for nested sets.
void PrintProperties(const Set& set, size_t depth);

void PrintMembers(const std::string& name, const std::vector<Set>& members, size_t depth) {
    for (size_t i = 0; i < members.size(); ++i) {
        // A layout is put on one line in place of its properties. The name already carries its
        // indent, which is why only the layout needs one here.
        if (const std::string layout = DescribeLayout(members[i]); !layout.empty()) {
            std::cout << Indent(depth) << layout << '\n';
            continue;
        }
        std::cout << name << '[' << i << "]\n";
        PrintProperties(members[i], depth + 1);
    }
}

// Prints values as they are given. Callers pass a set from WithSecretsHidden, which has masked the
// nested sets too; a new caller has to do the same.
void PrintProperties(const Set& set, size_t depth) {
    for (const auto& [id, value] : set.Properties()) {
        const std::string name = Indent(depth) + NameOf(Vocabulary::Property, id);
        const std::vector<Set>& members = value.Sets();
        // An empty list of sets is printed like a plain value, so the property still gets its
        // line.
        if (members.empty()) {
            std::cout << name << " = " << value << '\n';
        } else if (IsHandleList(id)) {
            std::cout << name << " = " << Addresses(members) << '\n';
        } else {
            PrintMembers(name, members, depth);
        }
    }
}

void PrintNarration(const std::string& text) { std::cout << "\n# " << text << '\n'; }

void PrintAction(const std::string& text) { std::cout << text << '\n'; }

void PrintCommand(u32 command, u32 status) {
    std::cout << NameOf(Vocabulary::Command, command) << ": " << NameOf(Vocabulary::Status, status)
              << '\n';
}

void PrintOutput(u32 number) { std::cout << Indent(1) << "output " << number << '\n'; }

void PrintSubject(const Set& keys) {
    const std::optional<u32> number = keys.U32(SSPROP_GLOBAL_CONTROLLERNUM_U32);
    std::cout << ": " << Label(keys);
    // Label leaves the controller's number out when there are other keys, so it is added here. For
    // a controller the label already shows it.
    if (number && keys[SSPROP_OBJECT_TYPE_U32] != SS_OBJ_CONTROLLER) {
        std::cout << " of controller " << *number;
    }
}

void PrintNotification(const Notification& notification) {
    std::cout << Indent(1) << NameOf(Vocabulary::NotificationType, notification.type);
    if (notification.alert) std::cout << ' ' << NameOf(Vocabulary::Alert, *notification.alert);
    if (notification.status) std::cout << ' ' << NameOf(Vocabulary::Status, *notification.status);
    if (notification.keys) PrintSubject(notification.keys);
    for (const std::string& text : notification.strings) std::cout << " \"" << text << '"';
    std::cout << '\n';
    PrintProperties(WithSecretsHidden(notification.payload), 2);
}

void PrintRow(const Summary& row, const Widths& widths) {
    std::string line;
    for (size_t column = 0; column < row.size(); ++column) {
        // The widths must have been taken from rows that include this one: the subtraction is
        // unsigned and would wrap for a cell wider than its column.
        line += row[column] + std::string(widths[column] - row[column].size(), ' ') + "  ";
    }
    // Cuts the padding after the last text, so rows with empty last columns do not end in spaces.
    std::cout << line.substr(0, line.find_last_not_of(' ') + 1) << '\n';
}

Widths WidthsOf(const std::vector<Summary>& rows) {
    Widths widths{};
    for (const Summary& row : rows) {
        for (size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
    }
    return widths;
}

void PrintStore(const std::vector<TreeNode>& tree, bool withProperties) {
    if (tree.empty()) return PrintAction("The store is empty.");
    std::vector<Summary> rows{SUMMARY_HEADINGS};
    for (const TreeNode& node : tree) {
        // The indent becomes part of the first cell before the widths are measured, so deeper
        // objects widen that column and the others stay aligned.
        rows.emplace_back(Summarize(node.object)).front().insert(0, Indent(node.depth));
    }
    const Widths widths = WidthsOf(rows);
    PrintRow(rows.front(), widths);
    for (size_t i = 0; i < tree.size(); ++i) {
        // Row 0 holds the headings, so node i is in row i + 1.
        PrintRow(rows[i + 1], widths);
        if (withProperties) PrintProperties(WithSecretsHidden(tree[i].object), tree[i].depth + 2);
    }
}

void PrintRequest(const RecordedRequest& request) {
    std::cout << Indent(1) << NamesOf(request.library).name << ' ' << Hexadecimal(request.ctrlId)
              << ' ' << RequestName(request.kind);
    if (request.target) std::cout << " for " << *request.target;
    std::cout << ": " << LibraryStatusName(request.status) << '\n';
}

void PrintValues(const std::vector<CallValue>& values) {
    for (const auto& [name, value, secret] : values) {
        std::cout << ' ' << name << '=';
        // The flag is tested before the value, so a secret shows its name alone.
        if (secret) {
            std::cout << "(hidden)";
        } else if (const auto* number = std::get_if<s64>(&value)) {
            std::cout << *number;
        } else {
            std::cout << '"' << std::get<std::string>(value) << '"';
        }
    }
}

void PrintCall(const LoggedCall& call) {
    std::cout << Indent(1) << call.callee << ' ' << call.entry;
    PrintValues(call.arguments);
    // The colon parts the arguments from the answer and is left out when there is no answer.
    if (!call.answer.empty()) std::cout << ':';
    PrintValues(call.answer);
    std::cout << '\n';
}

// A record's fields a line each, nested records indented under their names.
void PrintContents(const std::string& name, const nlohmann::ordered_json& value, size_t depth) {
    // The first element decides for the whole array. Records are printed as name[0], name[1] and
    // so on at the same depth; any other array, an empty one included, goes on one line as JSON.
    const bool records = value.is_array() && !value.empty() && value.front().is_object();
    if (records) {
        for (size_t i = 0; i < value.size(); ++i) {
            PrintContents(name + '[' + std::to_string(i) + ']', value[i], depth);
        }
    } else if (value.is_object()) {
        std::cout << Indent(depth) << name << '\n';
        for (const auto& [key, member] : value.items()) PrintContents(key, member, depth + 1);
    } else {
        // dump would put a string in quotes and escape it, so strings are taken out as they are.
        const std::string shown = value.is_string() ? value.get<std::string>() : value.dump();
        std::cout << Indent(depth) << name << " = " << shown << '\n';
    }
}

void PrintRequestContents(const RecordedRequest& request) {
    PrintRequest(request);
    // Kept in a variable because items() only refers to the JSON, which has to live as long as the
    // loop.
    const nlohmann::ordered_json contents = RequestContents(request);
    for (const auto& [name, record] : contents.items()) {
        PrintContents(name, record, 2);
    }
}

}  // namespace

// These go by position and must follow the order of Report's members. Several have the same type,
// such as PrintNarration and PrintAction, so a swap would still compile.
const Report TEXT_REPORT{PrintNarration, PrintAction,       PrintCommand,
                         PrintOutput,    PrintNotification, PrintStore,
                         PrintRequest,   PrintCall,         PrintRequestContents};

}  // namespace standin

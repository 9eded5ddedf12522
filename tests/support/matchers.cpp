/*
 * Builds the matchers that tests apply to property sets, notifications and recorded requests, and
 * prints the recorded types in failures. The matchers written here wrap a lambda in Check, which
 * takes an empty complaint as a match and any other text as the reason for the mismatch.
 * Differences supplies that text wherever expected properties are compared, so HasProperties and
 * Alert treat them alike. The overloads that take a payload or strings join a simpler matcher to a
 * field matcher with AllOf.
 */
#include "tests/support/matchers.h"

#include <functional>

#include "standin/rig/vocabulary.h"

namespace standin {
namespace {

using testing::PrintToString;

// Matches when `complain` finds nothing to say.
template <typename Actual>
class Check {
  public:
    using is_gtest_matcher = void;

    Check(std::string description, std::function<std::string(const Actual&)> complain)
        : description_(std::move(description)), complain_(std::move(complain)) {}

    bool MatchAndExplain(const Actual& actual, std::ostream* out) const {
        const std::string complaint = complain_(actual);
        // The stream may be null when googlemock wants only the verdict, so the verdict rests on
        // the complaint and not on what was written.
        if (out) *out << complaint;
        return complaint.empty();
    }
    void DescribeTo(std::ostream* out) const { *out << description_; }
    void DescribeNegationTo(std::ostream* out) const { *out << "not (" << description_ << ")"; }

  private:
    std::string description_;
    std::function<std::string(const Actual&)> complain_;
};

// Walks only the expected properties: with A=1 and B=2 expected, an actual A=1, B=3, C=4 gives one
// line, about B. An empty expectation gives no lines and so matches.
std::string Differences(const Set& actual, const Set& expected) {
    std::string lines;
    for (const auto& [id, value] : expected.Properties()) {
        if (actual[id] == value) continue;
        lines += "\n  " + NameOf(Vocabulary::Property, id) + " is " + PrintToString(actual[id]) +
                 ", not " + PrintToString(value);
    }
    return lines;
}

}  // namespace

SetMatcher HasProperties(const Set& expected) {
    // Captured by value, because the matcher runs after this function has returned and `expected`
    // may have been a temporary.
    return Check<Set>("has " + PrintToString(expected),
                      [=](const Set& actual) { return Differences(actual, expected); });
}

SetMatcher Lacks(const std::vector<PropertyId>& ids) {
    std::string description = "lacks";
    for (const PropertyId id : ids) description += " " + NameOf(Vocabulary::Property, id);
    return Check<Set>(description, [=](const Set& actual) {
        // A lookup that found nothing must not pass for an object without these.
        std::string lines = actual ? "" : "which is no object at all";
        // Goes on after a hit, so that one failure names each unwanted property. With no ids, only
        // the check for an object remains.
        for (const PropertyId id : ids) {
            if (actual.Has(id)) lines += "\n  " + NameOf(Vocabulary::Property, id) + " is there";
        }
        return lines;
    });
}

NotificationMatcher Completion(u32 status) {
    return Check<Notification>("is a completion with " + NameOf(Vocabulary::Status, status),
                               [=](const Notification& actual) {
                                   if (!actual.IsCompletion()) return "which is no completion";
                                   return actual.status == status ? "" : "which has another status";
                               });
}

NotificationMatcher Completion(u32 status, const SetMatcher& payload) {
    // AllOf and Field are found through their testing::Matcher arguments.
    return AllOf(Completion(status), Field("payload", &Notification::payload, payload));
}

NotificationMatcher Alert(u32 number, const Set& keys) {
    // The return type is spelled out because the lambda returns both literals and a std::string,
    // which deduction would reject.
    return Check<Notification>(
        "is " + NameOf(Vocabulary::Alert, number) + (keys ? " about " + PrintToString(keys) : ""),
        [=](const Notification& actual) -> std::string {
            if (!actual.IsAlert()) return "which is no alert";
            if (actual.alert != number) return "which is another alert";
            return Differences(actual.keys, keys);
        });
}

NotificationMatcher Alert(u32 number, const Set& keys, const std::vector<std::string>& strings) {
    // No argument of this Field belongs to namespace testing, so the name must be qualified. The
    // vectors compare whole: the same texts in another order don't match.
    return AllOf(Alert(number, keys), testing::Field("strings", &Notification::strings, strings));
}

testing::Matcher<const RecordedRequest&> Request(RequestKind kind, std::optional<u16> target) {
    RequestMatch match(kind);
    match.target = target;
    // Tests whether a target was given, not its value, so target 0 is still described as "for 0".
    return Check<RecordedRequest>(
        "is " + RequestName(kind) + (target ? " for " + std::to_string(*target) : ""),
        [=](const RecordedRequest& actual) { return match.Matches(actual) ? "" : "which is not"; });
}

// googletest finds PrintTo by argument-dependent lookup, so an overload must stay in the namespace
// of the type it prints.
void PrintTo(const RecordedRequest& request, std::ostream* out) {
    *out << RequestName(request.kind) << " on " << Hexadecimal(request.ctrlId);
    if (request.target) *out << " for " << *request.target;
    *out << ": " << LibraryStatusName(request.status);
}

void PrintTo(const RequestKind& kind, std::ostream* out) { *out << RequestName(kind); }

void PrintTo(const TreeNode& node, std::ostream* out) {
    *out << "depth " << node.depth << " " << node.object;
}

}  // namespace standin

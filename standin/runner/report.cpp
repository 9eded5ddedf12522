/*
 * Defines the report that shows nothing and the filter that masks secret properties. The filter
 * works on a copy and calls itself for nested sets.
 */
#include "standin/runner/report.h"

#include <algorithm>

namespace standin {
namespace {

constexpr PropertyId kSecrets[] = {
    SSPROP_SECURITY_KEY_ID_STRING,
    SSPROP_CONTROLLER_SECURITY_PASSPHRASE_STRING,
    SSPROP_CONTROLLER_SECURITY_OLD_PASSPHRASE_STRING,
    SSPROP_CERTIFICATE_STRING,
    SSPROP_ENCRYPTION_PASSWORD,
};

}  // namespace

// Each member is a callable that does nothing, since the steps call through these pointers without
// a null test.
const Report SILENT_REPORT{
    .narration = [](const std::string&) {},
    .action = [](const std::string&) {},
    .command = [](u32, u32) {},
    .output = [](u32) {},
    .notification = [](const Notification&) {},
    .store = [](const std::vector<TreeNode>&, bool) {},
    .request = [](const RecordedRequest&) {},
    .call = [](const LoggedCall&) {},
    .requestContents = [](const RecordedRequest&) {},
};

Set WithSecretsHidden(const Set& set) {
    // The loop walks the original while the copy changes, so Put cannot disturb the iteration.
    Set shown = set;
    for (const auto& [id, value] : set.Properties()) {
        if (std::ranges::count(kSecrets, id) > 0) {
            shown.Put(id, "(hidden)");
        } else if (value.kind() == PropertyValue::Kind::Sets) {
            std::vector<Set> members = value.Sets();
            for (Set& member : members) member = WithSecretsHidden(member);
            shown.Put(id, {std::move(members), value.type()});
        }
    }
    return shown;
}

}  // namespace standin

// The key-server and certificate commands with one allocation failing at every point in turn.
#include "tests/support/plugin_test.h"

namespace standin {
namespace {

using enum mokcmds;
using testing::AnyOf;
using testing::Eq;
using testing::Le;

constexpr char kMachine[] = R"({"controllers": [{}],
    "platform": {"keyServer": {"profiles": [{}, {"address": "192.0.2.11", "port": 5696}]}}})";

class KeyServerFaults : public PluginTest {
  protected:
    u32 Send(mokcmds command, const Set& request) {
        return rig.Send(command, {.param1 = request, .param8 = CommandSet()});
    }

    // How many allocations the command makes when none fails.
    u64 Allocations(mokcmds command, const Set& request) {
        Boot(kMachine);
        ClearFaults();
        EXPECT_EQ(Send(command, request), 0u);
        return AllocationsAttempted();
    }
};

TEST_F(KeyServerFaults, AnyOneAllocationMayFail) {
    const struct {
        mokcmds command;
        Set request;
    } rows[] = {
        {GetKMSConfiguration, {}},
        {SetKMSConfiguration,
         {{SSPROP_KEY_SERVER_PROFILE_INDEX_U32, 2}, {SSPROP_KEY_SERVER_ADDRESS_STRING, "kms"}}},
        {TestKMSConfiguration, {{SSPROP_KEY_SERVER_PROFILE_INDEX_U32, 1}}},
        {UploadCertificate,
         {{SSPROP_CERTIFICATE_STRING, "QUJDRA=="},
          {SSPROP_CERTIFICATE_STRLEN, 8},
          {SSPROP_CERT_FILE_FORMAT, "Base64"},
          {SSPROP_CERITIFICATE_TYPE, "Client"}}},
        {CreateSelfSignedCert, {{SSPROP_SS_CERT_COMM_NAME, "node"}}},
    };
    constexpr u64 kSamples = 40;
    for (const auto& row : rows) {
        const u64 allocations = Allocations(row.command, row.request);
        for (u64 nth = 1; nth <= allocations; nth += allocations / kSamples + 1) {
            SCOPED_TRACE(std::to_string(static_cast<u32>(row.command)) + ", allocation " +
                         std::to_string(nth));
            Boot(kMachine);
            rig.Forget();
            ClearFaults();
            FailAllocation(nth);
            const u32 status = Send(row.command, row.request);
            // An outcome that could not be posted leaves the command set with the host.
            const bool kept = rig.UnreturnedCommandSets() != 0;
            if (kept) {
                EXPECT_EQ(status, 0xFFFFFFFF);
            } else {
                EXPECT_THAT(status, AnyOf(Eq(0u), Eq(272u)));
            }
            std::vector<Notification> completions = rig.Notifications();
            std::erase_if(completions, [](const Notification& one) { return !one.IsCompletion(); });
            EXPECT_THAT(completions.size(), Le(1u));
            EXPECT_EQ(rig.Leftovers(), "");
        }
    }
}

}  // namespace
}  // namespace standin

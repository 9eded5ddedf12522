// The runner's two reports and its reading of sets, on objects that are planted by hand.
#include "standin/runner/report.h"

#include <nlohmann/json.hpp>

#include "standin/runner/values.h"
#include "tests/support/plugin_test.h"

namespace standin {
namespace {

using testing::AllOf;
using testing::HasSubstr;
using testing::Not;
using testing::ThrowsMessage;

class RunnerReport : public PluginTest {
  protected:
    RunnerReport() {
        const Set healthy{{SSPROP_GLOBAL_CONTROLLERNUM_U32, 0}, {SSPROP_STATUS_U32, 2}};
        const Set controller =
            rig.Plant(SS_OBJ_CONTROLLER, healthy.With({{SSPROP_NAME_STRING, "Adapter"},
                                                       {SSPROP_STATE_U64, 0x1},
                                                       {SSPROP_SECURITY_KEY_ID_STRING, "sesame"}}));
        const Set disk = healthy.With({{SSPROP_CHANNEL_U32, 0},
                                       {SSPROP_ENCLOSUREID_U32, 1},
                                       {SSPROP_SLOT_U32, 3},
                                       {SSPROP_BUS_PROTOCOL_U32, 8},
                                       {SSPROP_MEDIA_TYPE_U32, 1},
                                       {SSPROP_SIZE_U64, 600'127'266'816},
                                       {SSPROP_STATE_U64, 0x4},
                                       {SSPROP_VENDOR_STRING, "VENDOR  "},
                                       {SSPROP_PRODUCT_ID_STRING, "MODEL"}});
        rig.Plant(SS_OBJ_ARRAY_DISK, disk, controller);
        rig.Plant(
            SS_OBJ_ARRAY_DISK,
            disk.With({{SSPROP_SLOT_U32, 4}, {SSPROP_STATE_U64, 0x2}, {SSPROP_STATUS_U32, 4}}),
            controller);
    }

    Set ReadSet(const char* text) {
        const nlohmann::json document = nlohmann::json::parse(text);
        return std::get<Set>(ArgumentReader(&rig).Read(JsonValue(document, "file")).content);
    }
};

std::string Printed(const std::function<void()>& print) {
    testing::internal::CaptureStdout();
    print();
    return testing::internal::GetCapturedStdout();
}

TEST_F(RunnerReport, TheTreeIsATableOfWords) {
    EXPECT_EQ(Printed([&] { TEXT_REPORT.store(rig.Tree(), false); }),
              "OBJECT        KIND     SIZE       STATE   HEALTH    DESCRIPTION\n"
              "Controller 0                      ready   ok        Adapter\n"
              "  Disk 0:1:3  SAS HDD  558.9 GiB  online  ok        VENDOR MODEL\n"
              "  Disk 0:1:4  SAS HDD  558.9 GiB  failed  CRITICAL  VENDOR MODEL\n");
}

TEST_F(RunnerReport, JsonKeysByNameAndNests) {
    const Set keys{{SSPROP_NEXUS_LIST_U32, CONTROLLER_KEYS}};
    const Set disk{{SSPROP_SIZE_U64, 1ULL << 60}, {SSPROP_PARTITION_LIST_SDO, std::vector{keys}}};
    EXPECT_EQ(Printed([&] {
                  JSON_REPORT.store({{disk, 2}}, false);
              }),
              R"({"object":{"SSPROP_SIZE_U64":1152921504606846976,)"
              R"("SSPROP_PARTITION_LIST_SDO":[{"SSPROP_NEXUS_LIST_U32":[24600]}]},"depth":2})"
              "\n");

    const Notification alert(
        {{SSPROP_OBJECT_KEYS_SDO, keys}, {SSPROP_ALERT_STRING1_STRING, "\xFF"}});
    EXPECT_EQ(Printed([&] { JSON_REPORT.notification(alert); }),
              R"({"notification":{"SSPROP_OBJECT_KEYS_SDO":{"SSPROP_NEXUS_LIST_U32":[24600]},)"
              "\"SSPROP_ALERT_STRING1_STRING\":\"\uFFFD\"}}\n");
}

TEST_F(RunnerReport, NeitherFormShowsASecret) {
    const Set result{{SSPROP_CONTROLLER_SECURITY_PASSPHRASE_STRING, "sesame"}};
    const Notification answer(
        {{SSPROP_PAYLOAD_SDO, Set{{SSPROP_RESULT_LIST_SDO, std::vector{result}}}}});
    const auto hidden = AllOf(HasSubstr("(hidden)"), Not(HasSubstr("sesame")));
    for (const Report& report : {TEXT_REPORT, JSON_REPORT}) {
        EXPECT_THAT(Printed([&] { report.store(rig.Tree(), true); }), hidden);
        EXPECT_THAT(Printed([&] { report.notification(answer); }), hidden);
    }
}

TEST_F(RunnerReport, AStoredObjectIsPickedByKeysThatFitItAlone) {
    const Set disk = ReadSet(R"({"SSPROP_SUB_COMMAND_U64": "SS_CMD_UNBLINK", "0x6013": null,
        "stored": {"SSPROP_OBJECT_TYPE_U32": "SS_OBJ_ARRAY_DISK", "SSPROP_SLOT_U32": 4}})");
    EXPECT_THAT(disk, HasProperties({{SSPROP_STATE_U64, 0x2}, {SSPROP_SUB_COMMAND_U64, -11}}));
    EXPECT_THAT(disk, Lacks({SSPROP_SIZE_U64}));
    EXPECT_THAT([&] { ReadSet(R"({"stored": {"SSPROP_OBJECT_TYPE_U32": "0x304"}})"); },
                ThrowsMessage<JsonError>(HasSubstr("2 stored objects")));
}

}  // namespace
}  // namespace standin

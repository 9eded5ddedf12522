#include <sys/wait.h>

#include <cstdlib>
#include <sstream>

#include <gmock/gmock.h>

#include "standin/rig/files.h"

namespace standin {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// The lines that the scenario shows under the step that begins with this narration.
std::vector<std::string> LinesOfStep(const std::string& out, const std::string& narration) {
    const size_t start = out.find("\n# " + narration);
    if (start == std::string::npos) return {};
    std::istringstream stream(out.substr(start + 1));
    std::vector<std::string> lines;
    std::string line;
    std::getline(stream, line);
    while (std::getline(stream, line) && !line.empty()) lines.push_back(line);
    return lines;
}

TEST(SecureControllerScenario, TheKeyIsCreatedAndBothPairsOfForeignDisksAreUnlockedAndImported) {
    const TemporaryFolder folder;
    const std::string out = folder.path() + "/out";
    const std::string command =
        RUNNER " " + ExamplePath("secure-controller.json") + " >" + out + " 2>&1";
    const int status = std::system(command.c_str());
    const std::string shown = ReadFile(out);
    ASSERT_EQ(WEXITSTATUS(status), 0) << shown;

    // The firmware's event confirms the new key; it may reach the host before the completion.
    EXPECT_THAT(LinesOfStep(shown, "The administrator secures the controller with a local key."),
                testing::UnorderedElementsAre(
                    "SetChangeControllerSecurityProperties: SS_STATUS_SUCCESS",
                    "  SS_EVENT_COMMAND_COMPLETE SS_STATUS_SUCCESS",
                    "  SS_EVENT_ALERT SS_ALERT_LOCAL_SECURITY_KEY_CREATED: Controller 0"));
    // The pair that the escrow opens is listed; the pair that needs the key server is not.
    EXPECT_THAT(LinesOfStep(shown, "Which foreign disks can the passphrase of an escrow unlock?"),
                ElementsAre("GetForeignLockedDrives: SS_STATUS_SUCCESS",
                            "  SS_EVENT_COMMAND_COMPLETE SS_STATUS_SUCCESS",
                            "    SSPROP_RESULT_LIST_SDO[0]", "      SSPROP_DISK_LIST = 0:2, 0:3"));
    EXPECT_THAT(LinesOfStep(shown, "It is imported too."),
                testing::Contains(HasSubstr("SS_ALERT_VIRTUAL_DISK_CREATED: Virtual disk 1")));
    // Imported, the disks are this controller's: online, and no longer foreign.
    for (const char* disk : {"0:2 ", "0:3 ", "0:4 ", "0:5 "}) {
        EXPECT_THAT(
            shown.substr(shown.rfind("OBJECT ")),
            HasSubstr(std::string("Disk ") + disk + "     SAS HDD  558.8 GiB  online  ok "));
    }
    EXPECT_THAT(shown, HasSubstr("moved (sda) on 0:2, 0:3"));
    EXPECT_THAT(shown, HasSubstr("served (sdb) on 0:4, 0:5"));
}

}  // namespace
}  // namespace standin

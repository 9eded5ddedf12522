/*
 * Runs the example in a separate process through the shell, then checks only its printed text: the
 * output is cut at the line reporting the import's success, and each half is matched against what
 * should hold before and after it.
 */
#include <sys/wait.h>

#include <cstdlib>

#include <gmock/gmock.h>

#include "standin/rig/files.h"

namespace standin {
namespace {

using testing::HasSubstr;
using testing::Not;

// The example plays as a host would see it: the foreign disks, the preview, and the import that
// makes the archive and its spare this controller's.
TEST(ForeignImportScenario, TheArchiveAndItsSpareAreImported) {
    const TemporaryFolder folder;
    const std::string out = folder.path() + "/out";
    const std::string command = RUNNER " " + ExamplePath("foreign-import.json") + " >" + out +
                                " 2>" + folder.path() + "/err";
    const int status = std::system(command.c_str());
    ASSERT_EQ(WEXITSTATUS(status), 0) << ReadFile(folder.path() + "/err");

    const std::string text = ReadFile(out);
    // The newlines at both ends make this match a whole line, and the first match is the cut. A
    // successful ControllerSimpleOperation added earlier in the example would move the cut ahead
    // of the import.
    const size_t import = text.find("\nControllerSimpleOperation: SS_STATUS_SUCCESS\n");
    ASSERT_NE(import, std::string::npos) << text;
    const std::string before = text.substr(0, import);
    const std::string after = text.substr(import);

    EXPECT_THAT(before, HasSubstr("Disk 0:1:5   SAS HDD  558.8 GiB  foreign"));
    EXPECT_THAT(before, HasSubstr("SSPROP_NAME_STRING = \"archive\""));
    // The preview already gives the name, but the pairing with sdb may appear only after the cut.
    EXPECT_THAT(before, Not(HasSubstr("archive (sdb)")));

    EXPECT_THAT(after, HasSubstr("SS_ALERT_FOREIGN_CONFIG_IMPORTED: Controller 0\n"));
    EXPECT_THAT(after, HasSubstr("SS_EVENT_COMMAND_COMPLETE SS_STATUS_SUCCESS\n"));
    EXPECT_THAT(after, HasSubstr(" archive (sdb) on 0:1:2, 0:1:3, 0:1:4\n"));
    EXPECT_THAT(after, HasSubstr("Disk 0:1:5   SAS HDD  558.8 GiB  ready, global spare"));
    EXPECT_THAT(after, Not(HasSubstr("foreign ")));
    EXPECT_THAT(after, HasSubstr("Terminate: SS_STATUS_SUCCESS\n"));
}

}  // namespace
}  // namespace standin

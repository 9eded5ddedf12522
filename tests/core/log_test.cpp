/*
 * Checks that dumping a property set hides its secrets, nested ones included, and leaves the set
 * unchanged.
 */
#include "sasmok/core/log.h"

#include "tests/support/internals_test.h"

namespace standin {
namespace {

using testing::IsEmpty;

using Log = InternalsTest;

TEST_F(Log, ADumpShowsNoSecretAtAnyDepthAndLeavesTheSetAlone) {
    const Set disk{{SSPROP_SECURITY_KEY_ID_STRING, "hush-id"}, {SSPROP_NAME_STRING, "visible"}};
    const Set before{{SSPROP_CONTROLLER_SECURITY_PASSPHRASE_STRING, "hush-phrase"},
                     {SSPROP_RESULT_LIST_SDO, std::vector{disk}}};
    const HostSet set(before);
    sasmok::DumpSet(set);
    // Shows that the dump reached the nested disk, so the missing secrets were not merely cut off.
    EXPECT_TRUE(rig.Logged("visible"));
    EXPECT_THAT(rig.LogLines("hush"), IsEmpty());
    EXPECT_EQ(set.Read(), before);
}

}  // namespace
}  // namespace standin

// The plug-in and the simulated drives share their declarations of the standard pages, so a mistake
// there would go unseen by both. Here sg3-utils and hdparm decode the very bytes that the plug-in
// was given, and must read what it published.

#include <cstdlib>

#include "sasmok/core/text.h"
#include "sasmok/properties/drive_health.h"
#include "sasmok/properties/drive_identity.h"
#include "tests/properties/drive_fixture.h"

namespace standin {
namespace {

using testing::ContainsRegex;
using testing::HasSubstr;

class IndependentDecoders : public DriveTest {
  protected:
    // Keeps the data of every reply that succeeds.
    void Capture(const RequestMatch& command, size_t dataOffset) {
        replies.clear();
        AlterReply(command, [=, this](Reply& reply) {
            if (reply.status == 0)
                replies.emplace_back(reply.data.begin() + dataOffset, reply.data.end());
        });
    }

    // What the tool prints when its last argument is a file of hexadecimal numbers, each of `width`
    // bytes.
    std::string Decode(const std::string& tool, const Bytes& page, size_t width = 1) const {
        std::string hex;
        for (size_t i = 0; i < page.size(); i += width) {
            if (width == 2) hex += sasmok::Format("%02x", page[i + 1]);
            hex += sasmok::Format("%02x%c", page[i], (i + width) % 16 == 0 ? '\n' : ' ');
        }
        const std::string input = folder.path() + "/page";
        const std::string output = folder.path() + "/decoded";
        WriteFile(input, hex);
        const std::string command =
            "PATH=$PATH:/usr/sbin:/sbin " + tool + "'" + input + "' >'" + output + "' 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << command << '\n' << ReadFile(output);
        return ReadFile(output);
    }

    // A line with the label and then exactly the published text.
    testing::Matcher<std::string> Shows(const std::string& label, PropertyId id) const {
        return ContainsRegex(label + ": +" + disk.String(id).value_or("(not published)") + " *\n");
    }

    const RequestMatch toTheDrive = RequestMatch(SL_SCSI_PASSTHRU).OnTarget(kDeviceId);
    TemporaryFolder folder;
    std::vector<Bytes> replies;
};

TEST_F(IndependentDecoders, AgreeOnAStandardInquiry) {
    Drive drive = NewDrive(MR_PD_INTERFACE_SAS);
    drive.identity = {"ACME", "SPINNER 600", "Z1X2C3V4", "A0B1"};
    drive.identity.vendorPage = false;
    Plug(drive);
    Capture(toTheDrive, kScsiData);
    Discover();

    ASSERT_FALSE(replies.empty());
    const std::string decoded = Decode("sg_inq --vendor --inhex=", replies.back());
    EXPECT_THAT(decoded, HasSubstr("Peripheral device type: disk"));
    EXPECT_THAT(decoded, Shows("Vendor identification", SSPROP_VENDOR_STRING));
    EXPECT_THAT(decoded, Shows("Product identification", SSPROP_PRODUCT_ID_STRING));
    EXPECT_THAT(decoded, Shows("Product revision level", SSPROP_FIRMWARE_REVISION_STRING));
    EXPECT_THAT(decoded, Shows("Vendor specific", SSPROP_SERIAL_NUMBER_STRING));
}

TEST_F(IndependentDecoders, AgreeOnTheLogPages) {
    for (const bool failing : {false, true}) {
        Drive drive = NewDrive(MR_PD_INTERFACE_SAS);
        drive.health = {.predictedFailures = failing, .lifeRemaining = 0x4B};
        Plug(drive);
        Capture(toTheDrive, kScsiData);
        Discover();
        Run(sasmok::sasGetAdiskSMARTInfo);

        EXPECT_THAT(Decode("sg_logs --in=", replies.at(0)), ContainsRegex("0x2f +Informational"));
        const std::string decoded = Decode("sg_logs --in=", replies.at(1));
        EXPECT_EQ(disk[SSPROP_STATUS_U32], failing ? 3 : 2);
        EXPECT_THAT(decoded, HasSubstr(failing ? "IE asc = 0x5d," : "IE asc = 0x0,"));
        // The life parameter is the maker's own, so the tool finds it but shows only its bytes.
        EXPECT_EQ(disk[SSPROP_LIFE_REMAINING_U32], 0x4B);
        EXPECT_THAT(decoded, ContainsRegex("parameter code = 0xf5.*00 f5 03 05 00 00 00 00 +4b"));
    }
}

TEST_F(IndependentDecoders, AgreeOnAtaIdentify) {
    for (const bool solidStateWithCache : {false, true}) {
        Drive drive =
            NewDrive(MR_PD_INTERFACE_SATA, solidStateWithCache ? MR_PD_MEDIA_SSD : MR_PD_MEDIA_HDD);
        drive.identity = {"", "ACME QUIET 480G", "Q1W2E3R4T", "FW12345"};
        drive.health.writeCache = solidStateWithCache;
        Plug(drive);
        Capture(SL_STP_PASSTHRU, kStpData);
        Discover();
        Run(sasmok::getSATAdiskCache, 0x1F47);

        const std::string decoded = Decode("hdparm --Istdin <", replies.at(0), 2);
        const auto says = [&](const char* text) { return decoded.find(text) != decoded.npos; };
        EXPECT_THAT(decoded, HasSubstr("Checksum: correct"));
        EXPECT_THAT(decoded, Shows("Model Number", SSPROP_PRODUCT_ID_STRING));
        EXPECT_THAT(decoded, Shows("Serial Number", SSPROP_SERIAL_NUMBER_STRING));
        EXPECT_THAT(decoded, Shows("Firmware Revision", SSPROP_FIRMWARE_REVISION_STRING));
        EXPECT_EQ(says("Solid State Device"), solidStateWithCache);
        EXPECT_EQ(says("*\tWrite cache"), solidStateWithCache);
        EXPECT_EQ(sasmok::IsSATASSDDisk(kDeviceId, cid) == 0, solidStateWithCache);
        EXPECT_EQ(disk[SSPROP_DISK_WRITE_CACHE_U32], solidStateWithCache ? 1 : 2);
    }
}

}  // namespace
}  // namespace standin

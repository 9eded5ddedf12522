#include "platform/hardware/key_server.h"
#include "standin/hardware/control.h"
#include "tests/support/plugin_test.h"

namespace standin {
namespace {

using enum mokcmds;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::SizeIs;

constexpr char kWrite[] = "ZQHIPMSetQOBExtendedConfigParameter";
constexpr char kMachine[] = R"({"controllers": [{}]})";

std::vector<u8> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// A binary file, zeros included.
std::vector<u8> Pkcs12File() {
    std::vector<u8> file(700);
    for (size_t i = 0; i < file.size(); ++i) file[i] = static_cast<u8>(i * 7);
    return file;
}

class Certificates : public PluginTest {
  protected:
    void Start(const std::string& machine = kMachine, const RigOptions& options = {}) {
        Boot(machine, options);
        rig.Forget();
        ResetHardware();
    }

    u32 Send(mokcmds command, const Set& request) {
        return rig.Send(command, {.param1 = request, .param8 = CommandSet()});
    }

    // The command's answer held `status` under `list`, and an alert told of its outcome.
    void ExpectOutcome(PropertyId list, u32 status, u32 alert) {
        std::vector<Notification> sent = rig.Notifications();
        std::vector<Notification> completions = sent;
        std::erase_if(completions, [](const Notification& one) { return !one.IsCompletion(); });
        ASSERT_THAT(completions, SizeIs(1));
        EXPECT_EQ(completions[0].status, status);
        EXPECT_EQ(completions[0].payload.Numbers(list), std::vector<u32>{status});
        EXPECT_EQ(completions[0].payload.Type(list), SDO_TYPE_U32_ARRAY);
        EXPECT_EQ(rig.UnreturnedCommandSets(), 0u);
        std::erase_if(sent, [](const Notification& one) { return !one.IsAlert(); });
        ASSERT_THAT(sent, SizeIs(1));
        EXPECT_EQ(sent[0].alert, alert);
        EXPECT_FALSE(sent[0].keys);
    }

    static RemoteAccess Remote() {
        RemoteAccess remote;
        WithMachine([&](Machine& machine) { remote = machine.platform.remoteAccess; });
        return remote;
    }

    static std::vector<HardwareCall> Writes() {
        std::vector<HardwareCall> calls = HardwareCalls();
        std::erase_if(calls, [](const HardwareCall& call) { return call.entry != kWrite; });
        return calls;
    }
};

Set Upload(const PropertyValue& certificate, u32 length, const char* format, const char* type,
           const char* password = "") {
    return {{SSPROP_CERTIFICATE_STRING, certificate},
            {SSPROP_CERTIFICATE_STRLEN, length},
            {SSPROP_CERT_FILE_FORMAT, format},
            {SSPROP_CERITIFICATE_TYPE, type},
            {SSPROP_ENCRYPTION_PASSWORD, password}};
}

TEST_F(Certificates, ABase64ClientCertificateGoesAsItsLengthAndItsText) {
    Start();
    const std::string text = "MIIBszCCAVmgAwIBAgIUQ2VydGlmaWNhdGU=";
    EXPECT_EQ(Send(UploadCertificate, Upload(text, text.size(), "Base64", "Client")), 0u);
    ExpectOutcome(SSPROP_CERT_UPLOAD_STATUS_LIST_U32, 0, 0x973);

    const std::vector<HardwareCall> writes = Writes();
    ASSERT_THAT(writes, SizeIs(1));
    EXPECT_EQ(writes[0].token, QOB_TOKEN_CERTIFICATE);
    EXPECT_EQ(writes[0].index, KMC_INDEX);
    EXPECT_EQ(writes[0].enterprise, 32473u);
    // The header, then the length and the text: the certificate's length and 2.
    const size_t size = 5 + 2 + text.size();
    ASSERT_EQ(writes[0].data.size(), size);
    EXPECT_EQ(writes[0].wanted, size);
    EXPECT_EQ(std::vector<u8>(writes[0].data.begin(), writes[0].data.begin() + 7),
              (std::vector<u8>{static_cast<u8>(size), 0, 0, 0xFF, 0xFF,
                               static_cast<u8>(text.size()), 0}));
    const Certificate kept = Remote().certificates.at(KMC_INDEX);
    EXPECT_EQ(kept.file, Bytes(text));
    EXPECT_EQ(kept.type, BASE64_TYPE);
}

TEST_F(Certificates, APkcs12ServerCertificateGoesWithItsPassword) {
    Start();
    const std::vector<u8> file = Pkcs12File();
    const Set request = Upload(PropertyValue::Raw(SDO_TYPE_STRING, file), file.size(), "PKCS12",
                               "Server", "s3cret-pin");
    EXPECT_EQ(Send(UploadCertificate, request), 0u);
    ExpectOutcome(SSPROP_CERT_UPLOAD_STATUS_LIST_U32, 0, 0x973);
    const Certificate kept = Remote().certificates.at(KMS_INDEX);
    EXPECT_EQ(kept.file, file);
    EXPECT_EQ(kept.type, PKCS12_TYPE);
    EXPECT_EQ(kept.password, "s3cret-pin");
    EXPECT_EQ(Writes().at(0).data.size(), 5 + 2 + file.size() + 2 + 10);

    // Anything but "Base64" is PKCS#12, and anything but "Client" a server's.
    Start();
    EXPECT_EQ(Send(UploadCertificate, Upload("ABCD", 4, "base64", "client", "pin")), 0u);
    EXPECT_EQ(Remote().certificates.at(KMS_INDEX).type, PKCS12_TYPE);
}

TEST_F(Certificates, ACertificateThatIsMissingCutOrWithoutItsPasswordIsNotSent) {
    const std::string longest(3072, 'Q');
    const Set refused[] = {
        Upload("ABCD", 4, "PKCS12", "Server"),
        Upload(longest + "Q", 3073, "Base64", "Client"),
        Upload(longest, 3073, "Base64", "Client"),
        Upload("ABCD", 40, "Base64", "Client"),
        Upload("ABCD", 0, "Base64", "Client"),
        Upload("ABCD", 4, "Base64", "Client").Without({SSPROP_CERTIFICATE_STRING}),
        Upload("ABCD", 4, "Base64", "Client").Without({SSPROP_CERTIFICATE_STRLEN}),
    };
    for (const Set& request : refused) {
        Start();
        EXPECT_EQ(Send(UploadCertificate, request), 0u);
        ExpectOutcome(SSPROP_CERT_UPLOAD_STATUS_LIST_U32, IPMI_INVALID_INPUT_PARAM, 0x974);
        EXPECT_THAT(Writes(), IsEmpty());
    }
    // The longest that may be sent.
    Start();
    EXPECT_EQ(Send(UploadCertificate, Upload(longest, 3072, "Base64", "Client")), 0u);
    ExpectOutcome(SSPROP_CERT_UPLOAD_STATUS_LIST_U32, 0, 0x973);
    EXPECT_EQ(Remote().certificates.at(KMC_INDEX).file.size(), 3072u);
}

TEST_F(Certificates, APasswordIsTakenOnlyWhereItEndsInsideItsBuffer) {
    // 256 bytes without a terminator: nothing says where the password ends.
    Start();
    const Set unterminated =
        Upload("ABCD", 4, "PKCS12", "Server")
            .With({{SSPROP_ENCRYPTION_PASSWORD,
                    PropertyValue::Raw(SDO_TYPE_STRING, std::vector<u8>(256, 'p'))}});
    EXPECT_EQ(Send(UploadCertificate, unterminated), 0u);
    ExpectOutcome(SSPROP_CERT_UPLOAD_STATUS_LIST_U32, IPMI_INVALID_INPUT_PARAM, 0x974);
    EXPECT_THAT(Writes(), IsEmpty());

    // The longest that ends in time.
    Start();
    const std::string longest(255, 'p');
    EXPECT_EQ(Send(UploadCertificate, Upload("ABCD", 4, "PKCS12", "Server", longest.c_str())), 0u);
    ExpectOutcome(SSPROP_CERT_UPLOAD_STATUS_LIST_U32, 0, 0x973);
    EXPECT_EQ(Remote().certificates.at(KMS_INDEX).password, longest);
}

TEST_F(Certificates, ASelfSignedCertificateIsGeneratedForItsSubject) {
    Start();
    const Set subject{
        {SSPROP_SS_CERT_COMM_NAME, "storage-node-4"}, {SSPROP_SS_CERT_ORG_NAME, "Example Org"},
        {SSPROP_SS_CERT_ORG_UNIT, "Storage"},         {SSPROP_SS_CERT_LOCALITY, "Springfield"},
        {SSPROP_SS_CERT_STATE_NAME, "Nowhere"},       {SSPROP_SS_CERT_COUNTRY, "XY"},
        {SSPROP_SS_CERT_EMAILID, "admin@example.org"}};
    EXPECT_EQ(Send(CreateSelfSignedCert, subject), 0u);
    ExpectOutcome(SSPROP_SS_CERT_STATUS_LIST_U32, 0, 0x975);
    const RemoteAccess remote = Remote();
    EXPECT_EQ(remote.generated, 1u);
    EXPECT_EQ(remote.selfSigned,
              (std::vector<std::string>{"storage-node-4", "Example Org", "Storage", "Springfield",
                                        "Nowhere", "XY", "admin@example.org"}));
    const std::vector<HardwareCall> writes = Writes();
    ASSERT_THAT(writes, SizeIs(2));
    EXPECT_EQ(writes[0].token, QOB_TOKEN_CERT_SUBJECT);
    EXPECT_EQ(writes[0].index, QOB_INDEX_CERT_SUBJECT);
    EXPECT_EQ(writes[1].token, QOB_TOKEN_GENERATE_CERT);
    EXPECT_EQ(writes[1].index, 0);
    EXPECT_EQ(writes[1].data, (std::vector<u8>{6, 0, 0, 0xFF, 0xFF, 0x11}));

    // Without any field, each is a zero length.
    Start();
    EXPECT_EQ(Send(CreateSelfSignedCert, {}), 0u);
    ExpectOutcome(SSPROP_SS_CERT_STATUS_LIST_U32, 0, 0x975);
    EXPECT_EQ(Writes().at(0).data,
              (std::vector<u8>{16, 0, 0, 0xFF, 0xFF, 0x00, 0x04, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

// Each text is read into 32 bytes. One that does not fit is refused before anything is sent: read
// as missing, it would go out empty and the certificate would be made for another subject.
TEST_F(Certificates, ASubjectTextOfMoreThan31CharactersIsRefused) {
    const struct {
        PropertyId field;
        std::size_t length;
    } cases[] = {
        {SSPROP_SS_CERT_COMM_NAME, 32},  {SSPROP_SS_CERT_ORG_NAME, 32},
        {SSPROP_SS_CERT_ORG_UNIT, 32},   {SSPROP_SS_CERT_LOCALITY, 32},
        {SSPROP_SS_CERT_STATE_NAME, 32}, {SSPROP_SS_CERT_COUNTRY, 32},
        {SSPROP_SS_CERT_EMAILID, 32},    {SSPROP_SS_CERT_COMM_NAME, 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.field << std::dec << ", " << c.length);
        Start();
        const Set subject{{SSPROP_SS_CERT_COMM_NAME, "node"},
                          {c.field, std::string(c.length, 'x')}};
        EXPECT_EQ(Send(CreateSelfSignedCert, subject), 0u);
        ExpectOutcome(SSPROP_SS_CERT_STATUS_LIST_U32, IPMI_INVALID_BUF_LEN, 0x976);
        EXPECT_THAT(Writes(), IsEmpty());
    }

    // The longest that fits, in every field but the country code, which has four bytes.
    Start();
    const std::string longest(31, 'l');
    const Set subject{{SSPROP_SS_CERT_COMM_NAME, longest},  {SSPROP_SS_CERT_ORG_NAME, longest},
                      {SSPROP_SS_CERT_ORG_UNIT, longest},   {SSPROP_SS_CERT_LOCALITY, longest},
                      {SSPROP_SS_CERT_STATE_NAME, longest}, {SSPROP_SS_CERT_COUNTRY, "XY"},
                      {SSPROP_SS_CERT_EMAILID, longest}};
    EXPECT_EQ(Send(CreateSelfSignedCert, subject), 0u);
    ExpectOutcome(SSPROP_SS_CERT_STATUS_LIST_U32, 0, 0x975);
    EXPECT_EQ(Remote().selfSigned, (std::vector<std::string>{longest, longest, longest, longest,
                                                             longest, "XY", longest}));
    EXPECT_EQ(Remote().generated, 1u);
}

TEST_F(Certificates, ARefusedSubjectGeneratesNothing) {
    Start();
    EXPECT_EQ(Send(CreateSelfSignedCert,
                   {{SSPROP_SS_CERT_COMM_NAME, "node"}, {SSPROP_SS_CERT_COUNTRY, "ABCDE"}}),
              0u);
    ExpectOutcome(SSPROP_SS_CERT_STATUS_LIST_U32, IPMI_INVALID_BUF_LEN, 0x976);
    EXPECT_THAT(Writes(), IsEmpty());

    // A subject that the remote access controller refuses.
    Start(R"({"controllers": [{}], "platform": {"remoteAccess": {"refusal": 195}}})");
    EXPECT_EQ(Send(CreateSelfSignedCert, {{SSPROP_SS_CERT_COMM_NAME, "node"}}), 0u);
    ExpectOutcome(SSPROP_SS_CERT_STATUS_LIST_U32, 195, 0x976);
    EXPECT_THAT(Writes(), SizeIs(1));
    EXPECT_EQ(Remote().generated, 0u);
}

TEST_F(Certificates, TheEnterpriseNumberIsASetting) {
    const char* machine =
        R"({"controllers": [{}], "platform": {"remoteAccess": {"enterpriseNumber": 4242}}})";
    Start(machine);
    EXPECT_EQ(Send(CreateSelfSignedCert, {{SSPROP_SS_CERT_COMM_NAME, "node"}}), 0u);
    ExpectOutcome(SSPROP_SS_CERT_STATUS_LIST_U32, 0xCC, 0x976);

    Start(machine, {.settings = {{"sasmok", "EnterpriseNumber", "4242"}}});
    EXPECT_EQ(Send(CreateSelfSignedCert, {{SSPROP_SS_CERT_COMM_NAME, "node"}}), 0u);
    ExpectOutcome(SSPROP_SS_CERT_STATUS_LIST_U32, 0, 0x975);
    EXPECT_EQ(Writes().at(1).enterprise, 4242u);

    // A number that is no 3-byte number counts as none.
    for (const char* value : {"16777216", "42x", "0", ""}) {
        Start(kMachine, {.settings = {{"sasmok", "EnterpriseNumber", value}}});
        EXPECT_EQ(Send(UploadCertificate, Upload("ABCD", 4, "Base64", "Client")), 0u);
        EXPECT_EQ(Writes().at(0).enterprise, 32473u) << value;
    }
}

TEST_F(Certificates, WithoutTheLibraryBothCommandsFail) {
    for (const char* platform : {R"({"absentLibraries": ["libzqhipm.so.10"]})",
                                 R"({"absentEntries": ["ZQHIPMSetQOBExtendedConfigParameter"]})"}) {
        Start(R"({"controllers": [{}], "platform": )" + std::string(platform) + "}");
        EXPECT_EQ(Send(UploadCertificate, Upload("ABCD", 4, "Base64", "Client")), 0u);
        ExpectOutcome(SSPROP_CERT_UPLOAD_STATUS_LIST_U32, 2281, 0x974);
        rig.Forget();
        EXPECT_EQ(Send(CreateSelfSignedCert, {{SSPROP_SS_CERT_COMM_NAME, "node"}}), 0u);
        ExpectOutcome(SSPROP_SS_CERT_STATUS_LIST_U32, 2281, 0x976);
        EXPECT_THAT(Writes(), IsEmpty());
    }
}

TEST_F(Certificates, NeitherCertificateNorPasswordReachesTheLog) {
    Start();
    const std::string text = "TUlJQnN6Q0NBVm1nQXdJQkFnSVVRMlZ5ZEdsbWFXTmhkR1U9";
    ASSERT_EQ(Send(UploadCertificate, Upload(text, text.size(), "PKCS12", "Server", "hunter22")),
              0u);
    const std::vector<std::string> lines = rig.LogLines();
    ASSERT_THAT(lines, Not(IsEmpty()));
    for (const std::string& line : lines) {
        EXPECT_THAT(line, Not(HasSubstr("hunter22")));
        EXPECT_THAT(line, Not(HasSubstr(text.substr(0, 12))));
    }
}

}  // namespace
}  // namespace standin

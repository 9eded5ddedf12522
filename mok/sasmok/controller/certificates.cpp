#include "sasmok/controller/certificates.h"

#include <string.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <string>
#include <string_view>

#include "sasmok/controller/management_controller.h"
#include "sasmok/core/bounds.h"
#include "sasmok/core/event_queue.h"
#include "sasmok/core/host_memory.h"
#include "sasmok/core/log.h"
#include "sasmok/core/settings.h"
#include "sasmok/core/slots.h"
#include "sasmok/core/store.h"

namespace sasmok {
namespace {

// The maker's enterprise number goes into every token. Without a setting, the number reserved for
// documentation.
constexpr Setting kEnterpriseNumber{SETTINGS_OWN, "EnterpriseNumber", sizeof "16777215"};
constexpr u32 kDocumentationEnterpriseNumber = 32473;
constexpr u32 kLargestEnterpriseNumber = 0xFFFFFF;  // 3 bytes

// Room for the key size and every field at its longest.
constexpr size_t kSubjectRecordSize = 1560;
static_assert(sizeof(u32) + sizeof(_QKMSslCfg) <= kSubjectRecordSize);

// The host's texts, and the buffers that they are read into.
constexpr size_t kPasswordSize = 256;
constexpr size_t kFormatSize = 32;
constexpr size_t kCertificateTypeSize = 16;
constexpr size_t kSubjectFieldSize = 32;
constexpr size_t kComparedLength = 6;
constexpr std::string_view kBase64 = "Base64";
constexpr std::string_view kClient = "Client";

u32 EnterpriseNumber() {
    const std::string text = FindSetting(kEnterpriseNumber).value_or("");
    u32 number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || number == 0 ||
        number > kLargestEnterpriseNumber) {
        return kDocumentationEnterpriseNumber;
    }
    return number;
}

// Wiped when it goes: it may hold a certificate's private key or its password.
struct WipedBuffer {
    explicit WipedBuffer(size_t size) : buffer(HostBuffer::Allocate(size)) {}
    ~WipedBuffer() {
        const std::span<u8> bytes = buffer.bytes();
        if (!bytes.empty()) explicit_bzero(bytes.data(), bytes.size());
    }
    WipedBuffer(const WipedBuffer&) = delete;
    WipedBuffer& operator=(const WipedBuffer&) = delete;

    HostBuffer buffer;
};

// The field's bytes, when the property is there and fits; the buffer is left zero otherwise.
size_t ReadField(const SDOConfig* request, PropertyId id, std::span<char> buffer,
                 const char* function) {
    u32 size = static_cast<u32>(buffer.size());
    if (SMSDOConfigGetDataByID(request, id, nullptr, buffer.data(), &size) != 0) {
        DebugPrint("SASMOK:%s: property 0x%x is missing or too long", function, id);
        return 0;
    }
    return size;
}

bool StartsWith(std::span<const char> buffer, std::string_view word) {
    return std::string_view(buffer.data(), std::min(buffer.size(), kComparedLength)) == word;
}

// A field of the subject record: its length and bytes, or a single zero when it is not wanted.
u8* PutSubjectField(u8* at, u16 fieldMask, u16 bit, u8 length, const char* text) {
    if (!(fieldMask & bit)) {
        *at = 0;
        return at + 1;
    }
    *at++ = length;
    return std::copy_n(text, length, at);
}

size_t BuildSubject(const _QKMSslCfg& subject, u16 fieldMask, std::span<u8> record) {
    const u32 keySize = QOB_SUBJECT_KEY_SIZE;
    std::memcpy(record.data(), &keySize, sizeof keySize);
    u8* at = record.data() + sizeof keySize;
    at = PutSubjectField(at, fieldMask, QOB_SUBJECT_COMMON_NAME, subject.commonNameLength,
                         subject.commonName);
    at = PutSubjectField(at, fieldMask, QOB_SUBJECT_ORGANISATION, subject.organisationLength,
                         subject.organisation);
    at = PutSubjectField(at, fieldMask, QOB_SUBJECT_ORGANISATIONAL_UNIT, subject.unitLength,
                         subject.unit);
    at = PutSubjectField(at, fieldMask, QOB_SUBJECT_LOCALITY, subject.localityLength,
                         subject.locality);
    at = PutSubjectField(at, fieldMask, QOB_SUBJECT_STATE, subject.stateLength, subject.state);
    at =
        PutSubjectField(at, fieldMask, QOB_SUBJECT_COUNTRY, subject.countryLength, subject.country);
    at = PutSubjectField(at, fieldMask, QOB_SUBJECT_EMAIL, subject.emailLength, subject.email);
    return at - record.data();
}

// The list of one status that a command answers with. SS_STATUS_ERROR when it is lost.
u32 PostStatus(const char* function, u32 method, PropertyId list, s32 status, _mokmulti* inp) {
    const u32 outcome = static_cast<u32>(status);
    OwnedSet answer = TryNewSet();
    if (answer) {
        const u32 statuses[] = {outcome};
        Contained(function, [&] { PutU32List(answer.get(), list, statuses); });
    }
    const bool posted = PostMethod(function, method, outcome, std::move(answer), CommandSetOf(inp));
    return posted ? SS_STATUS_SUCCESS : SS_STATUS_ERROR;
}

void SendOutcomeAlert(const char* function, u32 alert) {
    Contained(function, [&] {
        const u32 status = SendNotification(NewAlertNotification(alert));
        DebugPrint("SASMOK:%s: RalSendNotification returns %u", function, status);
    });
}

// Reads the certificate and its password into `file` and `password`, and uploads them.
s32 UploadRequested(const SDOConfig* request, _QKMCertFile* file, std::span<char> password) {
    std::array<char, kFormatSize> format{};
    std::array<char, kCertificateTypeSize> type{};
    // One byte more, for the terminator of a text of the longest length.
    const std::span<char> text(file->buffer, QKM_LONGEST_CERTIFICATE + 1);
    const size_t given = ReadField(request, SSPROP_CERTIFICATE_STRING, text, "uploadcertificate");
    ReadField(request, SSPROP_ENCRYPTION_PASSWORD, password, "uploadcertificate");
    // A password that fills its buffer has no end to find: there is none.
    if (std::ranges::find(password, '\0') == password.end()) {
        DebugPrint("SASMOK:uploadcertificate: the password is too long");
        explicit_bzero(password.data(), password.size());
    }
    ReadField(request, SSPROP_CERT_FILE_FORMAT, format, "uploadcertificate");
    ReadField(request, SSPROP_CERITIFICATE_TYPE, type, "uploadcertificate");
    const std::optional<u32> length = FindU32(request, SSPROP_CERTIFICATE_STRLEN);
    if (!length) DebugPrint("SASMOK:uploadcertificate: the certificate's length is missing");

    // Bytes that the host did not send would go as zeros.
    const size_t wanted = length.value_or(0);
    file->filelen = wanted <= given ? static_cast<u16>(wanted) : 0;
    const _QKMCertType fileType = StartsWith(format, kBase64) ? BASE64_TYPE : PKCS12_TYPE;
    const _KMIndex index = StartsWith(type, kClient) ? KMC_INDEX : KMS_INDEX;
    const char* pin = password.front() != '\0' ? password.data() : nullptr;
    return UploadQKMCert(file, index, fileType, pin);
}

// The text of a subject field, empty when the host left it out; none when it is longer than its
// field, which would otherwise go out as empty and make a certificate for a subject not asked for.
std::optional<std::string_view> SubjectText(const SDOConfig* request, PropertyId id,
                                            std::span<char> buffer) {
    if (!Has(request, id)) return std::string_view();
    u32 size = static_cast<u32>(buffer.size());
    const u32 status = SMSDOConfigGetDataByID(request, id, nullptr, buffer.data(), &size);
    if (status != 0) return std::nullopt;  // too long for the buffer
    const std::string_view text = FixedText(buffer);
    if (text.size() == buffer.size()) return std::nullopt;  // it fills the field with no end
    return text;
}

// The seven texts, each with the length of what is used of it. False, with nothing left to send,
// when one of them is too long.
bool ReadSubject(const SDOConfig* request, _QKMSslCfg* subject) {
    struct Field {
        PropertyId id;
        u8* length;
        std::span<char> text;
    };
    const Field fields[] = {
        {SSPROP_SS_CERT_COMM_NAME, &subject->commonNameLength, subject->commonName},
        {SSPROP_SS_CERT_ORG_NAME, &subject->organisationLength, subject->organisation},
        {SSPROP_SS_CERT_ORG_UNIT, &subject->unitLength, subject->unit},
        {SSPROP_SS_CERT_LOCALITY, &subject->localityLength, subject->locality},
        {SSPROP_SS_CERT_STATE_NAME, &subject->stateLength, subject->state},
        {SSPROP_SS_CERT_COUNTRY, &subject->countryLength, subject->country},
        {SSPROP_SS_CERT_EMAILID, &subject->emailLength, subject->email},
    };
    for (const Field& field : fields) {
        std::array<char, kSubjectFieldSize> buffer{};
        const std::optional<std::string_view> text = SubjectText(request, field.id, buffer);
        if (!text) {
            DebugPrint("SASMOK:createselfsignedcert: property 0x%x is longer than %u characters",
                       field.id, static_cast<unsigned>(kSubjectFieldSize - 1));
            return false;
        }
        *field.length = static_cast<u8>(text->size());
        // A country code that does not fit is refused when the subject is sent.
        if (text->size() <= field.text.size()) std::ranges::copy(*text, field.text.begin());
    }
    return true;
}

}  // namespace

s32 setQobExtCfgParam(u8 tokenID, u16 index, u8 tokenVersion, u16 validFieldMask, u16 dataLength,
                      const u8* data) {
    if (!data) return IPMI_INVALID_INPUT_PARAM;
    const auto write = IPMI_ENTRY(ZQHIPMSetQOBExtendedConfigParameter);
    if (!write) return SS_STATUS_KEY_SERVER_COMMUNICATION_ERROR;
    const size_t size = sizeof(QOB_TOKEN_HEADER) + dataLength;
    const WipedBuffer token(size);
    if (!token.buffer) return IPMI_MEM_ALLOC_FAILED;
    const QOB_TOKEN_HEADER header{
        .size = static_cast<u16>(size), .version = tokenVersion, .validFields = validFieldMask};
    const std::span<u8> bytes = token.buffer.bytes();
    std::memcpy(bytes.data(), &header, sizeof header);
    std::copy_n(data, dataLength, bytes.begin() + sizeof header);
    u16 written = 0;
    const s32 status =
        write(IPMI_CHANNEL, 0, IPMI_QOB_NETFN_LUN, IPMI_QOB_SET_EXTENDED_CONFIG, EnterpriseNumber(),
              0, tokenID, static_cast<u8>(index), 0, static_cast<u16>(size), &written, 0,
              bytes.data(), IPMI_DEFAULT_TIMEOUT);
    DebugPrint("SASMOK:setQobExtCfgParam: token %u of %u bytes returns %d", tokenID,
               static_cast<unsigned>(size), status);
    return status;
}

s32 ConfigureSelfSignedCertParams(const _QKMSslCfg* subject, u16 fieldMask) {
    if (!subject) return IPMI_INVALID_INPUT_PARAM;
    if (subject->countryLength > QOB_COUNTRY_SIZE) return IPMI_INVALID_BUF_LEN;
    const HostBuffer record = HostBuffer::Allocate(kSubjectRecordSize);
    if (!record) return IPMI_MEM_ALLOC_FAILED;
    const size_t length = BuildSubject(*subject, fieldMask, record.bytes());
    return setQobExtCfgParam(QOB_TOKEN_CERT_SUBJECT, QOB_INDEX_CERT_SUBJECT, 0, fieldMask,
                             static_cast<u16>(length), record.bytes().data());
}

s32 GenerateSelfSignedCert() {
    const u8 generate = QOB_GENERATE_SELF_SIGNED;
    return setQobExtCfgParam(QOB_TOKEN_GENERATE_CERT, QOB_INDEX_GENERATE_CERT, 0,
                             QOB_ALL_FIELDS_VALID, sizeof generate, &generate);
}

s32 CreateQKMSelfSignedCert(const _QKMSslCfg* subject, u16 fieldMask) {
    const s32 status = ConfigureSelfSignedCertParams(subject, fieldMask);
    if (status != 0) {
        DebugPrint("SASMOK:CreateQKMSelfSignedCert: the subject was refused with %d", status);
        return status;
    }
    return GenerateSelfSignedCert();
}

s32 UploadQKMCert(const _QKMCertFile* file, _KMIndex index, _QKMCertType type,
                  const char* pkcsPin) {
    if (!file || file->filelen == 0 || file->filelen > QKM_LONGEST_CERTIFICATE) {
        return IPMI_INVALID_INPUT_PARAM;
    }
    const std::string_view password = pkcsPin ? std::string_view(pkcsPin) : "";
    if (type == PKCS12_TYPE && (password.empty() || password.size() > UINT8_MAX)) {
        return IPMI_INVALID_INPUT_PARAM;
    }
    const size_t trailer = type == PKCS12_TYPE ? 2 + password.size() : 0;
    const size_t length = sizeof file->filelen + file->filelen + trailer;
    const WipedBuffer record(length);
    if (!record.buffer) return IPMI_MEM_ALLOC_FAILED;
    u8* at = record.buffer.bytes().data();
    std::memcpy(at, &file->filelen, sizeof file->filelen);
    at = std::copy_n(file->buffer, file->filelen, at + sizeof file->filelen);
    if (type == PKCS12_TYPE) {
        *at++ = PKCS12_TYPE;
        *at++ = static_cast<u8>(password.size());
        std::ranges::copy(password, at);
    }
    return setQobExtCfgParam(QOB_TOKEN_CERTIFICATE, index, 0, QOB_ALL_FIELDS_VALID,
                             static_cast<u16>(length), record.buffer.bytes().data());
}

u32 uploadcertificate(_mokmulti* inp) {
    const HostPtr<_QKMCertFile> file = HostNew<_QKMCertFile>();
    std::array<char, kPasswordSize> password{};
    s32 status = IPMI_MEM_ALLOC_FAILED;
    if (file) status = UploadRequested(SetIn(inp->param1), file.get(), password);
    if (file) explicit_bzero(file.get(), sizeof *file);
    explicit_bzero(password.data(), password.size());

    const u32 posted = PostStatus(__func__, SS_ALERT_CERTIFICATE_UPLOAD_RESULT,
                                  SSPROP_CERT_UPLOAD_STATUS_LIST_U32, status, inp);
    SendOutcomeAlert(
        __func__, status == 0 ? SS_ALERT_CERTIFICATE_UPLOADED : SS_ALERT_CERTIFICATE_UPLOAD_FAILED);
    return posted;
}

u32 createselfsignedcert(_mokmulti* inp) {
    const HostPtr<_QKMSslCfg> subject = HostNew<_QKMSslCfg>();
    s32 status = IPMI_MEM_ALLOC_FAILED;
    if (subject) {
        status = ReadSubject(SetIn(inp->param1), subject.get())
                     ? CreateQKMSelfSignedCert(subject.get(), QOB_ALL_FIELDS_VALID)
                     : IPMI_INVALID_BUF_LEN;
    }
    const u32 posted = PostStatus(__func__, SS_ALERT_SELF_SIGNED_CERTIFICATE_RESULT,
                                  SSPROP_SS_CERT_STATUS_LIST_U32, status, inp);
    SendOutcomeAlert(__func__, status == 0 ? SS_ALERT_SELF_SIGNED_CERTIFICATE_CREATED
                                           : SS_ALERT_SELF_SIGNED_CERTIFICATE_FAILED);
    return posted;
}

}  // namespace sasmok

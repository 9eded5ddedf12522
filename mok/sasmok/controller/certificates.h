// The certificates with which the management controller connects to the key server: uploaded ones,
// and a self-signed one that the remote access controller generates. Each is one extended-
// configuration token, written through the optional hardware-access library.
#pragma once

#include "platform/hardware/key_server.h"
#include "platform/host/mokdefs.h"

namespace sasmok {

inline constexpr size_t QKM_SUBJECT_TEXT_SIZE = 256;
inline constexpr size_t QKM_CERT_FILE_SIZE = 8192;
inline constexpr size_t QKM_LONGEST_CERTIFICATE = 3072;  // that the host may send

// A certificate's subject. Each length counts the bytes of its text that are used.
struct _QKMSslCfg {
    u8 commonNameLength;
    char commonName[QKM_SUBJECT_TEXT_SIZE];
    u8 organisationLength;
    char organisation[QKM_SUBJECT_TEXT_SIZE];
    u8 unitLength;
    char unit[QKM_SUBJECT_TEXT_SIZE];
    u8 localityLength;
    char locality[QKM_SUBJECT_TEXT_SIZE];
    u8 stateLength;
    char state[QKM_SUBJECT_TEXT_SIZE];
    u8 countryLength;
    char country[QOB_COUNTRY_SIZE];
    u8 emailLength;
    char email[QKM_SUBJECT_TEXT_SIZE];
};
ASSERT_SIZE(_QKMSslCfg, 1547);
ASSERT_OFFSET(_QKMSslCfg, commonName, 1);
ASSERT_OFFSET(_QKMSslCfg, organisationLength, 257);
ASSERT_OFFSET(_QKMSslCfg, unitLength, 514);
ASSERT_OFFSET(_QKMSslCfg, localityLength, 771);
ASSERT_OFFSET(_QKMSslCfg, stateLength, 1028);
ASSERT_OFFSET(_QKMSslCfg, countryLength, 1285);
ASSERT_OFFSET(_QKMSslCfg, country, 1286);
ASSERT_OFFSET(_QKMSslCfg, emailLength, 1290);
ASSERT_OFFSET(_QKMSslCfg, email, 1291);

// A certificate file, binary. It may hold a private key.
struct _QKMCertFile {
    u16 filelen;
    char buffer[QKM_CERT_FILE_SIZE];
};
ASSERT_SIZE(_QKMCertFile, 8194);
ASSERT_OFFSET(_QKMCertFile, buffer, 2);

// Each returns the library's status, 0 on success: IPMI_INVALID_INPUT_PARAM without data,
// IPMI_MEM_ALLOC_FAILED without memory, SS_STATUS_KEY_SERVER_COMMUNICATION_ERROR without the
// library. Nothing is sent when the input is refused.
s32 setQobExtCfgParam(u8 tokenID, u16 index, u8 tokenVersion, u16 validFieldMask, u16 dataLength,
                      const u8* data);
// IPMI_INVALID_BUF_LEN for a country code longer than its field.
s32 ConfigureSelfSignedCertParams(const _QKMSslCfg* subject, u16 fieldMask);
s32 GenerateSelfSignedCert();
// Generates nothing when the subject was refused, and gives that status.
s32 CreateQKMSelfSignedCert(const _QKMSslCfg* subject, u16 fieldMask);
// IPMI_INVALID_INPUT_PARAM for an empty file, one longer than QKM_LONGEST_CERTIFICATE, or a
// PKCS#12 file without a password.
s32 UploadQKMCert(const _QKMCertFile* file, _KMIndex index, _QKMCertType type, const char* pkcsPin);

// Commands 99 and 100: `param1` the request, `param8` the command set. Both return 0; the outcome
// is in the posted status list and in an alert. A subject text longer than 31 characters is
// refused with IPMI_INVALID_BUF_LEN before anything is sent.
u32 uploadcertificate(_mokmulti* inp);
u32 createselfsignedcert(_mokmulti* inp);

}  // namespace sasmok

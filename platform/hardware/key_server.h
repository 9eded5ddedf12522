// What the key-server entries of access.h send and answer.
#pragma once

#include "platform/types.h"

// The library's statuses are these codes, or a code of the management controller's above
// ESM_STATUS_OFFSET. 0 is success.
inline constexpr s32 IPMI_MEM_ALLOC_FAILED = 2;
inline constexpr s32 IPMI_INVALID_INPUT_PARAM = 4;
inline constexpr s32 IPMI_INVALID_BUF_LEN = 5;
inline constexpr s32 ESM_STATUS_OFFSET = 4096;
inline constexpr s32 IPMI_STATUS_PENDING = ESM_STATUS_OFFSET + 126;
// The key server refused: the answer says why, in a "status=" field.
inline constexpr s32 IPMI_QKM_ERROR = ESM_STATUS_OFFSET + 11;

// The key server's own codes.
enum _QKMIpmiError : s32 {
    QKM_INVALID_KEY_GROUP = 13,
    QKM_INVALID_SERVER_PORT = 26,
    QKM_MISSING_SERVER_IP = 27,
    QKM_INVALID_SERVER_IP = 28,
    QKM_SERVER_BUSY = 29,
    QKM_SERVER_CERT_NOT_TRUST = 41,
    QKM_CONNECT_ERROR = 42,
    QKM_NOT_FOUND = 43,
    QKM_CONNECT_FAILURE = 44,
    QKM_DISCONNECTED = 45,
    QKM_CONNECT_TIMEOUT = 68,
    QKM_KEY_BKUP_DISABLE = 71,
};

inline constexpr s32 IPMI_DEFAULT_KMS_PIECE = 16;  // the most a piece gives

inline constexpr u8 KMS_PROFILE_FIRST = 1;
inline constexpr u8 KMS_PROFILE_SECOND = 2;

enum kmsObjType : u8 {
    KMS_ITEM_TIMEOUT = 1,  // u16, seconds
    KMS_ITEM_ADDRESS = 2,  // text, without terminator
    KMS_ITEM_PORT = 3,     // u16
    KMS_ITEM_DEVICE_GROUP = 4,
};

#pragma pack(push, 1)
// Followed by `length` bytes of the value.
struct KMS_ITEM_RECORD {
    u8 item;
    u16 length;
};
#pragma pack(pop)
ASSERT_SIZE(KMS_ITEM_RECORD, 3);
ASSERT_OFFSET(KMS_ITEM_RECORD, length, 1);

// A key request is this byte and then the text "keyid=ID\r\naliasid=FFFF\r\n", ID empty for a new
// key. The answer is text, fields separated by blanks: "keyid=ID", "key=" and the key in pairs of
// hexadecimal digits, or, after IPMI_QKM_ERROR, "status=" and a decimal code.
inline constexpr u8 KMS_KEY_REQUEST = 0x01;

// Extended-configuration tokens.
inline constexpr u8 IPMI_QOB_NETFN_LUN = 0xB8;
inline constexpr u8 IPMI_QOB_SET_EXTENDED_CONFIG = 0x20;

#pragma pack(push, 1)
// Followed by the token's data.
struct QOB_TOKEN_HEADER {
    u16 size;  // data included
    u8 version;
    u16 validFields;
};
#pragma pack(pop)
ASSERT_SIZE(QOB_TOKEN_HEADER, 5);
ASSERT_OFFSET(QOB_TOKEN_HEADER, version, 2);
ASSERT_OFFSET(QOB_TOKEN_HEADER, validFields, 3);

inline constexpr u16 QOB_ALL_FIELDS_VALID = 0xFFFF;

// The subject of the certificate that the next generation signs: QOB_SUBJECT_KEY_SIZE, then each
// field as a u8 length and its bytes, in the order of the masks below. A field whose bit is clear
// in the valid fields is a single zero length.
inline constexpr u8 QOB_TOKEN_CERT_SUBJECT = 9;
inline constexpr u8 QOB_INDEX_CERT_SUBJECT = 2;
inline constexpr u32 QOB_SUBJECT_KEY_SIZE = 1024;  // bits of the key pair, a u32
inline constexpr u16 QOB_SUBJECT_COMMON_NAME = 0x02;
inline constexpr u16 QOB_SUBJECT_ORGANISATION = 0x04;
inline constexpr u16 QOB_SUBJECT_ORGANISATIONAL_UNIT = 0x08;
inline constexpr u16 QOB_SUBJECT_LOCALITY = 0x10;
inline constexpr u16 QOB_SUBJECT_STATE = 0x20;
inline constexpr u16 QOB_SUBJECT_COUNTRY = 0x40;  // at most QOB_COUNTRY_SIZE bytes
inline constexpr u16 QOB_SUBJECT_EMAIL = 0x80;
inline constexpr u8 QOB_COUNTRY_SIZE = 4;

// Generates a self-signed certificate for the subject; its data is the one byte below.
inline constexpr u8 QOB_TOKEN_GENERATE_CERT = 20;
inline constexpr u8 QOB_INDEX_GENERATE_CERT = 0;
inline constexpr u8 QOB_GENERATE_SELF_SIGNED = 0x11;

// A certificate for the key-server connection: a u16 length and the file; a PKCS#12 file is
// followed by PKCS12_TYPE, the password's length (u8) and the password.
inline constexpr u8 QOB_TOKEN_CERTIFICATE = 47;
enum _KMIndex : u8 { KMC_INDEX = 10, KMS_INDEX = 11 };  // client, server
enum _QKMCertType : u8 { BASE64_TYPE = 1, PKCS12_TYPE = 2 };

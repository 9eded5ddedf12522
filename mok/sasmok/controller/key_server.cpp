/*
 * Fetches a drive-locking key from the key server through the optional library. The request text
 * is sent, its exchange is polled until it ends, and the answer is then read in pieces and parsed
 * as fields separated by spaces. The answer yields either a key or a status code, which is mapped
 * to a host status. The steps depend on this order, and the same exchange byte has to go through
 * sending, polling and reading.
 */
#include "sasmok/controller/key_server.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <optional>
#include <string_view>

#include "sasmok/controller/key_server_profiles.h"
#include "sasmok/controller/management_controller.h"
#include "sasmok/core/clock.h"
#include "sasmok/core/log.h"

namespace sasmok {
namespace {

constexpr std::chrono::milliseconds kKeyPoll{300};

// The request's text after its first byte, and the answer, as the management controller takes
// them.
constexpr size_t kLongestRequestText = 89;
constexpr size_t kLongestAnswer = 263;

constexpr char kRequestStart[] = "keyid=";
constexpr char kRequestEnd[] = "\r\naliasid=FFFF\r\n";

constexpr std::string_view kKeyIdField = "keyid=";
constexpr std::string_view kKeyField = "key=";
constexpr std::string_view kStatusField = "status=";

struct ServerRefusal {
    s32 code;
    u32 status;
    const char* text;  // for the log, if any
};

// Several codes share one host status. A code without a row becomes a communication error in
// sasGetQKMErrorCode.
constexpr ServerRefusal kRefusals[] = {
    {QKM_INVALID_KEY_GROUP, SS_STATUS_KEY_SERVER_INVALID_KEY_GROUP,
     "Key Group specified not found on Server and is invalid"},
    {QKM_INVALID_SERVER_PORT, SS_STATUS_KEY_SERVER_INVALID_PORT, "Configured port is invalid"},
    {QKM_MISSING_SERVER_IP, SS_STATUS_KEY_SERVER_ADDRESS_INVALID, "KMS IP address missing"},
    {QKM_INVALID_SERVER_IP, SS_STATUS_KEY_SERVER_ADDRESS_INVALID, "KMS address invalid"},
    {QKM_SERVER_BUSY, SS_STATUS_KEY_SERVER_COMMUNICATION_ERROR, nullptr},
    {QKM_CONNECT_ERROR, SS_STATUS_KEY_SERVER_COMMUNICATION_ERROR, nullptr},
    {QKM_NOT_FOUND, SS_STATUS_KEY_SERVER_COMMUNICATION_ERROR, nullptr},
    {QKM_CONNECT_FAILURE, SS_STATUS_KEY_SERVER_COMMUNICATION_ERROR, nullptr},
    {QKM_DISCONNECTED, SS_STATUS_KEY_SERVER_COMMUNICATION_ERROR, nullptr},
    {QKM_CONNECT_TIMEOUT, SS_STATUS_KEY_SERVER_COMMUNICATION_ERROR, nullptr},
    {QKM_SERVER_CERT_NOT_TRUST, SS_STATUS_KEY_SERVER_CERTIFICATE_NOT_TRUSTED,
     "Server Certificate not trusted"},
    {QKM_KEY_BKUP_DISABLE, SS_STATUS_KEY_SERVER_BACKUP_DISABLED, nullptr},
};

// The entries that a key fetch needs.
struct KeyEntries {
    decltype(&ZQHIPMeKMSGetLockingKey) fetch;
    decltype(&ZQHIPMGetCmdStatus) poll;
    IpmiReply::Free free;
};

std::optional<KeyEntries> FindKeyEntries() {
    const KeyEntries entries{IPMI_ENTRY(ZQHIPMeKMSGetLockingKey), IPMI_ENTRY(ZQHIPMGetCmdStatus),
                             IPMI_ENTRY(ZQHIPMIFreeGeneric)};
    // The release function is required as well, since every reply of the fetch entry is given back
    // through it.
    if (!entries.fetch || !entries.poll || !entries.free) return std::nullopt;
    return entries;
}

// Statuses of our own pass as they are.
u32 HostStatus(s32 status) {
    // ReadAnswer sets this status itself, so it is no code of the server; mapping it here avoids
    // the log line for an unknown code.
    if (status == IPMI_MALFORMED_ANSWER) return SS_STATUS_KEY_SERVER_COMMUNICATION_ERROR;
    return sasGetQKMErrorCode(status);
}

// The byte, then the text with the key id. Its length is the payload's. False when the key id
// does not fit: a cut one would name another key.
bool BuildRequest(const char* keyId, Secret<kLongestRequestText + 2>* payload, u16* length) {
    const std::string_view id = keyId ? keyId : "";
    // Without an id the server is asked with an empty value. The fixed parts take 6 and 16
    // characters, which leaves 67 for the id. An id of 10 gives a text of 32 characters and a
    // payload of 33 bytes.
    const size_t textLength = sizeof kRequestStart - 1 + id.size() + sizeof kRequestEnd - 1;
    if (textLength > kLongestRequestText) return false;
    char* text = payload->text;
    *text++ = static_cast<char>(KMS_KEY_REQUEST);
    text = std::ranges::copy(std::string_view(kRequestStart), text).out;
    text = std::ranges::copy(id, text).out;
    std::ranges::copy(std::string_view(kRequestEnd), text);
    *length = static_cast<u16>(1 + textLength);
    return true;
}

// The profiles' time-outs. Only the first one's counts: it bounds the wait.
u16 KeyTimeOut() {
    _QKMConfig first{};
    _QKMConfig second{};
    GetKMSConfigItem(KMS_PROFILE_FIRST, KMS_ITEM_TIMEOUT, &first);
    GetKMSConfigItem(KMS_PROFILE_SECOND, KMS_ITEM_TIMEOUT, &second);
    // If the read left the record at zero, the time-out is 0 and AwaitExchange does not poll at
    // all.
    return first.timeOut;
}

// Sends the request. An exchange that the management controller does not take on ends there.
s32 SendRequest(const KeyEntries& entries, std::span<const char> payload, u8* exchange) {
    u16 length = static_cast<u16>(payload.size());
    u16 offset = 0;
    s32 status = 0;
    // The reply's length is known only once the call has returned.
    u8* bytes =
        entries.fetch(IPMI_CHANNEL, &length, exchange, &status,
                      reinterpret_cast<const u8*>(payload.data()), &offset, IPMI_DEFAULT_TIMEOUT);
    // Holds the reply only to release it. The outcome is in the status, and the answer is fetched
    // once the exchange has ended.
    const IpmiReply reply(bytes, length, entries.free);
    DebugPrint("SASMOK:GetLockingKey: the key request of %u bytes returns %d",
               static_cast<unsigned>(payload.size()), status);
    return status;
}

// Asks after a pending exchange until it has ended or the time-out has passed.
s32 AwaitExchange(const KeyEntries& entries, u16 timeOut, u8* exchange) {
    s32 status = IPMI_STATUS_PENDING;
    const auto waited = [](u32 polls) { return polls * kKeyPoll; };
    const std::chrono::milliseconds bound = std::chrono::seconds(timeOut);
    // Counts the pauses, not the time spent inside the poll call. A time-out of 10 s allows 34
    // polls, since 33 pauses make 9900 ms and 34 make 10200 ms. When the time runs out the status
    // is still pending, which FetchKey treats as a failure.
    for (u32 polls = 0; status == IPMI_STATUS_PENDING && waited(polls) < bound; ++polls) {
        status = entries.poll(IPMI_CHANNEL, exchange, IPMI_DEFAULT_TIMEOUT);
        Sleep(kKeyPoll);
    }
    DebugPrint("SASMOK:GetLockingKey: the key request ends with %d", status);
    return status;
}

// Makes the reader that ReadTotalLength and ReadPieces call. It uses the entry that sent the
// request, now with a null payload. The entries are copied into it, but the exchange is held by
// pointer, so that byte must outlive it.
PieceRequest AnswerRequest(const KeyEntries& entries, u8* exchange) {
    return [=](u16* length, u16* offset, Piece* piece) {
        s32 status = 0;
        u8* reply = entries.fetch(IPMI_CHANNEL, length, exchange, &status, nullptr, offset,
                                  IPMI_DEFAULT_TIMEOUT);
        Keep(entries.free, reply, *length, piece);
        return status;
    };
}

// The whole answer of an exchange that has ended. 0, or a status to be mapped.
s32 ReadAnswer(const KeyEntries& entries, u8* exchange, Secret<kLongestAnswer + 1>* answer,
               u16* size) {
    const PieceRequest request = AnswerRequest(entries, exchange);
    const s32 status = ReadTotalLength(request, size);
    if (status != 0) return status;
    DebugPrint("SASMOK:GetLockingKey: the answer has %u bytes", *size);
    // Checked before the pieces are read, because the buffer has room for 263 bytes and one spare.
    // A longer answer is refused, not cut.
    if (*size > kLongestAnswer) return IPMI_MALFORMED_ANSWER;
    return ReadPieces(request, *size, {reinterpret_cast<u8*>(answer->text), *size}, "Locking Key");
}

// The value of the field that begins with `name`; none when no field does.
std::optional<std::string_view> Field(std::string_view answer, std::string_view name) {
    // The equals sign in the name keeps similar fields apart: in "keyid=A key=0F", a search for
    // "key=" passes over the first field and gives "0F". The first match wins, and an empty value
    // counts as found.
    while (!answer.empty()) {
        const size_t end = std::min(answer.find(' '), answer.size());
        const std::string_view field = answer.substr(0, end);
        if (field.starts_with(name)) return field.substr(name.size());
        // Skips the field and its space; after the last field there is no space, and the minimum
        // keeps the cut inside the text.
        answer.remove_prefix(std::min(end + 1, answer.size()));
    }
    return std::nullopt;
}

std::optional<u8> HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return std::nullopt;
}

// Pairs of hexadecimal digits, as many as the key holds; anything else is no key.
bool ParseKey(std::string_view hex, LockingKey* result) {
    if (hex.empty() || hex.size() % 2 != 0 || hex.size() / 2 > QKM_KEY_SIZE) return false;
    for (size_t i = 0; i < hex.size(); i += 2) {
        const std::optional<u8> high = HexDigit(hex[i]);
        const std::optional<u8> low = HexDigit(hex[i + 1]);
        if (!high || !low) return false;
        // For "4b" the digits 4 and 11 give 0x4B. Bytes are stored as they are decoded, so a bad
        // digit further on leaves a partial key, which GetLockingKey wipes.
        result->key.text[i / 2] = static_cast<char>(*high << 4 | *low);
    }
    result->keyLength = static_cast<u8>(hex.size() / 2);
    return true;
}

bool CopyKeyId(std::string_view id, LockingKey* result) {
    // The longest id has 255 characters: it leaves room for the terminator and still fits the
    // 8-bit length.
    if (id.empty() || id.size() >= QKM_KEY_ID_SIZE) return false;
    // The caller may pass the result's own key id as the id to fetch, so this copy has to allow
    // source and target to overlap.
    std::memmove(result->keyId.text, id.data(), id.size());
    result->keyId.text[id.size()] = '\0';
    result->keyIdLength = static_cast<u8>(id.size());
    return true;
}

u32 TakeKey(std::string_view answer, const char* keyId, LockingKey* result) {
    const std::optional<std::string_view> key = Field(answer, kKeyField);
    // The caller's id wins over one in the answer; only a request without an id needs the server
    // to name it.
    const std::optional<std::string_view> id =
        keyId && *keyId ? std::optional<std::string_view>(keyId) : Field(answer, kKeyIdField);
    if (!key || !id || !ParseKey(*key, result) || !CopyKeyId(*id, result)) {
        DebugPrint("SASMOK:GetLockingKey: the answer holds no usable key");
        return SS_STATUS_KEY_SERVER_COMMUNICATION_ERROR;
    }
    DebugPrint("SASMOK:GetLockingKey: a key of %u bytes, its id of %u", result->keyLength,
               result->keyIdLength);
    return SS_STATUS_SUCCESS;
}

u32 TakeRefusal(std::string_view answer) {
    const std::optional<std::string_view> text = Field(answer, kStatusField);
    s32 code = 0;
    // The whole value must be a number: "12x" stops before its end and is refused. A number too
    // large for the code leaves it at 0, which is refused too, so that a refusal cannot turn into
    // a success.
    if (!text || std::from_chars(text->begin(), text->end(), code).ptr != text->end() ||
        code == 0) {
        return SS_STATUS_KEY_SERVER_COMMUNICATION_ERROR;
    }
    return sasGetQKMErrorCode(code);
}

u32 FetchKey(const KeyEntries& entries, const char* keyId, LockingKey* result) {
    Secret<kLongestRequestText + 2> payload;
    u16 length = 0;
    if (!BuildRequest(keyId, &payload, &length)) {
        DebugPrint("SASMOK:GetLockingKey: the key id is too long to ask for");
        return SS_STATUS_KEY_SERVER_COMMUNICATION_ERROR;
    }
    const u16 timeOut = KeyTimeOut();
    u8 exchange = 0;
    const s32 sent = SendRequest(entries, {payload.text, length}, &exchange);
    // Whatever ends the exchange at once brings no key, so even 0 is a failure.
    if (sent == 0) return SS_STATUS_KEY_SERVER_COMMUNICATION_ERROR;
    if (sent != IPMI_STATUS_PENDING) return HostStatus(sent);
    const s32 status = AwaitExchange(entries, timeOut, &exchange);
    // These two outcomes have an answer to read: 0 one with the key, IPMI_QKM_ERROR one with the
    // server's status. Anything else, a wait that ran out included, goes straight to the mapping.
    if (status != 0 && status != IPMI_QKM_ERROR) return HostStatus(status);

    Secret<kLongestAnswer + 1> answer;
    u16 size = 0;
    const s32 read = ReadAnswer(entries, &exchange, &answer, &size);
    if (read != 0) return HostStatus(read);
    const std::string_view text(answer.text, size);
    return status == 0 ? TakeKey(text, keyId, result) : TakeRefusal(text);
}

}  // namespace

u32 sasGetQKMErrorCode(s32 code) {
    const ServerRefusal* row = std::ranges::find(kRefusals, code, &ServerRefusal::code);
    if (row == std::end(kRefusals)) {
        DebugPrint("SASMOK: QKM Communication error %d", code);
        return SS_STATUS_KEY_SERVER_COMMUNICATION_ERROR;
    }
    if (row->text) DebugPrint("SASMOK: %s", row->text);
    return row->status;
}

u32 GetLockingKey(const char* keyId, LockingKey* result) {
    const std::optional<KeyEntries> entries = FindKeyEntries();
    if (!entries) {
        DebugPrint("SASMOK:GetLockingKey: no key server can be reached");
        return SS_STATUS_KEY_SERVER_COMMUNICATION_ERROR;
    }
    const u32 status = FetchKey(*entries, keyId, result);
    // Clears what a failed parse may have left in the key. The key id is not touched, and the
    // return above leaves the whole result as it was.
    if (status != SS_STATUS_SUCCESS) {
        explicit_bzero(result->key.text, sizeof result->key.text);
        result->keyLength = 0;
    }
    return status;
}

}  // namespace sasmok

// The key server behind the management controller, and the certificates of the remote access
// controller that it connects with.
#include "platform/hardware/key_server.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "standin/hardware/queries.h"

namespace standin {
namespace {

using Bytes = std::vector<u8>;

constexpr char kKeyIdField[] = "keyid=";
constexpr char kRequestEnd[] = "\r\naliasid=FFFF\r\n";
constexpr size_t kLongestText = 255;
constexpr size_t kNewKeySize = 32;
constexpr size_t kMostExchanges = 255;  // each has a non-zero u8 id

HardwareReply Status(s32 status) { return {.status = status}; }
HardwareReply Refused() { return Status(HARDWARE_STATUS_BAD_REQUEST); }

Bytes U16Bytes(u16 value) { return {static_cast<u8>(value), static_cast<u8>(value >> 8)}; }

u16 U16At(const Bytes& bytes, size_t at) { return bytes[at] | (bytes[at + 1] << 8); }

KeyServerProfile* FindProfile(Machine& machine, u8 profile) {
    if (profile != KMS_PROFILE_FIRST && profile != KMS_PROFILE_SECOND) return nullptr;
    return &machine.platform.keyServer.profiles[profile - 1];
}

bool IsText(u8 item) { return item == KMS_ITEM_ADDRESS || item == KMS_ITEM_DEVICE_GROUP; }
bool IsNumber(u8 item) { return item == KMS_ITEM_TIMEOUT || item == KMS_ITEM_PORT; }

std::string& TextOf(KeyServerProfile& profile, u8 item) {
    return item == KMS_ITEM_ADDRESS ? profile.address : profile.deviceGroup;
}
u16& NumberOf(KeyServerProfile& profile, u8 item) {
    return item == KMS_ITEM_TIMEOUT ? profile.timeOut : profile.port;
}

// A value read in pieces: its length first, then at most 16 bytes at a time.
HardwareReply Piecewise(std::string_view value, const HardwareCall& call) {
    if (call.wanted == 0) {
        if (call.offset != 0) return Refused();
        return {U16Bytes(static_cast<u16>(value.size()))};
    }
    if (call.offset >= value.size()) return Refused();
    const size_t given =
        std::min<size_t>({call.wanted, IPMI_DEFAULT_KMS_PIECE, value.size() - call.offset});
    const std::string_view piece = value.substr(call.offset, given);
    return {.bytes = Bytes(piece.begin(), piece.end()),
            .offset = static_cast<u16>(call.offset + given)};
}

// The key id of a well-formed request, or none.
std::optional<std::string> RequestedKeyId(const HardwareCall& call) {
    const Bytes& sent = call.data;
    if (sent.empty() || sent.front() != KMS_KEY_REQUEST || call.wanted != sent.size()) {
        return std::nullopt;
    }
    const std::string_view text(reinterpret_cast<const char*>(sent.data()) + 1, sent.size() - 1);
    if (!text.starts_with(kKeyIdField) || !text.ends_with(kRequestEnd)) return std::nullopt;
    return std::string(
        text.substr(std::strlen(kKeyIdField),
                    text.size() - std::strlen(kKeyIdField) - std::strlen(kRequestEnd)));
}

Bytes NewKey(u32 number) {
    Bytes key(kNewKeySize);
    for (size_t i = 0; i < key.size(); ++i) key[i] = static_cast<u8>(number * 0x35 + i * 0x0B + 1);
    return key;
}

// What the server answers, for the exchange to give once it has ended.
void Answer(KeyServer& server, const std::string& keyId, KeyExchange& exchange) {
    const auto refuse = [&](s32 code) {
        exchange.status = IPMI_QKM_ERROR;
        exchange.answer = kKeyIdField + keyId + " status=" + std::to_string(code);
    };
    if (server.refusal != 0) return refuse(server.refusal);
    const KeyServerProfile& first = server.profiles[0];
    if (first.address.empty()) return refuse(QKM_MISSING_SERVER_IP);
    if (first.connection != 0) return refuse(first.connection);
    std::string id = keyId;
    if (id.empty()) {
        id = "key-" + std::to_string(++server.keysCreated);
        server.keys[id] = NewKey(server.keysCreated);
    }
    const auto key = server.keys.find(id);
    if (key == server.keys.end()) return refuse(QKM_NOT_FOUND);
    exchange.answer = kKeyIdField + id + " key=" + Hex(key->second);
}

KeyExchange* FindExchange(KeyServer& server, u8 id) {
    const auto found = std::ranges::find(server.exchanges, id, &KeyExchange::id);
    return found == server.exchanges.end() ? nullptr : &*found;
}

// "Pending" until the exchange has answered that often.
s32 NextStatus(KeyExchange& exchange) {
    if (exchange.pending == 0) return exchange.status;
    --exchange.pending;
    return IPMI_STATUS_PENDING;
}

// The seven fields of a subject record, or none when it is not one.
std::optional<std::vector<std::string>> SubjectFields(const Bytes& data) {
    if (data.size() < sizeof(u32)) return std::nullopt;
    u32 keySize = 0;
    std::memcpy(&keySize, data.data(), sizeof keySize);
    if (keySize != QOB_SUBJECT_KEY_SIZE) return std::nullopt;
    std::vector<std::string> fields;
    size_t at = sizeof keySize;
    while (fields.size() < 7) {
        if (at >= data.size() || data[at] > data.size() - at - 1) return std::nullopt;
        const u8 length = data[at++];
        fields.emplace_back(data.begin() + at, data.begin() + at + length);
        at += length;
    }
    constexpr size_t kCountry = 5;
    if (at != data.size() || fields[kCountry].size() > QOB_COUNTRY_SIZE) return std::nullopt;
    return fields;
}

std::optional<Certificate> CertificateOf(const Bytes& data) {
    if (data.size() < sizeof(u16)) return std::nullopt;
    const u16 length = U16At(data, 0);
    const size_t end = sizeof(u16) + length;
    if (length == 0 || end > data.size()) return std::nullopt;
    Certificate certificate{.file = Bytes(data.begin() + 2, data.begin() + end),
                            .type = BASE64_TYPE};
    if (end == data.size()) return certificate;
    if (data.size() - end < 2 || data[end] != PKCS12_TYPE ||
        data[end + 1] != data.size() - end - 2 || data[end + 1] == 0) {
        return std::nullopt;
    }
    certificate.type = PKCS12_TYPE;
    certificate.password.assign(data.begin() + end + 2, data.end());
    return certificate;
}

HardwareReply WriteToken(RemoteAccess& remote, const HardwareCall& call, const Bytes& data) {
    if (call.token == QOB_TOKEN_CERT_SUBJECT && call.index == QOB_INDEX_CERT_SUBJECT) {
        remote.subject = SubjectFields(data);
        return remote.subject ? HardwareReply{} : Status(IPMI_INVALID_BUF_LEN);
    }
    if (call.token == QOB_TOKEN_GENERATE_CERT && call.index == QOB_INDEX_GENERATE_CERT) {
        if (data != Bytes{QOB_GENERATE_SELF_SIGNED}) return Refused();
        if (!remote.subject) return Status(HARDWARE_STATUS_NOT_PRESENT);
        remote.selfSigned = remote.subject;
        ++remote.generated;
        return {};
    }
    if (call.token == QOB_TOKEN_CERTIFICATE &&
        (call.index == KMC_INDEX || call.index == KMS_INDEX)) {
        std::optional<Certificate> certificate = CertificateOf(data);
        if (!certificate) return Status(IPMI_INVALID_INPUT_PARAM);
        remote.certificates[call.index] = std::move(*certificate);
        return {};
    }
    return Refused();
}

}  // namespace

HardwareReply ProfileReadChange(Machine& machine, const HardwareCall& call) {
    KeyServerProfile* profile = FindProfile(machine, call.profile);
    if (!profile) return Status(HARDWARE_STATUS_NOT_PRESENT);
    if (IsNumber(call.item)) {
        if (call.wanted != sizeof(u16) || call.offset != 0) return Refused();
        return {U16Bytes(NumberOf(*profile, call.item))};
    }
    if (!IsText(call.item)) return Refused();
    return Piecewise(TextOf(*profile, call.item), call);
}

HardwareReply ProfileWriteChange(Machine& machine, const HardwareCall& call) {
    KeyServer& server = machine.platform.keyServer;
    KeyServerProfile* profile = FindProfile(machine, call.profile);
    if (!profile || call.data.empty()) return Refused();
    const std::optional<KeyServer::AnnouncedWrite> announced = server.announced;
    server.announced.reset();
    if (!announced) {
        // The value's length, with the item that it is for.
        const u8 item = call.data.front();
        const bool fits = IsNumber(item) ? call.wanted == sizeof(u16)
                                         : IsText(item) && call.wanted <= kLongestText;
        if (call.data.size() != 1 || !fits) return Refused();
        server.announced = {{call.profile, item, call.wanted}};
        return {};
    }
    const Bytes& record = call.data;
    const size_t head = sizeof(KMS_ITEM_RECORD);
    if (announced->profile != call.profile || record.size() != call.wanted ||
        record.size() != head + announced->length || record[0] != announced->item ||
        U16At(record, 1) != announced->length) {
        return Refused();
    }
    if (IsNumber(announced->item)) {
        NumberOf(*profile, announced->item) = U16At(record, head);
    } else {
        TextOf(*profile, announced->item).assign(record.begin() + head, record.end());
    }
    return {};
}

HardwareReply ConnectionTestChange(Machine& machine, const HardwareCall& call) {
    KeyServer& server = machine.platform.keyServer;
    KeyServerProfile* profile = FindProfile(machine, call.profile);
    if (!profile) return Status(HARDWARE_STATUS_NOT_PRESENT);
    u32& answered = server.testAnswers[call.profile - 1];
    if (answered < server.pending) {
        ++answered;
        return Status(IPMI_STATUS_PENDING);
    }
    answered = 0;
    if (server.refusal != 0) return Status(server.refusal);
    if (profile->address.empty()) return Status(QKM_MISSING_SERVER_IP);
    if (profile->port == 0) return Status(QKM_INVALID_SERVER_PORT);
    return Status(profile->connection);
}

HardwareReply KeyRequestChange(Machine& machine, const HardwareCall& call) {
    KeyServer& server = machine.platform.keyServer;
    if (call.data.empty()) {
        // Reading the answer of an exchange that has ended.
        KeyExchange* exchange = FindExchange(server, call.exchange);
        if (!exchange) return Refused();
        if (exchange->pending > 0) return Status(IPMI_STATUS_PENDING);
        HardwareReply reply = Piecewise(exchange->answer, call);
        // Once its last piece is given, the exchange is over and its id free again.
        if (reply.offset == exchange->answer.size()) {
            std::erase_if(server.exchanges,
                          [id = call.exchange](const KeyExchange& one) { return one.id == id; });
        }
        return reply;
    }
    const std::optional<std::string> keyId = RequestedKeyId(call);
    if (!keyId) return Refused();
    // Exchanges whose answers nobody reads would take every id: the oldest makes way.
    if (server.exchanges.size() >= kMostExchanges) server.exchanges.erase(server.exchanges.begin());
    KeyExchange exchange{.pending = server.pending};
    do {
        exchange.id = ++server.lastExchange;
    } while (exchange.id == 0 || FindExchange(server, exchange.id));
    Answer(server, *keyId, exchange);
    HardwareReply reply{.bytes = Bytes(), .status = NextStatus(exchange), .exchange = exchange.id};
    server.exchanges.push_back(std::move(exchange));
    return reply;
}

HardwareReply KeyExchangeStatusChange(Machine& machine, const HardwareCall& call) {
    KeyExchange* exchange = FindExchange(machine.platform.keyServer, call.exchange);
    if (!exchange) return Refused();
    return Status(NextStatus(*exchange));
}

HardwareReply TokenWriteChange(Machine& machine, const HardwareCall& call) {
    RemoteAccess& remote = machine.platform.remoteAccess;
    if (call.enterprise != remote.enterpriseNumber) return Refused();
    const size_t head = sizeof(QOB_TOKEN_HEADER);
    const Bytes& token = call.data;
    if (token.size() < head || token.size() != call.wanted || U16At(token, 0) != token.size() ||
        token[2] != 0) {
        return Refused();
    }
    if (remote.refusal != 0) return Status(remote.refusal);
    return WriteToken(remote, call, Bytes(token.begin() + head, token.end()));
}

}  // namespace standin

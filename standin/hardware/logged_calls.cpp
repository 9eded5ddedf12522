// How a call of the management controller's libraries shows in the call log: the arguments that
// its entry takes, by their names in platform/hardware/access.h, and what came back.
#include <string_view>

#include "platform/hardware/key_server.h"
#include "standin/hardware/entries.h"
#include "standin/hardware/queries.h"

namespace standin {
namespace {

constexpr std::string_view kKeyRequests = "ZQHIPMeKMSGetLockingKey";

// A key request names its key id, and its answer holds the key; a certificate token holds the
// certificate and its password.
bool SendsSecret(const HardwareCall& call) {
    return call.entry == kKeyRequests || (call.entry == "ZQHIPMSetQOBExtendedConfigParameter" &&
                                          call.token == QOB_TOKEN_CERTIFICATE);
}

const char* CalleeOf(std::string_view entry) {
    return entry.starts_with("ZQHBAS") ? "hostinfo" : "ipmi";
}

}  // namespace

std::string Hex(const std::vector<u8>& bytes) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (const u8 byte : bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0xF];
    }
    return text;
}

LoggedCall LoggedHardwareCall(const HardwareCall& call, const HardwareReply& reply) {
    LoggedCall logged{.callee = CalleeOf(call.entry), .entry = call.entry};
    if (const EntryShape* shape = FindEntryShape(call.entry)) {
        for (const EntryArgument& argument : shape->arguments) {
            logged.arguments.push_back({argument.name, argument.value(call)});
        }
        if (shape->data && !call.data.empty()) {
            logged.arguments.push_back({shape->data, Hex(call.data), SendsSecret(call)});
        }
    }
    logged.answer.push_back({"status", reply.status});
    if (reply.bytes) {
        const bool secret = call.entry == kKeyRequests && !reply.bytes->empty();
        logged.answer.push_back({"reply", Hex(*reply.bytes), secret});
    }
    if (reply.offset) logged.answer.push_back({"offset", *reply.offset});
    if (reply.exchange != 0) logged.answer.push_back({"command", reply.exchange});
    return logged;
}

}  // namespace standin

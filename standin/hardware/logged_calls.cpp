// How a call of the management controller's libraries shows in the call log: the arguments that
// its entry takes, by their names in platform/hardware/access.h, and what came back.
#include <map>
#include <string_view>

#include "platform/hardware/key_server.h"
#include "standin/hardware/queries.h"

namespace standin {
namespace {

struct Field {
    const char* name;
    s64 (*value)(const HardwareCall& call);
};

constexpr Field kChannel{"channel", [](const HardwareCall& call) -> s64 { return call.channel; }};
constexpr Field kBay{"bay", [](const HardwareCall& call) -> s64 { return call.bay; }};
constexpr Field kSlot{"slot", [](const HardwareCall& call) -> s64 { return call.slot; }};
constexpr Field kWanted{"wanted", [](const HardwareCall& call) -> s64 { return call.wanted; }};
constexpr Field kLength{"length", [](const HardwareCall& call) -> s64 { return call.wanted; }};
constexpr Field kSize{"size", [](const HardwareCall& call) -> s64 { return call.wanted; }};
constexpr Field kOffset{"offset", [](const HardwareCall& call) -> s64 { return call.offset; }};
constexpr Field kTimeout{"timeout", [](const HardwareCall& call) -> s64 { return call.timeout; }};
constexpr Field kProfile{"profile", [](const HardwareCall& call) -> s64 { return call.profile; }};
constexpr Field kItem{"item", [](const HardwareCall& call) -> s64 { return call.item; }};
constexpr Field kCommand{"command", [](const HardwareCall& call) -> s64 { return call.exchange; }};
constexpr Field kEnterprise{"enterprise",
                            [](const HardwareCall& call) -> s64 { return call.enterprise; }};
constexpr Field kToken{"token", [](const HardwareCall& call) -> s64 { return call.token; }};
constexpr Field kIndex{"index", [](const HardwareCall& call) -> s64 { return call.index; }};

struct EntryShape {
    std::vector<Field> fields;
    const char* data = nullptr;  // the name of what it sends, if it sends anything
};

const std::map<std::string_view, EntryShape>& Shapes() {
    static const std::map<std::string_view, EntryShape> shapes{
        {"ZQHBASHostInfoEx", {}},
        {"ZQHIPMOEMSepGetHostBpTopology", {{kChannel, kTimeout}}},
        {"ZQHIPMOEMSepGetHostBpTopologyUtil", {{kChannel, kTimeout, kWanted}}},
        {"ZQHIPMOEMSepGetSplitModeConfig", {{kChannel, kBay, kTimeout}}},
        {"ZQHIPMOEMSepGetSingleBpConfig", {{kChannel, kBay, kTimeout}}},
        {"ZQHIPMOEMSepGetFwVersion", {{kChannel, kBay, kTimeout}}},
        {"ZQHIPMOEMSepGetFwVersionUtil", {{kChannel, kBay, kTimeout}}},
        {"ZQHIPMOEMGetSystemLockDown", {{kChannel, kWanted, kOffset, kTimeout}}},
        {"ZQHIPMOEMGetPCIeSSDFRU", {{kChannel, kBay, kSlot, kWanted, kOffset, kTimeout}}},
        {"ZQHIPMeKMSGetConfiguration", {{kChannel, kProfile, kLength, kOffset, kItem, kTimeout}}},
        {"ZQHIPMeKMSSetConfiguration", {{kChannel, kProfile, kLength, kTimeout}, "data"}},
        {"ZQHIPMGetKMSConnStatus", {{kChannel, kProfile, kTimeout}}},
        {"ZQHIPMeKMSGetLockingKey", {{kChannel, kLength, kCommand, kOffset, kTimeout}, "payload"}},
        {"ZQHIPMGetCmdStatus", {{kChannel, kCommand, kTimeout}}},
        {"ZQHIPMSetQOBExtendedConfigParameter",
         {{kChannel, kEnterprise, kToken, kIndex, kOffset, kSize, kTimeout}, "data"}},
    };
    return shapes;
}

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
    const auto shape = Shapes().find(call.entry);
    if (shape != Shapes().end()) {
        for (const Field& field : shape->second.fields) {
            logged.arguments.push_back({field.name, field.value(call)});
        }
        if (shape->second.data && !call.data.empty()) {
            logged.arguments.push_back({shape->second.data, Hex(call.data), SendsSecret(call)});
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

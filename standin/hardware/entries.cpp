#include "standin/hardware/entries.h"

#include <limits>
#include <map>

namespace standin {
namespace {

template <typename T>
constexpr EntryArgument Argument(const char* name, s64 (*value)(const HardwareCall& call)) {
    return {name, value, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()};
}

constexpr auto kChannel =
    Argument<u8>("channel", [](const HardwareCall& call) -> s64 { return call.channel; });
constexpr auto kBay = Argument<u8>("bay", [](const HardwareCall& call) -> s64 { return call.bay; });
constexpr auto kSlot =
    Argument<u8>("slot", [](const HardwareCall& call) -> s64 { return call.slot; });
constexpr auto kWanted =
    Argument<u8>("wanted", [](const HardwareCall& call) -> s64 { return call.wanted; });
constexpr auto kLength =
    Argument<u16>("length", [](const HardwareCall& call) -> s64 { return call.wanted; });
constexpr auto kSize =
    Argument<u16>("size", [](const HardwareCall& call) -> s64 { return call.wanted; });
// Lockdown and FRU reads take a byte, the key server and the tokens a u16.
constexpr auto kByteOffset =
    Argument<u8>("offset", [](const HardwareCall& call) -> s64 { return call.offset; });
constexpr auto kOffset =
    Argument<u16>("offset", [](const HardwareCall& call) -> s64 { return call.offset; });
constexpr auto kTimeout =
    Argument<s32>("timeout", [](const HardwareCall& call) -> s64 { return call.timeout; });
constexpr auto kProfile =
    Argument<u8>("profile", [](const HardwareCall& call) -> s64 { return call.profile; });
constexpr auto kItem =
    Argument<u8>("item", [](const HardwareCall& call) -> s64 { return call.item; });
constexpr auto kCommand =
    Argument<u8>("command", [](const HardwareCall& call) -> s64 { return call.exchange; });
constexpr auto kEnterprise =
    Argument<u32>("enterprise", [](const HardwareCall& call) -> s64 { return call.enterprise; });
constexpr auto kToken =
    Argument<u8>("token", [](const HardwareCall& call) -> s64 { return call.token; });
constexpr auto kIndex =
    Argument<u8>("index", [](const HardwareCall& call) -> s64 { return call.index; });

const std::map<std::string_view, EntryShape>& Shapes() {
    using enum Gives;
    static const std::map<std::string_view, EntryShape> shapes{
        {"ZQHBASHostInfoEx", {{}, nullptr, Number}},
        {"ZQHIPMOEMSepGetHostBpTopology", {{kChannel, kTimeout}, nullptr, Bytes}},
        {"ZQHIPMOEMSepGetHostBpTopologyUtil", {{kChannel, kTimeout, kWanted}, nullptr, Bytes}},
        {"ZQHIPMOEMSepGetSplitModeConfig", {{kChannel, kBay, kTimeout}, nullptr, Bytes}},
        {"ZQHIPMOEMSepGetSingleBpConfig", {{kChannel, kBay, kTimeout}, nullptr, Bytes}},
        {"ZQHIPMOEMSepGetFwVersion", {{kChannel, kBay, kTimeout}, nullptr, Bytes}},
        {"ZQHIPMOEMSepGetFwVersionUtil", {{kChannel, kBay, kTimeout}, nullptr, Bytes}},
        {"ZQHIPMOEMGetSystemLockDown",
         {{kChannel, kWanted, kByteOffset, kTimeout}, nullptr, AsAsked}},
        {"ZQHIPMOEMGetPCIeSSDFRU",
         {{kChannel, kBay, kSlot, kWanted, kByteOffset, kTimeout}, nullptr, Bytes}},
        {"ZQHIPMeKMSGetConfiguration",
         {{kChannel, kProfile, kLength, kOffset, kItem, kTimeout}, nullptr, Pieces}},
        {"ZQHIPMeKMSSetConfiguration", {{kChannel, kProfile, kLength, kTimeout}, "data", Status}},
        {"ZQHIPMGetKMSConnStatus", {{kChannel, kProfile, kTimeout}, nullptr, Status}},
        {"ZQHIPMeKMSGetLockingKey",
         {{kChannel, kLength, kCommand, kOffset, kTimeout}, "payload", KeyPieces}},
        {"ZQHIPMGetCmdStatus", {{kChannel, kCommand, kTimeout}, nullptr, Status}},
        {"ZQHIPMSetQOBExtendedConfigParameter",
         {{kChannel, kEnterprise, kToken, kIndex, kOffset, kSize, kTimeout}, "data", Status}},
    };
    return shapes;
}

}  // namespace

const EntryShape* FindEntryShape(std::string_view entry) {
    const auto shape = Shapes().find(entry);
    return shape == Shapes().end() ? nullptr : &shape->second;
}

bool GivesBytes(Gives gives) { return gives != Gives::Status; }
bool GivesStatus(Gives gives) { return gives != Gives::Number; }
bool GivesOffset(Gives gives) { return gives == Gives::Pieces || gives == Gives::KeyPieces; }
bool GivesCommand(Gives gives) { return gives == Gives::KeyPieces; }

size_t MostReplyBytes(Gives gives) {
    switch (gives) {
        case Gives::Status: return 0;
        case Gives::Number: return sizeof(u16);
        case Gives::Pieces:
        case Gives::KeyPieces: return std::numeric_limits<u16>::max();
        default: return std::numeric_limits<u8>::max();
    }
}

void FitReply(const HardwareCall& call, HardwareReply& reply) {
    const EntryShape* shape = FindEntryShape(call.entry);
    if (!shape || !reply.bytes) return;
    if (shape->gives == Gives::AsAsked) reply.bytes->resize(call.wanted);
    if (shape->gives == Gives::Number) reply.bytes->resize(sizeof(u16));
}

}  // namespace standin

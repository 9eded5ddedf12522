/*
 * Reads, writes and tests the two key-server profiles that the management controller keeps, and
 * answers the host's commands about them. A profile moves item by item between the library and a
 * _QKMConfig record. The three commands share one path: a callback does its work and reads both
 * profiles, and the records are then turned into a single answer. The command's own result travels
 * inside that answer, not in the return value.
 */
#include "sasmok/controller/key_server_profiles.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "sasmok/controller/key_server.h"
#include "sasmok/controller/management_controller.h"
#include "sasmok/core/bounds.h"
#include "sasmok/core/clock.h"
#include "sasmok/core/event_queue.h"
#include "sasmok/core/host_memory.h"
#include "sasmok/core/log.h"
#include "sasmok/core/slots.h"

namespace sasmok {
namespace {

// A test is asked about again every 300 ms, for about five minutes.
constexpr std::chrono::milliseconds kTestPoll{300};
constexpr u32 kMostTestPolls = 1000;

// The order shows in the statuses: GetKMSConfig returns that of the last item read, SetKMSConfig
// the first failure met in this order.
constexpr u8 kAllItems[] = {KMS_ITEM_TIMEOUT, KMS_ITEM_ADDRESS, KMS_ITEM_PORT,
                            KMS_ITEM_DEVICE_GROUP};

bool IsText(u8 item) { return item == KMS_ITEM_ADDRESS || item == KMS_ITEM_DEVICE_GROUP; }

// Whatever is not the address is taken for the device group, so IsText has to be asked first.
// NumberOf likewise takes whatever is not the time-out for the port.
char* TextOf(_QKMConfig* config, u8 item) {
    return item == KMS_ITEM_ADDRESS ? config->ipAddr : config->devGroup;
}
const char* TextOf(const _QKMConfig* config, u8 item) {
    return item == KMS_ITEM_ADDRESS ? config->ipAddr : config->devGroup;
}
u16& NumberOf(_QKMConfig* config, u8 item) {
    return item == KMS_ITEM_TIMEOUT ? config->timeOut : config->port;
}
u16 NumberOf(const _QKMConfig* config, u8 item) {
    return item == KMS_ITEM_TIMEOUT ? config->timeOut : config->port;
}

const char* NameOf(u8 item) { return item == KMS_ITEM_ADDRESS ? "IP Address" : "Device Group"; }

std::span<const u8> ItemsOf(u8 which) {
    if (which == KMS_ALL_ITEMS) return kAllItems;
    const auto* item = std::ranges::find(kAllItems, which);
    // An unknown item gives an empty span, so that reading or writing it does nothing and returns
    // 0. A known one is a view into the static table and stays valid after the return.
    return item == std::end(kAllItems) ? std::span<const u8>() : std::span(item, 1);
}

PieceRequest ItemRequest(decltype(&ZQHIPMeKMSGetConfiguration) get, IpmiReply::Free free,
                         u8 profile, u8 item) {
    return [=](u16* length, u16* offset, Piece* piece) {
        s32 status = 0;
        u8 reserved = 0;
        u8* reply = get(IPMI_CHANNEL, profile, length, &status, offset, item, &reserved,
                        IPMI_DEFAULT_TIMEOUT);
        Keep(free, reply, *length, piece);
        return status;
    };
}

s32 ReadText(const PieceRequest& request, u8 item, char* field) {
    u16 total = 0;
    // The length is asked for twice, and only the second answer counts.
    ReadTotalLength(request, &total);
    const s32 status = ReadTotalLength(request, &total);
    if (status != 0) return status;
    // One byte shorter than the field, so that a terminator remains after the longest text. The
    // field is cleared only once the read has succeeded; a failure leaves its earlier text.
    std::array<u8, QKM_TEXT_SIZE - 1> text{};
    const s32 read = ReadPieces(request, total, text, NameOf(item));
    if (read != 0) return read;
    const std::string_view kept = FixedText(text);
    std::memset(field, 0, QKM_TEXT_SIZE);
    std::ranges::copy(kept, field);
    return 0;
}

// Writes in two steps: the first call gives the item and the length of its value, the second sends
// a record head followed by the value. For the 16-bit port the lengths are 2 and then the head's
// size plus 2. If the first step fails, the value is not sent. A value may have at most
// QKM_TEXT_SIZE bytes, the room left in the record.
s32 WriteItem(decltype(&ZQHIPMeKMSSetConfiguration) set, u8 profile, u8 item,
              std::span<const u8> value) {
    u8 itemId = item;
    u16 reserved = 0;
    u8 reservedByte = 0;
    const u16 length = static_cast<u16>(value.size());
    const s32 announced =
        set(IPMI_CHANNEL, profile, length, &reservedByte, &itemId, &reserved, IPMI_DEFAULT_TIMEOUT);
    if (announced != 0) return announced;
    std::array<u8, sizeof(KMS_ITEM_RECORD) + QKM_TEXT_SIZE> record{};
    const KMS_ITEM_RECORD head{.item = item, .length = length};
    std::memcpy(record.data(), &head, sizeof head);
    std::ranges::copy(value, record.begin() + sizeof head);
    return set(IPMI_CHANNEL, profile, static_cast<u16>(sizeof head + length), &reservedByte,
               record.data(), &reserved, IPMI_DEFAULT_TIMEOUT);
}

// What a command reads, writes and tests, and what it answers with.
struct ProfileWork {
    _QKMConfig profiles[2];
    u32 status;                // entry 0's
    std::optional<u8> tested;  // the profile whose test status is `status`
};

// 0xFFFFFFFF: the request named no profile.
constexpr u32 kNoProfileNamed = 0xFFFFFFFF;

// Returns the second profile's status alone, which the commands pass on to decide whether the
// profiles are listed.
s32 ReadBoth(ProfileWork* work) {
    GetKMSConfig(KMS_PROFILE_FIRST, &work->profiles[0], KMS_ALL_ITEMS);
    return GetKMSConfig(KMS_PROFILE_SECOND, &work->profiles[1], KMS_ALL_ITEMS);
}

OwnedSet ProfileEntry(const ProfileWork& work, u8 profile) {
    // Profiles are numbered from 1, so profile 2 is in profiles[1].
    const _QKMConfig& config = work.profiles[profile - 1];
    OwnedSet entry = NewSet();
    PutTextField(entry.get(), SSPROP_KEY_SERVER_ADDRESS_STRING, config.ipAddr);
    PutU32(entry.get(), SSPROP_KEY_SERVER_PORT_U32, config.port);
    PutU32(entry.get(), SSPROP_KEY_SERVER_TIMEOUT_U32, config.timeOut);
    PutU32(entry.get(), SSPROP_KEY_SERVER_PROFILE_INDEX_U32, profile);
    // An empty optional equals no profile, so without a test neither entry gets this property.
    if (work.tested == profile) PutU32(entry.get(), SSPROP_KEY_SERVER_TEST_STATUS_U32, work.status);
    return entry;
}

// The profiles are listed only when the second one could be read.
OwnedSet NewProfileAnswer(const ProfileWork& work, bool withProfiles) {
    std::vector<OwnedSet> entries;
    entries.push_back(NewSet());
    // Entry 0 speaks for the whole answer: it has the device group, taken from the first profile,
    // and the command's status.
    PutTextField(entries[0].get(), SSPROP_KEY_SERVER_DEVICE_GROUP_STRING,
                 work.profiles[0].devGroup);
    PutU32(entries[0].get(), SSPROP_KEY_SERVER_CONFIG_STATUS_U32, work.status);
    if (withProfiles) {
        entries.push_back(ProfileEntry(work, KMS_PROFILE_FIRST));
        entries.push_back(ProfileEntry(work, KMS_PROFILE_SECOND));
    }
    OwnedSet answer = NewSet();
    PutSets(answer.get(), SSPROP_KEY_SERVER_PROFILE_LIST_SDO, std::move(entries));
    return answer;
}

// Each failure to build or post the answer ends here, with the same status whatever the cause.
u32 PostWithoutProfiles(const char* function, _mokmulti* inp) {
    return PostCompletion(function, SS_EVENT_COMMAND_RESULT, SS_STATUS_NO_MEMORY, nullptr,
                          CommandSetOf(inp));
}

// Lets `work` fill in the records, then answers with both profiles.
u32 AnswerWithProfiles(const char* function, _mokmulti* inp, auto&& work) {
    HostPtr<ProfileWork> profiles = HostNew<ProfileWork>();
    if (!profiles) return PostWithoutProfiles(function, inp);
    OwnedSet answer;
    const u32 status = Contained(function, [&] {
        // The returned value only decides whether the profiles are listed. A failed write or test
        // is therefore still answered with data and returns SS_STATUS_SUCCESS; its status is in
        // entry 0.
        const s32 second = work(profiles.get());
        answer = NewProfileAnswer(*profiles, second == 0);
    });
    if (status != SS_STATUS_SUCCESS) return PostWithoutProfiles(function, inp);
    if (!PostMethod(function, SS_EVENT_COMMAND_DATA, SS_STATUS_SUCCESS, std::move(answer),
                    CommandSetOf(inp))) {
        return PostWithoutProfiles(function, inp);
    }
    return SS_STATUS_SUCCESS;
}

// A text of the request that fits its field; otherwise the field stays empty.
void RequestText(const SDOConfig* request, PropertyId id, char (&field)[QKM_TEXT_SIZE]) {
    const std::optional<std::string> text = FindString(request, id);
    if (text && text->size() < QKM_TEXT_SIZE) std::ranges::copy(*text, field);
}

_QKMConfig RequestedProfile(const SDOConfig* request) {
    // Starts from zeros, which give the copied texts their terminators. A property that the
    // request lacks stays empty or 0, and sasSetKMSConfig writes all four items, so a request has
    // to carry the whole profile.
    _QKMConfig config{};
    RequestText(request, SSPROP_KEY_SERVER_ADDRESS_STRING, config.ipAddr);
    RequestText(request, SSPROP_KEY_SERVER_DEVICE_GROUP_STRING, config.devGroup);
    config.port = static_cast<u16>(U32OrZero(request, SSPROP_KEY_SERVER_PORT_U32));
    config.timeOut = static_cast<u16>(U32OrZero(request, SSPROP_KEY_SERVER_TIMEOUT_U32));
    return config;
}

}  // namespace

s32 GetKMSConfigItem(u8 profile, u8 item, _QKMConfig* config) {
    const auto get = IPMI_ENTRY(ZQHIPMeKMSGetConfiguration);
    const auto free = IPMI_ENTRY(ZQHIPMIFreeGeneric);
    // Without the library the record keeps what it held and the result is 0, whereas writing and
    // testing report a communication error.
    if (!get || !free) return 0;
    const PieceRequest request = ItemRequest(get, free, profile, item);
    if (IsText(item)) return ReadText(request, item, TextOf(config, item));
    return ReadU16(request, sizeof(u16), &NumberOf(config, item));
}

s32 GetKMSConfig(u8 profile, _QKMConfig* config, u8 which) {
    s32 status = 0;
    for (const u8 item : ItemsOf(which)) status = GetKMSConfigItem(profile, item, config);
    return status;
}

s32 SetKMSConfigItem(u8 profile, u8 item, const _QKMConfig* config) {
    const auto set = IPMI_ENTRY(ZQHIPMeKMSSetConfiguration);
    if (!set) return SS_STATUS_KEY_SERVER_COMMUNICATION_ERROR;
    s32 status = 0;
    if (IsText(item)) {
        const std::string_view text = FixedText(std::span(TextOf(config, item), QKM_TEXT_SIZE - 1));
        status =
            WriteItem(set, profile, item, {reinterpret_cast<const u8*>(text.data()), text.size()});
    } else {
        const u16 value = NumberOf(config, item);
        status = WriteItem(set, profile, item, BytesOf(value));
    }
    if (status == 0) {
        DebugPrint("SASMOK: QKMSetConfig success");
    } else {
        DebugPrint("SASMOK: QKMSetConfig failed with status %d", status);
    }
    return status;
}

s32 SetKMSConfig(u8 profile, const _QKMConfig* config, u8 which) {
    s32 first = 0;
    for (const u8 item : ItemsOf(which)) {
        const s32 status = SetKMSConfigItem(profile, item, config);
        // If the address and the port both fail, the address's status is kept; the items after a
        // failure are still tried.
        if (first == 0) first = status;
    }
    return first;
}

s32 TestKMSConnectivity(u8 profile) {
    const auto ask = IPMI_ENTRY(ZQHIPMGetKMSConnStatus);
    if (!ask) return SS_STATUS_KEY_SERVER_COMMUNICATION_ERROR;
    u8 reserved = 0;
    s32 status = ask(IPMI_CHANNEL, &reserved, profile, IPMI_DEFAULT_TIMEOUT);
    // Asks up to 1000 times more after the first call. A test that is still pending then has a
    // status without a row in the refusal table, and so becomes a communication error.
    for (u32 polls = 0; status == IPMI_STATUS_PENDING && polls < kMostTestPolls; ++polls) {
        status = ask(IPMI_CHANNEL, &reserved, profile, IPMI_DEFAULT_TIMEOUT);
        Sleep(kTestPoll);
    }
    if (status == 0) return 0;
    return static_cast<s32>(sasGetQKMErrorCode(status));
}

u32 sasGetKMSConfig(_mokmulti* inp) {
    return AnswerWithProfiles(__func__, inp, [](ProfileWork* work) {
        const s32 second = ReadBoth(work);
        work->status = static_cast<u32>(second);
        return second;
    });
}

u32 sasSetKMSConfig(_mokmulti* inp) {
    return AnswerWithProfiles(__func__, inp, [&](ProfileWork* work) {
        const SDOConfig* request = SetIn(inp->param1);
        const u32 index = U32OrZero(request, SSPROP_KEY_SERVER_PROFILE_INDEX_U32);
        work->status = kNoProfileNamed;
        // Without a named profile nothing is written, but both are still read for the answer.
        if (index != 0) {
            const _QKMConfig config = RequestedProfile(request);
            work->status =
                static_cast<u32>(SetKMSConfig(static_cast<u8>(index), &config, KMS_ALL_ITEMS));
        }
        // Read back after the write, so that the answer comes from the management controller and
        // not from the request.
        return ReadBoth(work);
    });
}

u32 sasTestKMSConfig(_mokmulti* inp) {
    return AnswerWithProfiles(__func__, inp, [&](ProfileWork* work) {
        const auto profile =
            static_cast<u8>(U32OrZero(SetIn(inp->param1), SSPROP_KEY_SERVER_PROFILE_INDEX_U32));
        work->status = static_cast<u32>(TestKMSConnectivity(profile));
        // Puts the status into that profile's entry as well as entry 0. A number other than 1 or 2
        // matches no entry and shows in entry 0 alone.
        work->tested = profile;
        return ReadBoth(work);
    });
}

}  // namespace sasmok

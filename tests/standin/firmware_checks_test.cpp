// The simulated firmware refuses a request that names its object by a reference or a sequence
// number that the object does not have, as real firmware does.
#include <gmock/gmock.h>

#include "platform/storelib/enclosure.h"
#include "standin/controllers/description.h"
#include "standin/controllers/simulator.h"

namespace standin {
namespace {

// Drives 0 and 1 make a RAID1 on array 0; drives 2 and 3 are free.
constexpr const char* kMachine = R"({"controllers": [{
    "drives": [{"count": 4, "size": "100 GB"}],
    "virtualDisks": [{"level": "RAID1", "drives": 2, "size": "50 GB"}]}]})";

constexpr u16 kFreeDrive = 2;
constexpr u16 kKeyDrive = 3;

// How far a request's reference and sequence number lie from those the object has.
struct Skew {
    u16 reference = 0;
    u16 sequence = 0;
};

SL_LIB_CMD_PARAM_T Request(SL_COMMAND command) {
    return {.cmdType = command.cmdType, .cmd = command.cmd};
}

template <typename Record>
u32 Send(SL_LIB_CMD_PARAM_T request, Record& record) {
    request.pData = &record;
    request.dataSize = sizeof record;
    return ProcessRequest(Library::Storelib, &request);
}

u16 DriveSequence(u16 deviceId) {
    SL_LIB_CMD_PARAM_T request = Request(SL_GET_PD_INFO);
    request.pdRef.deviceId = deviceId;
    MR_PD_INFO info{};
    EXPECT_EQ(Send(request, info), MFI_STAT_OK);
    return info.ref.seqNum;
}

MR_LD_PROPERTIES LogicalDriveProperties() {
    SL_LIB_CMD_PARAM_T request = Request(SL_GET_LD_PROPERTIES);
    MR_LD_PROPERTIES properties{};
    EXPECT_EQ(Send(request, properties), MFI_STAT_OK);
    return properties;
}

// The request's own reference is right; the record that it writes carries the skew.
u32 SetLogicalDriveProperties(Skew skew) {
    MR_LD_PROPERTIES properties = LogicalDriveProperties();
    SL_LIB_CMD_PARAM_T request = Request(SL_SET_LD_PROPERTIES);
    request.ldRef = {.seqNum = properties.ldRef.seqNum, .targetId = properties.ldRef.targetId};
    properties.ldRef.targetId += skew.reference;
    properties.ldRef.seqNum += skew.sequence;
    return Send(request, properties);
}

u32 MakeGlobalSpare(Skew skew) {
    const u16 seqNum = DriveSequence(kFreeDrive);
    SL_LIB_CMD_PARAM_T request = Request(SL_MAKE_HOTSPARE);
    request.pdRef = {kFreeDrive, seqNum};
    MR_SPARE record{.ref = {static_cast<u16>(kFreeDrive + skew.reference),
                            static_cast<u16>(seqNum + skew.sequence)},
                    .spareType = {.isEnclAffinity = 1}};
    return Send(request, record);
}

// The array as the configuration shows it, written back at the size it has.
u32 ResizeArray(Skew skew) {
    struct {
        MR_CONFIG_DATA head;
        MR_ARRAY array;
        u8 rest[4096];
    } configuration{};
    EXPECT_EQ(Send(Request(SL_READ_CONFIG), configuration), MFI_STAT_OK);
    MR_ARRAY array = configuration.array;
    array.pd[1].ref.deviceId += skew.reference;
    array.pd[1].ref.seqNum += skew.sequence;
    return Send(Request(SL_RESIZE_ARRAY), array);
}

// The drive is not locked, so the right reference meets the drive's state.
u32 ApplyKeyToDrive(Skew skew) {
    struct {
        MR_PD_LOCK_KEY_APPLY_HEAD head{.keyLength = 4};
        char key[4] = {'a', 'b', 'c', 'd'};
    } keys;
    SL_DCMD_INPUT_T command{.dataTransferLength = sizeof keys,
                            .opCode = MR_DCMD_PD_LOCK_KEY_APPLY,
                            .flags = SL_DIR_WRITE,
                            .pData = &keys};
    command.mbox.halves[0] = kKeyDrive + skew.reference;
    command.mbox.halves[1] = DriveSequence(kKeyDrive) + skew.sequence;
    return Send(Request(SL_DCMD_PASSTHRU), command);
}

struct Check {
    const char* request;
    u32 (*send)(Skew);
    Skew skew;
    u32 status;
};

constexpr Skew kRight{};
constexpr Skew kStale{.sequence = 1};
constexpr Skew kOther{.reference = 1};

TEST(SimulatedFirmware, RefusesAReferenceOrSequenceNumberThatItsObjectDoesNotHave) {
    const Check checks[] = {
        {"set properties", SetLogicalDriveProperties, kRight, MFI_STAT_OK},
        {"set properties", SetLogicalDriveProperties, kStale, MFI_STAT_INVALID_SEQUENCE_NUMBER},
        {"set properties", SetLogicalDriveProperties, kOther, MFI_STAT_INVALID_PARAMETER},
        {"make spare", MakeGlobalSpare, kRight, MFI_STAT_OK},
        {"make spare", MakeGlobalSpare, kStale, MFI_STAT_INVALID_SEQUENCE_NUMBER},
        {"make spare", MakeGlobalSpare, kOther, MFI_STAT_INVALID_PARAMETER},
        {"resize array", ResizeArray, kRight, MFI_STAT_OK},
        {"resize array", ResizeArray, kStale, MFI_STAT_INVALID_SEQUENCE_NUMBER},
        {"resize array", ResizeArray, kOther, MFI_STAT_INVALID_PARAMETER},
        {"apply key", ApplyKeyToDrive, kRight, MFI_STAT_WRONG_STATE},
        {"apply key", ApplyKeyToDrive, kStale, MFI_STAT_INVALID_SEQUENCE_NUMBER},
        {"apply key", ApplyKeyToDrive, kOther, MFI_STAT_DEVICE_NOT_FOUND},
    };
    for (const Check& check : checks) {
        LoadMachine(ParseMachineText(kMachine));
        SL_CTRL_LIST_T list{};
        ASSERT_EQ(Send(Request(SL_INIT_LIB), list), MFI_STAT_OK);
        EXPECT_EQ(check.send(check.skew), check.status)
            << check.request << ", skew " << check.skew.reference << "/" << check.skew.sequence;
    }
    LoadMachine({});
}

// The topology has every phy that the capability bits claim, connected or not.
TEST(SimulatedFirmware, HasThePhysThatItClaims) {
    const std::pair<std::string, u8> cases[] = {
        {"{}", 16},
        {R"({"flags": {"supportMoreThan8Phys": false}})", 8},
        {R"({"flags": {"supportMoreThan16Phys": true}})", 24},
        {R"({"model": "0x200D", "connectors": ["0", "1", "2", "3"]})", 16},
        {R"({"kind": "adapter"})", 8},
    };
    for (const auto& [controller, phys] : cases) {
        LoadMachine(ParseMachineText(R"({"controllers": [)" + controller + "]}"));
        SL_CTRL_LIST_T list{};
        Send(Request(SL_INIT_LIB), list);
        u8 topology[1024]{};
        ASSERT_EQ(Send(Request(SL_GET_TOPOLOGY_INFO), topology), MFI_STAT_OK) << controller;
        EXPECT_EQ(topology[offsetof(SL_TOPOLOGY_HEAD_NODE_T, numPhy)], phys) << controller;
    }
    LoadMachine({});
}

}  // namespace
}  // namespace standin

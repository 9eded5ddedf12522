// Requests about the configuration as a whole.
#include "standin/controllers/firmware/configuration.h"

#include <algorithm>

#include "standin/controllers/firmware/requests.h"

namespace standin {
namespace {

MR_PD_REF RefOf(const Controller& controller, u16 deviceId) {
    const Drive* drive = FindDrive(controller, deviceId);
    return drive ? MR_PD_REF{deviceId, drive->seqNum} : MR_PD_REF{MR_PD_INVALID};
}

Occupant LastOccupant(const Controller& controller, const Array& array, u32 row) {
    if (const Drive* drive = FindDrive(controller, array.members[row])) {
        return {drive->deviceId, drive->enclosure, drive->slot};
    }
    return array.pulledMembers.contains(row) ? array.pulledMembers.at(row) : Occupant{};
}

MR_ARRAY_MEMBER MemberRecord(const Controller& controller, const Array& array, u32 row) {
    const Drive* drive = FindDrive(controller, array.members[row]);
    const Occupant last = LastOccupant(controller, array, row);
    return {.ref = RefOf(controller, array.members[row]),
            .fwState = drive ? drive->state : u16{MR_PD_STATE_UNCONFIGURED_GOOD},
            .encl = {static_cast<u8>(last.enclosure), last.slot}};
}

MR_ARRAY ArrayRecord(const Controller& controller, const Array& array) {
    MR_ARRAY record{.size = array.blocks, .arrayRef = array.ref};
    record.numDrives = std::min<u32>(array.members.size(), MR_MAX_ROW_SIZE);
    for (u32 row = 0; row < record.numDrives; ++row) {
        record.pd[row] = MemberRecord(controller, array, row);
    }
    return record;
}

MR_SPARE SpareRecord(const Controller& controller, const Spare& spare) {
    MR_SPARE record{.ref = RefOf(controller, spare.deviceId),
                    .spareType = {.isDedicated = !spare.arrays.empty(),
                                  .isRevertible = spare.revertible,
                                  .isEnclAffinity = spare.enclosureAffinity},
                    .spareUsable = 1};
    record.arrayCount = std::min<u32>(spare.arrays.size(), MR_MAX_ARRAYS_OF_SPARE);
    std::copy_n(spare.arrays.begin(), record.arrayCount, record.arrayRef);
    return record;
}

MR_CONFIG_DATA HeadOf(const Configuration& configuration) {
    MR_CONFIG_DATA head{.arraySize = sizeof(MR_ARRAY),
                        .logDrvSize = sizeof(MR_LD_CONFIG),
                        .sparesSize = sizeof(MR_SPARE)};
    head.arrayCount = configuration.arrays.size();
    head.logDrvCount = configuration.logicalDrives.size();
    head.sparesCount = configuration.spares.size();
    head.size = sizeof head + head.arrayCount * sizeof(MR_ARRAY) +
                head.logDrvCount * sizeof(MR_LD_CONFIG) + head.sparesCount * sizeof(MR_SPARE);
    return head;
}

u32 ReadConfiguration(Exchange& x) { return AnswerBytes(x.data, ConfigurationReply(x.controller)); }

u32 GetAllowedOperations(Exchange& x) { return Answer(x.data, x.controller.configAllowedOps); }

constexpr RequestRow kRows[] = {
    {SL_READ_CONFIG, ANY_SIZE, ReadConfiguration},
    {SL_GET_CONFIG_ALLOWED_OPERATION, EXACTLY<MR_CONFIG_ALLOWED_OPS>, GetAllowedOperations},
};

}  // namespace

std::vector<u8> ConfigurationReply(const Controller& controller) {
    const Configuration& configuration = controller.configuration;
    std::vector<u8> reply;
    Append(reply, HeadOf(configuration));
    for (const Array& array : configuration.arrays) Append(reply, ArrayRecord(controller, array));
    for (const LogicalDrive& drive : configuration.logicalDrives) Append(reply, drive.config);
    for (const Spare& spare : configuration.spares) Append(reply, SpareRecord(controller, spare));
    return reply;
}

RequestRows ConfigurationRequests() { return kRows; }

}  // namespace standin

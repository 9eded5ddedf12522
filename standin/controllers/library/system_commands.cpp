// The commands addressed to a library as a whole.
#include <algorithm>

#include "standin/controllers/firmware/requests.h"
#include "standin/controllers/library/libraries.h"

namespace standin {
namespace {

u32 ListControllers(Libraries& libraries, const Call& call) {
    SL_CTRL_LIST_T list{};
    for (const Controller& controller : libraries.machine.controllers) {
        if (LibraryOf(controller.id) == call.library && list.count < SL_MAX_CONTROLLERS) {
            list.ctrlId[list.count++] = controller.id;
        }
    }
    return Answer(call.data, list);
}

u32 Initialize(Libraries& libraries, const Call& call) {
    libraries.initialized[IndexOf(call.library)] = true;
    return ListControllers(libraries, call);
}

u32 Exit(Libraries& libraries, const Call& call) {
    libraries.initialized[IndexOf(call.library)] = false;
    libraries.events.UnregisterAll(call.library);
    return MFI_STAT_OK;
}

u32 GetVersion(Libraries&, const Call& call) {
    return Answer(call.data, SL_LIB_VERSION_T{"02", "1"});
}

u32 GetExtendedVersion(Libraries&, const Call& call) {
    return Answer(call.data, SL_LIB_VERSION_EXT_T{{"1", ".", "02", ".", "03", ".", "04"}});
}

// A library that writes no log has nothing to set.
u32 SetParameters(Libraries&, const Call&) { return MFI_STAT_OK; }

u32 Register(Libraries& libraries, const Call& call) {
    const auto* input = static_cast<const SL_REG_AEN_INPUT_T*>(call.request.cmdParam.pointer);
    if (!input || !input->pFunc || input->count == 0 || input->count > SL_MAX_CONTROLLERS) {
        return MFI_STAT_INVALID_PARAMETER;
    }
    for (const SL_REG_AEN_INFO_T& wanted : std::span(input->regAenInfo, input->count)) {
        if (LibraryOf(wanted.ctrlId) != call.library ||
            !FindController(libraries.machine, wanted.ctrlId)) {
            return SL_ERR_INVALID_CTRL;
        }
    }
    std::deque<u32>& given = libraries.machine.registrationIds[IndexOf(call.library)];
    std::optional<u32> id;
    if (!given.empty()) {
        id = given.front();
        given.pop_front();
    }
    return Answer(call.data,
                  SL_REG_AEN_OUTPUT_T{libraries.events.Register(call.library, *input, id)});
}

u32 Unregister(Libraries& libraries, const Call& call) {
    const bool known = libraries.events.Unregister(call.library, call.request.cmdParam.words[0]);
    return known ? MFI_STAT_OK : SL_ERR_INVALID_REGISTRATION;
}

const OsDevice* FindOsDevice(const Machine& machine, u8 number) {
    for (const Controller& controller : machine.controllers) {
        for (const LogicalDrive& drive : controller.configuration.logicalDrives) {
            if (drive.osDevice && drive.osDevice->number == number) return &*drive.osDevice;
        }
    }
    return nullptr;
}

u32 GetPartitions(Libraries& libraries, const Call& call) {
    const OsDevice* device = FindOsDevice(libraries.machine, call.request.cmdParam.bytes[0]);
    if (!device) return MFI_STAT_DEVICE_NOT_FOUND;
    SL_PARTITION_INFO_T info{.partitionCount = device->partitions};
    for (u32 index = 0; index < device->bootPartitions && index < std::size(info.partition);
         ++index) {
        info.partition[index].bootIndicator = SL_PARTITION_BOOTABLE;
    }
    return Answer(call.data, info);
}

struct SystemRow {
    SL_COMMAND command;
    DataSize size;
    u32 (*answer)(Libraries&, const Call&);
};

constexpr SystemRow kRows[] = {
    {SL_INIT_LIB, EXACTLY<SL_CTRL_LIST_T>, Initialize},
    {SL_EXIT_LIB, NO_DATA, Exit},
    {SL_GET_CTRL_LIST, EXACTLY<SL_CTRL_LIST_T>, ListControllers},
    {SL_GET_LIB_VER, EXACTLY<SL_LIB_VERSION_T>, GetVersion},
    {SL_GET_LIB_VER_EXT, EXACTLY<SL_LIB_VERSION_EXT_T>, GetExtendedVersion},
    {SL_SET_LIB_PARAMETERS, EXACTLY<SL_LIB_PARAMETERS_T>, SetParameters},
    {SL_REGISTER_AEN, EXACTLY<SL_REG_AEN_OUTPUT_T>, Register},
    {SL_UNREGISTER_AEN, NO_DATA, Unregister},
    {SL_GET_PARTITION_INFO, EXACTLY<SL_PARTITION_INFO_T>, GetPartitions},
};

}  // namespace

u32 AnswerSystemCommand(Libraries& libraries, const Call& call) {
    const auto* row = std::ranges::find(kRows, call.kind.command, &SystemRow::command);
    if (row == std::end(kRows)) return MFI_STAT_INVALID_CMD;
    if (!row->size.Allows(call.data.size())) return SL_ERR_INVALID_DATA_SIZE;
    return row->answer(libraries, call);
}

}  // namespace standin

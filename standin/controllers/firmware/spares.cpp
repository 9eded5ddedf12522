// Commands that make and release hot spares.
#include "standin/controllers/model/spares.h"

#include "standin/controllers/firmware/drive_reference.h"

namespace standin {
namespace {

bool Unnamed(const MR_PD_REF& ref) { return ref.deviceId == 0 && ref.seqNum == 0; }

// The request names the drive, so the record may leave its own reference 0.
bool IsWellFormed(const MR_SPARE& record, const Drive& drive) {
    return (Unnamed(record.ref) || record.ref.deviceId == drive.deviceId) &&
           record.arrayCount <= MR_MAX_ARRAYS_OF_SPARE &&
           (record.spareType.isDedicated != 0) == (record.arrayCount != 0);
}

u32 MakeFromRecord(Exchange& x, Drive& drive) {
    const auto record = Received<MR_SPARE>(x.data);
    if (!IsWellFormed(record, drive)) return MFI_STAT_INVALID_PARAMETER;
    if (!Unnamed(record.ref) && record.ref.seqNum != drive.seqNum) {
        return MFI_STAT_INVALID_SEQUENCE_NUMBER;
    }
    return MakeSpare(x.controller, drive,
                     {.deviceId = drive.deviceId,
                      .arrays = {record.arrayRef, record.arrayRef + record.arrayCount},
                      .revertible = record.spareType.isRevertible != 0,
                      .enclosureAffinity = record.spareType.isEnclAffinity != 0});
}

u32 MakeGlobal(Exchange& x, Drive& drive) {
    return MakeSpare(x.controller, drive, {.deviceId = drive.deviceId});
}

u32 Release(Exchange& x, Drive& drive) { return ReleaseSpare(x.controller, drive); }

constexpr RequestRow kRows[] = {
    {SL_MAKE_HOTSPARE, EXACTLY<MR_SPARE>, ByReference<MakeFromRecord>, SL_DIR_WRITE},
    {SL_MAKE_GLOBAL_HOTSPARE, NO_DATA, ByReference<MakeGlobal>},
    {SL_REMOVE_HOTSPARE, NO_DATA, ByReference<Release>},
};

}  // namespace

RequestRows SpareCommands() { return kRows; }

}  // namespace standin

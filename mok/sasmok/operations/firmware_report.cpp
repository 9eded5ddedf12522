/*
 * Reports the disks whose firmware is older than what the catalogue offers. Report reads the
 * catalogue first, then walks the controllers twice: once to renew the stored identity of their
 * disks, and once to compare the disks of the wanted controllers. The disks to update are gathered
 * in full before the records go out in chunks, the last of them as the answer. Both walks note
 * failing libraries in one shared set, which can turn the result into an error after the answer
 * has been posted.
 */
#include "sasmok/operations/firmware_report.h"

#include <fstream>
#include <set>

#include <climits>

#include "platform/drives/scsi.h"
#include "sasmok/core/answers.h"
#include "sasmok/core/common_requests.h"
#include "sasmok/core/replies.h"
#include "sasmok/core/sasutil.h"
#include "sasmok/core/targets.h"
#include "sasmok/core/text.h"
#include "sasmok/operations/firmware_catalogue.h"
#include "sasmok/properties/drive_identity.h"
#include "sasmok/sasmok.h"

namespace sasmok {
namespace {

constexpr char kFunction[] = "sasGetHDDFWUpgradeReport";
// The slash joins the name to the directory, to which it is appended as it stands.
constexpr char kCatalogueFile[] = "/hddfwver.csv";
constexpr u32 kEveryController = 9999;
constexpr size_t kMostControllersOfLibrary = 16;
constexpr u32 kSpeedUnitsPerGbps = 1024;

namespace hdd_rpt {
constexpr size_t MAXDRIVES = 22;  // in one chunk
}

// Owns the disk's set, because RecordOf copies the disk's address from it long after the walk has
// moved on.
struct HDD_Requiring_FWUpdate {
    std::string fw;
    std::string modelno;
    FirmwareOffer offer;
    OwnedSet adiskSDO;
};

// The libraries that failed to list their controllers, in either pass.
using FailedLibraries = std::set<Library>;

std::optional<VectorOfListOfStrings> ReadCatalogue() {
    char directory[PATH_MAX] = "";
    u32 size = sizeof directory;
    if (GetIniFilePath(directory, &size) != 0 || FixedText(directory).empty()) return std::nullopt;

    VectorOfListOfStrings HDDFWDataCache;
    // A file that cannot be opened leaves the catalogue empty, which is not an error: no disk
    // finds a row, and the report is empty. Only a missing directory gives none.
    if (std::ifstream file{std::string(FixedText(directory)) + kCatalogueFile}) {
        u32 columns = 0;
        loadHDDFWDataCache(HDDFWDataCache, file, columns);
        DebugPrint("SASMOK:sasGetHDDFWUpgradeReport: the catalogue has %u columns", columns);
    }
    return HDDFWDataCache;
}

// Walking the disks

void ForEachController(FailedLibraries* failed, auto&& visit) {
    SL_CTRL_LIST_T list;
    for (const Library library : SL_LIBRARIES) {
        if (const u32 status = GetControllerList(library, &list); status != 0) {
            DebugPrint("SASMOK:sasGetHDDFWUpgradeReport: continue on error, %s returns %u",
                       NamesOf(library).entry, status);
            // A set, so that a library that fails in both walks counts once.
            failed->insert(library);
        }
        // A list that claims more than 16 controllers is passed over whole, not cut to 16.
        if (list.count > kMostControllersOfLibrary) continue;
        for (const u32 ctrlId : ControllerIds(list)) visit(ctrlId);
    }
    if (list.count == 0) {
        DebugPrint("SASMOK:sasGetHDDFWUpgradeReport: SL_GET_CTRL_LIST command failed!");
    }
}

bool Answered(u32 status) {
    if (status != 0) DebugPrint("SASMOK:sasGetHDDFWUpgradeReport: CallStorelib returns %u", status);
    return status == 0;
}

void ForEachDisk(u32 ctrlId, auto&& visit) {
    Reply<MR_PD_LIST> list;
    // A controller whose list cannot be read is skipped, and a single device that cannot be read
    // does not stop the others.
    if (!Answered(GetPDList(ctrlId, &list))) return;
    for (const MR_PD_ADDRESS& device : Devices(list)) {
        MR_PD_INFO info;
        if (!Answered(GetPDInfo(device.deviceId, ctrlId, &info))) continue;
        // The list can also hold devices that are not disks, such as enclosures, and the type is
        // known only once the device has been read.
        if (info.scsiDevType == SCSI_DEVICE_DISK) visit(device.deviceId);
    }
}

// A drive's firmware can be updated while it runs, and discovery reads its identity only once.
void RefreshIdentity(u32 ctrlId, u16 deviceId) {
    // Otherwise a disk that left the store during the read would be put back.
    const std::lock_guard lock(cache->discoveryMutex);
    // The mutex is held for one disk at a time, so discovery can get in between two disks of a
    // long walk.
    OwnedSet disk;
    if (GetAdiskObject(ctrlId, deviceId, &disk) != SS_STATUS_SUCCESS) return;
    sasGetAdiskFRUInfo(disk.get());
    RalInsertObject(disk.get(), nullptr);
}

// Comparing

std::string SpeedText(const SDOConfig* disk) {
    const std::optional<u32> speed = FindU32(disk, SSPROP_DEVICE_SPEED_U32);
    // The text must equal the catalogue's speed column exactly: 6144 / 1024 gives "6Gbps", and a
    // remainder is dropped. A disk without a speed gives an empty text, which findModel takes as
    // any speed.
    return speed ? Format("%uGbps", *speed / kSpeedUnitsPerGbps) : "";
}

// None covers three cases alike: the disk cannot be read, no catalogue row fits it, or its
// firmware needs no upgrade. One bad disk therefore never fails the report.
std::optional<HDD_Requiring_FWUpdate> UpdateFor(const VectorOfListOfStrings& catalogue, u32 ctrlId,
                                                u16 deviceId) {
    OwnedSet disk;
    if (GetAdiskObject(ctrlId, deviceId, &disk) != SS_STATUS_SUCCESS) return std::nullopt;
    // A missing revision or model becomes empty, and findModel answers an empty one with no offer.
    const std::string fw = FindString(disk.get(), SSPROP_FIRMWARE_REVISION_STRING).value_or("");
    const std::string model = FindString(disk.get(), SSPROP_PRODUCT_ID_STRING).value_or("");
    const std::optional<FirmwareOffer> offer =
        findModel(catalogue, model, fw, SpeedText(disk.get()));
    if (!offer) return std::nullopt;
    if (!offer->isUpgradeNeeded) {
        DebugPrint("SASMOK:sasGetHDDFWUpgradeReport: UPGRADE IS NOT REQUIRED!");
        return std::nullopt;
    }
    DebugPrint("SASMOK:sasGetHDDFWUpgradeReport: UPGRADE IS REQUIRED!");
    return HDD_Requiring_FWUpdate{fw, model, *offer, std::move(disk)};
}

// Answering

OwnedSet RecordOf(const HDD_Requiring_FWUpdate& update) {
    OwnedSet record = NewSet();
    SDOConfig* set = record.get();
    const FirmwareOffer& offer = update.offer;
    PutString(set, SSPROP_CURRENT_PART_NUMBER_STRING, offer.cpn);
    PutString(set, SSPROP_FIRMWARE_REVISION_STRING, update.fw);
    PutString(set, SSPROP_PRODUCT_ID_STRING, update.modelno);
    PutString(set, SSPROP_FW_AVAILABLE_STRING, offer.firmwareAvailable);
    PutString(set, SSPROP_FW_UTILITY_EFI_STRING, offer.quilfen_efi);
    PutString(set, SSPROP_FW_UTILITY_DOS_STRING, offer.quilfen_dos);
    PutString(set, SSPROP_FW_UPDATE_PACKAGE_STRING, offer.kvx);
    PutString(set, SSPROP_FW_UPDATE_REBOOT_REQUIRED_STRING, offer.kvx_reboot_req);
    for (const u32 key : ENCLOSED_DISK_KEYS) {
        Copy(update.adiskSDO.get(), set, static_cast<PropertyId>(key));
    }
    // This test has to follow the copying above, as the record has an enclosure id only if the
    // disk's set had one to give. Tested earlier, every record would be keyed as directly
    // attached.
    if (Has(set, SSPROP_ENCLOSUREID_U32)) {
        PutKeyList(set, ENCLOSED_DISK_KEYS);
    } else {
        PutKeyList(set, DIRECT_DEVICE_KEYS);
    }
    return record;
}

OwnedAnswer ChunkOf(std::span<const HDD_Requiring_FWUpdate> updates) {
    std::vector<OwnedSet> records;
    for (const HDD_Requiring_FWUpdate& update : updates) records.push_back(RecordOf(update));
    OwnedAnswer chunk(NewSet().release());
    PutSets(chunk.get(), SSPROP_FW_REPORT_LIST_SDO, std::move(records));
    return chunk;
}

u32 PostReport(std::span<const HDD_Requiring_FWUpdate> rest, _mokmulti* inp) {
    // Only full chunks leave here, and the remainder, even if empty, goes out as the answer that
    // ends the command. 50 updates make chunks of 22 and 22 and an answer of 6; 44 make two chunks
    // and an empty answer.
    for (; rest.size() >= hdd_rpt::MAXDRIVES; rest = rest.subspan(hdd_rpt::MAXDRIVES)) {
        PostChunk(kFunction, ChunkOf(rest.first(hdd_rpt::MAXDRIVES)), inp);
    }
    return PostAnswer(kFunction, ChunkOf(rest), inp);
}

u32 Report(_mokmulti* inp) {
    DebugPrint("SASMOK:sasGetHDDFWUpgradeReport: sub-command %llu", Wide(SubCommandOf(inp)));
    const SDOConfig* controller = SetIn(inp->param0);
    // A set without a controller number asks for every controller; another object's set, or one
    // of a controller that no library listed, asks for none, and no empty report answers it.
    if (NamesAnother(controller, {SS_OBJ_CONTROLLER})) {
        DebugPrint("SASMOK:sasGetHDDFWUpgradeReport: the set names no listed controller");
        return SS_STATUS_ERROR;
    }
    // From here on, kEveryController stands for a set without a number.
    const u32 wanted = FindU32(controller, SSPROP_CONTROLLERNUM_U32).value_or(kEveryController);
    const std::optional<VectorOfListOfStrings> catalogue = ReadCatalogue();
    if (!catalogue) return SS_STATUS_ERROR;

    FailedLibraries failed;
    // This walk ignores `wanted`: disks on all listed controllers are refreshed even when the
    // report covers only one.
    ForEachController(&failed, [](u32 ctrlId) {
        ForEachDisk(ctrlId, [&](u16 deviceId) { RefreshIdentity(ctrlId, deviceId); });
    });

    std::vector<HDD_Requiring_FWUpdate> updates;
    ForEachController(&failed, [&](u32 ctrlId) {
        // The filter sits inside the visit, so every library is still asked for its list and its
        // failure noted, whichever controller is wanted.
        if (wanted != kEveryController && ctrlId != wanted) return;
        ForEachDisk(ctrlId, [&](u16 deviceId) {
            auto update = UpdateFor(*catalogue, ctrlId, deviceId);
            if (update) updates.push_back(std::move(*update));
        });
    });

    const u32 status = PostReport(updates, inp);
    // Storelib's own failure must not count. Once it is removed, the set can reach size() - 1 only
    // if every other library failed in at least one walk. With four others, three failures leave
    // the status of the post in place.
    failed.erase(Library::Storelib);
    return failed.size() == SL_LIBRARIES.size() - 1 ? SS_STATUS_ERROR : status;
}

}  // namespace

u32 sasGetHDDFWUpgradeReport(_mokmulti* inp) {
    return Answering(kFunction, inp, [&] { return Report(inp); });
}

}  // namespace sasmok

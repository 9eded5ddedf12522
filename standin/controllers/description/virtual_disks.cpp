// Virtual disks: their settings and their condition.
#include <algorithm>
#include <bit>

#include "standin/controllers/description/layout.h"
#include "standin/controllers/model/copyback.h"
#include "standin/controllers/model/find.h"

namespace standin {
namespace {

constexpr u64 kStripeUnit = 512;

constexpr Word kStates[] = {{"offline", MR_LD_STATE_OFFLINE},
                            {"partiallyDegraded", MR_LD_STATE_PARTIALLY_DEGRADED},
                            {"degraded", MR_LD_STATE_DEGRADED},
                            {"optimal", MR_LD_STATE_OPTIMAL}};
constexpr Word kWritePolicies[] = {
    {"through", 0},
    {"back", MR_LD_CACHE_WRITE_BACK},
    {"alwaysBack", MR_LD_CACHE_WRITE_BACK | MR_LD_CACHE_WRITE_BACK_WITHOUT_BATTERY}};
constexpr Word kReadPolicies[] = {{"none", 0},
                                  {"ahead", MR_LD_CACHE_READ_AHEAD},
                                  {"adaptive", MR_LD_CACHE_READ_AHEAD | MR_LD_CACHE_READ_ADAPTIVE}};
constexpr Word kDiskCachePolicies[] = {{"unchanged", MR_DISK_CACHE_UNCHANGED},
                                       {"enabled", MR_DISK_CACHE_ENABLED},
                                       {"disabled", MR_DISK_CACHE_DISABLED}};

u8 ReadTargetId(JsonObject& object, const Configuration& configuration, u32 round) {
    u32 targetId = 0;
    if (const auto given = object.Find("targetId")) {
        targetId = given->As<u8>() + round;
        if (FindLogicalDrive(configuration, targetId)) given->Fail("the target id is taken");
    }
    while (FindLogicalDrive(configuration, targetId)) ++targetId;
    if (targetId > std::numeric_limits<u8>::max()) object.Fail("no target id is left");
    return targetId;
}

void ReadProperties(JsonObject& object, const Controller& controller,
                    MR_LD_PROPERTIES& properties) {
    const bool cached = controller.kind == ControllerKind::Raid;
    u8 write = cached ? MR_LD_CACHE_WRITE_BACK : 0;
    u8 read = cached ? MR_LD_CACHE_READ_AHEAD : 0;
    object.Read("write", write, kWritePolicies);
    object.Read("read", read, kReadPolicies);
    properties.defaultCachePolicy = properties.currentCachePolicy = write | read;
    ReadText(object, "name", properties.name);
    object.Read("diskCache", properties.diskCachePolicy, kDiskCachePolicies);
    object.Read("seqNum", properties.ldRef.seqNum);
    object.Read("currentCachePolicy", properties.currentCachePolicy);
    object.Read("defaultPSPolicy", properties.defaultPSPolicy);
    object.Read("currentPSPolicy", properties.currentPSPolicy);
}

u8 StripeCode(const JsonValue& size) {
    const u64 bytes = size.Size();
    if (!std::has_single_bit(bytes) || bytes < kStripeUnit) {
        size.Fail("expected a power of two, such as \"64 KiB\"");
    }
    return std::countr_zero(bytes / kStripeUnit);
}

void ReadParameters(JsonObject& object, const Controller& controller, MR_LD_PARAMETERS& params) {
    params.stripeSize = controller.info.stripeSizeOptions.min;
    if (const auto stripe = object.Find("stripe")) params.stripeSize = StripeCode(*stripe);
    object.Read("state", params.state, kStates);
    READ_FIELD(object, params, PRL);
    READ_FIELD(object, params, RLQ);
    READ_FIELD(object, params, SRL);
    READ_FIELD(object, params, encryptionType);
    READ_FIELD(object, params, piType);
    READ_FIELD(object, params, isCachePinned);
    READ_FIELD(object, params, badBlocksExist);
    READ_FIELD(object, params, isSSCD);
    READ_FIELD(object, params, powerSavingOptions);
}

void ReadOperations(JsonObject& object, MR_LD_PROGRESS& progress) {
    READ_PROGRESS(object, progress, cc, cc);
    READ_PROGRESS(object, progress, bgi, bgi);
    READ_PROGRESS(object, progress, fgi, fgi);
    READ_PROGRESS(object, progress, recon, recon);
}

void ReadAllowedOperations(JsonObject& object, MR_LD_ALLOWED_OPS& allowed) {
    READ_FIELD(object, allowed, deleteLD);
    READ_FIELD(object, allowed, startRecon);
    READ_FIELD(object, allowed, startCC);
    READ_FIELD(object, allowed, stopCC);
    READ_FIELD(object, allowed, startFGI);
    READ_FIELD(object, allowed, stopFGI);
    READ_FIELD(object, allowed, secure);
}

// The drives that a running reconstruction is adding.
void ReadNewMembers(const JsonValue& list, Controller& controller, LogicalDrive& drive) {
    MR_RECON& reconstruction = drive.reconstruction;
    drive.progress.active.recon = 1;
    reconstruction.operation = MR_RECON_OP_INSERT;
    for (const JsonValue& item : list.Items()) {
        if (reconstruction.newPdCount == MR_MAX_ROW_SIZE) item.Fail("one too many");
        Drive& added = FreeDrive(item, controller, item.As<u16>());
        added.state = MR_PD_STATE_ONLINE;
        reconstruction.newPd[reconstruction.newPdCount++] = {added.deviceId, added.seqNum};
    }
}

void ReadDedicatedSpare(const JsonValue& item, Controller& controller, const LogicalDrive& drive) {
    const u16 deviceId = item.As<u16>();
    std::vector<Spare>& spares = controller.configuration.spares;
    Spare* spare = FindBy(spares, &Spare::deviceId, deviceId);
    if (!spare || spare->arrays.empty()) {
        FreeDrive(item, controller, deviceId).state = MR_PD_STATE_HOT_SPARE;
        spare = &spares.emplace_back(Spare{deviceId});
    }
    for (const MR_SPAN& span : drive.Spans()) {
        if (std::ranges::count(spare->arrays, span.arrayRef) == 0) {
            spare->arrays.push_back(span.arrayRef);
        }
    }
}

void ReadCopyback(JsonObject& object, Controller& controller, const LogicalDrive& drive) {
    const JsonValue from = object.Require("from");
    const JsonValue to = object.Require("to");
    const std::vector<u16> members = MembersOf(controller.configuration, drive);
    Drive* source = FindDrive(controller, from.As<u16>());
    if (!source || std::ranges::count(members, source->deviceId) == 0) from.Fail("not a member");
    StartCopyback(*source, FreeDrive(to, controller, to.As<u16>()));
}

void ReadOsDevice(JsonObject& object, OsDevice& device) {
    object.Read("name", device.name);
    object.Read("bootPartitions", device.bootPartitions);
    device.partitions = object.Get("partitions", device.bootPartitions);
}

LogicalDrive ReadVirtualDisk(JsonObject& object, Controller& controller, u32 round) {
    LogicalDrive drive;
    drive.config.properties.ldRef = {
        .targetId = ReadTargetId(object, controller.configuration, round), .seqNum = 1};
    ReadLayout(object, controller, drive.config);
    drive.config.params.state = StateFromMembers(controller, drive);
    ReadProperties(object, controller, drive.config.properties);
    ReadParameters(object, controller, drive.config.params);
    object.ReadObject("progress",
                      [&](JsonObject& fields) { ReadOperations(fields, drive.progress); });
    drive.reconstruction.newRaidLevel = drive.config.params.PRL;
    if (const auto adding = object.Find("adding")) ReadNewMembers(*adding, controller, drive);
    for (const JsonValue& item : object.Items("spares"))
        ReadDedicatedSpare(item, controller, drive);
    object.ReadObject("copyback",
                      [&](JsonObject& fields) { ReadCopyback(fields, controller, drive); });
    ReadPart(object, "allowedOps", drive.allowedOps, ReadAllowedOperations);
    return drive;
}

}  // namespace

void ReadVirtualDisks(JsonObject& object, Controller& controller, const Machine& machine) {
    for (const JsonValue& item : object.Items("virtualDisks")) {
        Repeat(item, [&](JsonObject& fields, u32 round) {
            LogicalDrive drive = ReadVirtualDisk(fields, controller, round);
            if (!drive.config.params.isSSCD) drive.osDevice = NextOsDevice(machine);
            ReadPart(fields, "os", drive.osDevice, ReadOsDevice);
            controller.configuration.logicalDrives.push_back(std::move(drive));
        });
    }
}

}  // namespace standin

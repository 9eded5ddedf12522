/*
 * Turns the description of one virtual disk into RAID parameters and spans. ReadLayout leads: it
 * looks up the level, gathers the member drives, splits them into equal spans, finds or makes an
 * array for each span, and finally cuts the spans to the size asked for. Each step relies on the
 * checks of the one before, so the order matters. New arrays go straight into the controller's
 * configuration and change the states of their drives, which is how a later disk knows what is
 * taken and where free room begins.
 */
#include "standin/controllers/description/layout.h"

#include <algorithm>

namespace standin {
namespace {

// What a level's name stands for. The spanned levels share `primary` with their plain forms, so
// RAID10 is a RAID1 with `spanned` set; `leastPerSpan` counts drives in one span, not in the whole
// disk.
struct Level {
    std::string_view name;
    u8 primary;
    u32 leastPerSpan;
    bool spanned = false;
    bool passThrough = false;
};

constexpr Level kLevels[] = {
    {"RAID0", MR_PRL_RAID0, 1},
    {"RAID1", MR_PRL_RAID1, 2},
    {"RAID5", MR_PRL_RAID5, 3},
    {"RAID6", MR_PRL_RAID6, 3},
    {"RAID1E", MR_PRL_RAID1E, 3},
    {"RAID10", MR_PRL_RAID1, 2, true},
    {"RAID50", MR_PRL_RAID5, 3, true},
    {"RAID60", MR_PRL_RAID6, 3, true},
    {"passThrough", MR_PRL_RAID0, 1, false, true},
};

const Level& ReadLevel(JsonObject& object) {
    std::vector<Word> names;
    // Each word carries its row's index as its value, so the answer of OneOf leads straight back
    // to the row.
    for (const Level& level : kLevels) names.push_back({level.name, &level - kLevels});
    return kLevels[object.Require("level").OneOf(names)];
}

// Looks at the device type and the configuration, not at the drive's state: a failed drive can
// still be made a member. Callers that want a ready drive test the state themselves.
bool IsFree(const Configuration& configuration, const Drive& drive) {
    return drive.scsiType == SCSI_DEVICE_DISK && !ArrayOf(configuration, drive.deviceId) &&
           !FindSpare(configuration, drive.deviceId);
}

std::vector<u16> FirstFreeDrives(const JsonValue& count, const Controller& controller) {
    const u16 wanted = count.As<u16>();
    std::vector<u16> members;
    for (const Drive& drive : controller.drives) {
        // A drive picked by count must be ready for use, and one held by a foreign configuration
        // is passed over although its state says unconfigured. Drives are taken in the
        // controller's order.
        const bool ready = drive.state == MR_PD_STATE_UNCONFIGURED_GOOD && !drive.foreign;
        if (members.size() < wanted && ready && IsFree(controller.configuration, drive)) {
            members.push_back(drive.deviceId);
        }
    }
    if (members.size() < wanted) count.Fail("not enough free drives");
    return members;
}

u16 DriveInSlot(const JsonValue& slot, const Controller& controller, u16 enclosure) {
    for (const Drive& drive : controller.drives) {
        if (drive.enclosure == enclosure && drive.slot == slot.As<u8>()) return drive.deviceId;
    }
    slot.Fail("no drive in slot " + std::to_string(slot.As<u8>()));
}

std::vector<u16> ReadMembers(JsonObject& object, const Controller& controller) {
    const auto count = object.Find("drives");
    const auto slots = object.Find("slots");
    const auto ids = object.Find("members");
    // The three flags add up as 0 or 1, so both a missing choice and a double one are refused.
    if (count.has_value() + slots.has_value() + ids.has_value() != 1) {
        object.Fail(R"(expected one of "members", "slots" and "drives")");
    }
    if (count) return FirstFreeDrives(*count, controller);
    std::vector<u16> members;
    if (ids) {
        for (const JsonValue& item : ids->Items()) members.push_back(item.As<u16>());
        return members;
    }
    const u16 enclosure = object.Get("enclosure", FirstEnclosure(controller));
    for (const JsonValue& item : slots->Items()) {
        members.push_back(DriveInSlot(item, controller, enclosure));
    }
    return members;
}

// Unless told otherwise, a RAID10 is made of pairs where it can be, and the others of two spans.
u32 ReadSpanCount(JsonObject& object, const Level& level, u32 members) {
    u32 spans = level.spanned ? 2 : 1;
    const bool mirrored = level.primary == MR_PRL_RAID1;
    // Six drives make three pairs. If that would take more spans than a disk can have, the count
    // stays at two.
    if (level.spanned && mirrored && members / 2 <= MR_MAX_SPAN_DEPTH) spans = members / 2;
    if (level.spanned) object.Read("spans", spans);
    // "spans" may be given as 0, which must not reach the division; the result 0 then fails the
    // test below.
    const u32 perSpan = spans == 0 ? 0 : members / spans;
    // The product catches a remainder: seven drives in two spans give 3 each, and 6 is not 7. A
    // RAID10 of two drives fails too, as it has one span. Mirrors need an even number in each
    // span, which RAID1E escapes by having a `primary` of its own. An empty list fails at every
    // level, so later code can rely on a first member.
    const bool fits = perSpan >= level.leastPerSpan && perSpan <= MR_MAX_ROW_SIZE &&
                      perSpan * spans == members && spans <= MR_MAX_SPAN_DEPTH &&
                      (spans > 1) == level.spanned && !(mirrored && perSpan % 2 != 0) &&
                      !(level.passThrough && members != 1);
    if (!fits) {
        object.Fail(std::to_string(members) + " drives make no " + std::string(level.name));
    }
    return spans;
}

// A member keeps a state that the description gave it. The array spans the smallest member,
// unless it is given a smaller size.
Array MakeArray(const JsonValue& place, Controller& controller, const std::vector<u16>& members,
                const std::optional<JsonValue>& size) {
    Array array{.blocks = std::numeric_limits<u64>::max(), .members = members};
    while (FindArray(controller.configuration, array.ref)) ++array.ref;
    for (const u16 deviceId : members) {
        // The array joins the configuration only at the end, so FreeDrive would not notice a
        // repeated member.
        if (std::ranges::count(members, deviceId) > 1) {
            place.Fail("drive " + std::to_string(deviceId) + " is named twice");
        }
        Drive& drive = FreeDrive(place, controller, deviceId);
        if (drive.state == MR_PD_STATE_UNCONFIGURED_GOOD) drive.state = MR_PD_STATE_ONLINE;
        array.blocks = std::min(array.blocks, drive.Blocks());
    }
    if (size) {
        const u64 blocks = size->Size() / FindDrive(controller, members.front())->blockSize;
        // The division rounds down, so a size below one block comes out as 0 and is refused.
        if (blocks == 0 || blocks > array.blocks) size->Fail("does not fit its drives");
        array.blocks = blocks;
    }
    return controller.configuration.arrays.emplace_back(array);
}

// What is left of the array of these members, behind its last virtual disk. A new array may be
// given its size.
MR_SPAN RoomOn(const JsonValue& place, Controller& controller, const std::vector<u16>& members,
               const std::optional<JsonValue>& size) {
    const Array* existing = ArrayOf(controller.configuration, members.front());
    // The lists must match in order as well. For an array of drives 3 and 4, the list 4, 3 is not
    // shared and ends in FreeDrive's complaint.
    const bool shared = existing && existing->members == members;
    if (shared && size) size->Fail("the array is an earlier virtual disk's");
    const Array array = shared ? *existing : MakeArray(place, controller, members, size);
    u64 start = 0;
    for (const LogicalDrive& drive : controller.configuration.logicalDrives) {
        for (const MR_SPAN& span : drive.Spans()) {
            // Room starts behind the furthest end of any span on the array. A gap left between
            // earlier disks is not filled.
            if (span.arrayRef == array.ref)
                start = std::max(start, span.startBlock + span.numBlocks);
        }
    }
    return {.startBlock = start, .numBlocks = array.blocks - start, .arrayRef = array.ref};
}

// Cuts the spans, which hold all the room there is, to the disk's size.
void ReadSize(JsonObject& object, u16 blockSize, MR_LD_CONFIG& config) {
    const MR_LD_PARAMETERS& params = config.params;
    const std::span spans(config.span, params.spanDepth);
    // Spans are of equal size, so the one with the least room sets the limit for all.
    const u64 room = std::ranges::min(spans, {}, &MR_SPAN::numBlocks).numBlocks;
    const auto gap = object.Find("gap");
    const u64 skipped = gap ? gap->Size() / blockSize : 0;
    if (skipped >= room) object.Fail("no room is left on its drives");
    u64 blocks = room - skipped;
    if (const auto size = object.Find("size")) {
        // Counted in pairs of blocks, since a RAID1E can hold half a drive's worth.
        const u64 heldByTwo = spans.size() * DataBlocks(params.PRL, params.numDrives, 2);
        // Three drives in a RAID1E hold 3 blocks of data in 2 blocks from each, so 3000 blocks
        // take 3000 * 2 / 3 = 2000 from each. Multiplying first keeps the division from losing
        // more than it must.
        blocks = size->Size() / blockSize * 2 / heldByTwo;
        if (blocks == 0 || blocks > room - skipped) size->Fail("does not fit its drives");
    }
    for (MR_SPAN& span : spans) {
        span.startBlock += skipped;
        span.numBlocks = blocks;
    }
}

}  // namespace

// What counts is the configuration that the controller holds at the moment, which lets foreign
// configurations be checked on their own.
Drive& FreeDrive(const JsonValue& place, Controller& controller, u16 deviceId) {
    Drive* drive = FindDrive(controller, deviceId);
    if (!drive) place.Fail("no drive " + std::to_string(deviceId));
    if (!IsFree(controller.configuration, *drive)) {
        place.Fail("drive " + std::to_string(deviceId) + " is not free");
    }
    return *drive;
}

void ReadLayout(JsonObject& object, Controller& controller, MR_LD_CONFIG& config) {
    const Level& level = ReadLevel(object);
    const std::vector<u16> members = ReadMembers(object, controller);
    MR_LD_PARAMETERS& params = config.params;
    const bool parity = level.primary == MR_PRL_RAID5 || level.primary == MR_PRL_RAID6;
    params.PRL = level.primary;
    params.RLQ = parity ? MR_RLQ_ROTATING_PARITY : MR_RLQ_SIMPLE;
    params.SRL = level.spanned ? MR_SRL_SPANNED : MR_SRL_STRIPED;
    params.characteristics.isEPD = level.passThrough;
    params.spanDepth = ReadSpanCount(object, level, members.size());
    params.numDrives = members.size() / params.spanDepth;
    const std::optional<JsonValue> arraySize = object.Find("arraySize");
    for (u32 span = 0; span < params.spanDepth; ++span) {
        // Members are dealt out in the order given: six in three spans make 0-1, 2-3 and 4-5.
        const auto first = members.begin() + span * params.numDrives;
        config.span[span] =
            RoomOn(object.Value(), controller, {first, first + params.numDrives}, arraySize);
    }
    // Must come after the loop, since it compares the room of all the spans.
    ReadSize(object, FindDrive(controller, members.front())->blockSize, config);
}

}  // namespace standin

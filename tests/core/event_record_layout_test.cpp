// The event records and the NVMe pass-through record, read from bytes laid down by hand where the
// libraries and the firmware put each field. The simulated firmware shares the declarations, so
// a field declared in the wrong place passes every other test; here it reads the wrong bytes.
#include <array>
#include <bit>
#include <cstring>
#include <span>
#include <utility>

#include <gtest/gtest.h>

#include "platform/storelib/events.h"
#include "platform/storelib/passthrough.h"
#include "tests/support/laid_record.h"

namespace {

using standin::ExpectFieldsAt;
template <class Record>
using Row = standin::FieldAt<Record>;

template <class Field>
u64 Bits(Field value) {
    static_assert(sizeof(Field) <= sizeof(u64));
    u64 bits = 0;
    std::memcpy(&bits, &value, sizeof value);
    return bits;
}

// The submission queue entry at the start of the command area, which is not aligned for it.
NVME_COMMAND EntryOf(const SL_NVME_ENCAPSULATION_T& record) {
    std::array<u8, sizeof(NVME_COMMAND)> entry{};
    std::memcpy(entry.data(), record.encapsulatedNVMeCmd, entry.size());
    return std::bit_cast<NVME_COMMAND>(entry);
}

using Detail = MR_EVT_DETAIL;
using Arguments = MR_EVT_ARGUMENTS;
using Event = SL_EVENT_DETAIL_T;
using Nvme = SL_NVME_ENCAPSULATION_T;

TEST(EventRecordLayout, TheFirmwareEventDetail) {
    const Row<Detail> rows[] = {
        {"seqNum", 0, 4, 0x01020304, [](const Detail& d) { return Bits(d.seqNum); }},
        {"timeStamp", 4, 4, 0x2CE6'0F80, [](const Detail& d) { return Bits(d.timeStamp); }},
        {"code", 8, 4, 0x0000'0072, [](const Detail& d) { return Bits(d.code); }},
        {"locale", 12, 2, 0x0042, [](const Detail& d) { return Bits(d.cl.locale); }},
        {"class", 15, 1, 0xFE, [](const Detail& d) { return Bits(d.cl.eventClass); }},
        {"argType", 16, 1, 0x0F, [](const Detail& d) { return Bits(d.argType); }},
        {"first argument byte", 32, 1, 0x11, [](const Detail& d) { return Bits(d.args.bytes[0]); }},
        {"last argument byte", 127, 1, 0x22,
         [](const Detail& d) { return Bits(d.args.bytes[95]); }},
        {"description", 128, 1, 'D', [](const Detail& d) { return Bits(d.description[0]); }},
        {"end of the description", 255, 1, 'e',
         [](const Detail& d) { return Bits(d.description[127]); }},
    };
    ExpectFieldsAt(rows);
}

TEST(EventRecordLayout, TheLibrarysEventRecord) {
    const Row<Event> rows[] = {
        {"status", 0, 2, 0x0102, [](const Event& e) { return Bits(e.status); }},
        {"flags", 2, 2, 0x0304, [](const Event& e) { return Bits(e.flags); }},
        {"ctrlId", 4, 4, 0x0200'0001, [](const Event& e) { return Bits(e.ctrlId); }},
        {"registrationId", 8, 4, 0x0000'0007,
         [](const Event& e) { return Bits(e.registrationId); }},
        {"sequence number", 12, 4, 0x0000'01F5,
         [](const Event& e) { return Bits(e.evtDetail.seqNum); }},
        {"time", 16, 4, 0x2CE6'0F80, [](const Event& e) { return Bits(e.evtDetail.timeStamp); }},
        {"code", 20, 4, 0x0000'00A4, [](const Event& e) { return Bits(e.evtDetail.code); }},
        {"locale", 24, 2, 0x0004, [](const Event& e) { return Bits(e.evtDetail.cl.locale); }},
        {"argType", 28, 1, 0x0A, [](const Event& e) { return Bits(e.evtDetail.argType); }},
        {"arguments", 44, 2, 0x0105,
         [](const Event& e) { return Bits(e.evtDetail.args.pd.deviceId); }},
        {"description", 140, 1, 'D',
         [](const Event& e) { return Bits(e.evtDetail.description[0]); }},
        {"end of the record", 267, 1, 'e',
         [](const Event& e) { return Bits(e.evtDetail.description[127]); }},
    };
    ExpectFieldsAt(rows);
}

// Every member that names a disk begins with it; those with a 64-bit address put the disk or the
// drive after it.
TEST(EventRecordLayout, TheEventArguments) {
    const Row<Arguments> rows[] = {
        {"pd.deviceId", 0, 2, 0x0105, [](const Arguments& a) { return Bits(a.pd.deviceId); }},
        {"pd.enclIndex", 2, 1, 0x20, [](const Arguments& a) { return Bits(a.pd.enclIndex); }},
        {"pd.slotNumber", 3, 1, 0x07, [](const Arguments& a) { return Bits(a.pd.slotNumber); }},
        {"pdState.prevState", 4, 4, 0x18,
         [](const Arguments& a) { return Bits(a.pdState.prevState); }},
        {"pdState.newState", 8, 4, 0x11,
         [](const Arguments& a) { return Bits(a.pdState.newState); }},
        {"cdbSense.senseLength", 4, 1, 0x12,
         [](const Arguments& a) { return Bits(a.cdbSense.senseLength); }},
        {"pdLba.lba", 0, 8, 0x0102'0304'0506'0708,
         [](const Arguments& a) { return Bits(a.pdLba.lba); }},
        {"pdLba.pd", 8, 2, 0x0105, [](const Arguments& a) { return Bits(a.pdLba.pd.deviceId); }},
        {"pdProg.progress", 4, 2, 0x8000,
         [](const Arguments& a) { return Bits(a.pdProg.prog.progress); }},
        {"pdPair.srcPd", 4, 2, 0x0106,
         [](const Arguments& a) { return Bits(a.pdPair.srcPd.deviceId); }},
        {"pdIndex.index", 4, 4, 0x0000'0009,
         [](const Arguments& a) { return Bits(a.pdIndex.index); }},
        {"ld.targetId", 0, 2, 0x0003, [](const Arguments& a) { return Bits(a.ld.targetId); }},
        {"ld.ldIndex", 2, 1, 0x02, [](const Arguments& a) { return Bits(a.ld.ldIndex); }},
        {"ldState.newState", 8, 4, 0x02,
         [](const Arguments& a) { return Bits(a.ldState.newState); }},
        {"ldProg.progress", 4, 2, 0x4000,
         [](const Arguments& a) { return Bits(a.ldProg.prog.progress); }},
        {"ldLba.ld", 8, 2, 0x0004, [](const Arguments& a) { return Bits(a.ldLba.ld.targetId); }},
        {"ldStrip.ld", 8, 2, 0x0005,
         [](const Arguments& a) { return Bits(a.ldStrip.ld.targetId); }},
        {"enclIdSlotIdPair.slotId", 2, 2, 0x000C,
         [](const Arguments& a) { return Bits(a.enclIdSlotIdPair.slotId); }},
    };
    ExpectFieldsAt(rows);
}

TEST(EventRecordLayout, TheEnhancedPassThroughFlagIsBitOneOfTheDrivesFourthByte) {
    const std::pair<u8, bool> cases[] = {{0x02, true}, {0xFD, false}, {0x01, false}};
    for (const auto& [byte, isEPD] : cases) {
        const auto ld = standin::LaidOver<MR_EVT_ARG_LD>(0xA5, 3, 1, byte);
        EXPECT_EQ(ld.isEPD == 1, isEPD) << int{byte};
    }
}

TEST(EventRecordLayout, TheNvmeEncapsulation) {
    const Row<Nvme> rows[] = {
        {"targetId", 0, 2, 0x0005, [](const Nvme& n) { return Bits(n.targetId); }},
        {"dir", 2, 1, 0x02, [](const Nvme& n) { return Bits(n.dir); }},
        {"timeout", 6, 2, 0x0006, [](const Nvme& n) { return Bits(n.timeout); }},
        {"encapsulatedCmdLength", 8, 2, 0x0040,
         [](const Nvme& n) { return Bits(n.encapsulatedCmdLength); }},
        {"entry opcode", 10, 1, 0x06, [](const Nvme& n) { return Bits(EntryOf(n).opcode); }},
        {"entry nsid", 14, 4, 0xFFFF'FFFF, [](const Nvme& n) { return Bits(EntryOf(n).nsid); }},
        {"entry dword 10", 50, 4, 0x007F'0002,
         [](const Nvme& n) { return Bits(EntryOf(n).cdw10); }},
        {"end of the command area", 137, 1, 0x33,
         [](const Nvme& n) { return Bits(n.encapsulatedNVMeCmd[127]); }},
        {"encapsulatedNVMeFlags", 138, 2, 0x0032,
         [](const Nvme& n) { return Bits(n.encapsulatedNVMeFlags); }},
        {"errorResponseAllocationLength", 140, 2, 0x0010,
         [](const Nvme& n) { return Bits(n.errorResponseAllocationLength); }},
        {"errorResponseData", 142, 1, 0x44,
         [](const Nvme& n) { return Bits(n.errorResponseData[0]); }},
        {"end of errorResponseData", 173, 1, 0x45,
         [](const Nvme& n) { return Bits(n.errorResponseData[31]); }},
        {"errorResponseCount", 174, 2, 0x0102,
         [](const Nvme& n) { return Bits(n.errorResponseCount); }},
        {"encapsulatedMPTErrorResponse", 176, 1, 0x55,
         [](const Nvme& n) { return Bits(n.encapsulatedMPTErrorResponse[0]); }},
        {"end of encapsulatedMPTErrorResponse", 223, 1, 0x56,
         [](const Nvme& n) { return Bits(n.encapsulatedMPTErrorResponse[47]); }},
        {"dataSize", 224, 4, 0x0000'0200, [](const Nvme& n) { return Bits(n.dataSize); }},
    };
    ExpectFieldsAt(rows);
}

}  // namespace

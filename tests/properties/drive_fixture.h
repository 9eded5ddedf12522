// One drive behind one controller, for the tests that talk to the drive itself.
#pragma once

#include "platform/storelib/passthrough.h"
#include "tests/support/internals_test.h"

namespace standin {

class DriveTest : public InternalsTest {
  protected:
    using Bytes = std::vector<u8>;

    static constexpr u16 kDeviceId = 0x105;  // wider than a byte
    static constexpr u32 kNow = START_TIME;
    static constexpr u32 kDay = 86400;

    // Where the data of each kind of pass-through begins.
    static constexpr size_t kScsiData = 64;
    static constexpr size_t kStpData = 60;
    static constexpr size_t kNvmeData = 228;

    static Drive NewDrive(u8 interface, u8 media = MR_PD_MEDIA_SSD) {
        return {.deviceId = kDeviceId,
                .enclosure = 32,
                .slot = 3,
                .interface = interface,
                .media = media};
    }

    // Starts afresh with this drive. `disk` becomes what the disk reader knows before it asks.
    void Plug(const Drive& drive, const std::vector<SettingEntry>& settings = {},
              Library library = Library::StorelibIt) {
        Controller controller(library);
        controller.enclosures = {Enclosure{}};
        controller.drives = {drive};
        Initialize(Machine{.controllers = {controller}}, {.settings = settings});
        cid = controller.id;
        const bool isSas = drive.interface == MR_PD_INTERFACE_SAS;
        bus = isSas ? SS_BUS_SAS : drive.SpeaksAta() ? SS_BUS_SATA : SS_BUS_PCIE;
        disk = {{SSPROP_CONTROLLERNUM_U32, cid},  {SSPROP_CONTROLLER_MODEL_U32, 0x1F0E},
                {SSPROP_DEVICEID_U32, kDeviceId}, {SSPROP_BUS_PROTOCOL_U32, bus},
                {SSPROP_ENCLOSUREID_U32, 1},      {SSPROP_SLOT_U32, 3},
                {SSPROP_CHANNEL_U32, 0},          {SSPROP_OBJECT_TYPE_U32, SS_OBJ_ARRAY_DISK}};
        rig.Forget();
    }

    // `disk` becomes what the host has stored.
    void Discover() {
        ASSERT_EQ(rig.Discover().status, 0u);
        disk = rig.Objects(SS_OBJ_ARRAY_DISK).at(0);
    }

    // Lets `reader` work on `disk`, and keeps in `added` what it added or changed.
    template <class Reader, class... Arguments>
    auto Run(Reader reader, Arguments... arguments) {
        const HostSet set(disk);
        const auto note = [&](void*) { NoteChanges(set.Read()); };
        const std::unique_ptr<void, decltype(note)> afterwards(this, note);
        return reader(set.get(), arguments...);
    }

    // Overwrites part of every reply that is long enough.
    void Patch(SL_COMMAND command, size_t offset, const Bytes& bytes) {
        AlterReply(command, [=](Reply& reply) {
            if (offset + bytes.size() > reply.data.size()) return;
            std::ranges::copy(bytes, reply.data.begin() + offset);
        });
    }

    // The command blocks sent so far.
    std::vector<Bytes> Cdbs() const {
        std::vector<Bytes> cdbs;
        for (const RecordedRequest& request : rig.Requests(SL_SCSI_PASSTHRU)) {
            const auto* head = reinterpret_cast<const SL_SCSI_PASSTHRU_T*>(request.sent.data());
            cdbs.emplace_back(head->cdb, head->cdb + head->cdbLength);
        }
        return cdbs;
    }

    u32 cid = 0;
    u32 bus = 0;
    Set disk;
    Set added;

  private:
    void NoteChanges(const Set& after) {
        added = {};
        for (const auto& [id, value] : after.Properties()) {
            if (disk[id] != value) added.Put(id, value);
        }
        disk = after;
        rig.WaitUntilIdle();
    }
};

}  // namespace standin

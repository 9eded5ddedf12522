// Asks the built library which virtual disks can be created.
#pragma once

#include <ostream>

#include "platform/host/controller_masks.h"
#include "platform/host/disk_masks.h"
#include "tests/support/plugin_test.h"

namespace standin {

inline constexpr u64 GiB = 1ULL << 30;

// One model for each way of filling spans.
inline constexpr u32 EQUAL_SPANS_MODEL = 0x1F0C;  // whose spanned levels take whole disks
inline constexpr u32 MIXED_SPANS_MODEL = 0x1F17;
inline constexpr u32 UNEVEN_SPANS_MODEL = 0x1F47;

struct Offer {
    u32 level;
    u64 size;
    std::vector<u32> deviceIds;

    friend bool operator==(const Offer&, const Offer&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Offer& offer) {
        return out << "level " << offer.level << ", " << static_cast<double>(offer.size) / GiB
                   << " GiB on " << testing::PrintToString(offer.deviceIds);
    }
};
using Offers = std::vector<Offer>;

inline Offer OfferOf(const Set& result) {
    Offer offer{*result.U32(SSPROP_RAIDLEVEL_U32), *result.U64(SSPROP_SIZE_U64), {}};
    for (const Set& disk : result.Sets(SSPROP_DISK_LIST)) {
        offer.deviceIds.push_back(*disk.U32(SSPROP_DEVICEID_U32));
    }
    return offer;
}

inline Set Level(u32 levels, const Set& more = {}) {
    return more.With({{SSPROP_RAIDLEVEL_U32, levels}});
}

class CreateQuery : public PluginTest {
  protected:
    // One enclosure, in which a drive's device id is its slot. The lists are JSON without brackets.
    void Start(u32 model, const std::string& drives, const std::string& virtualDisks = "",
               const std::string& flags = "") {
        Start(R"({"model": )" + std::to_string(model) + R"(, "flags": {)" + flags +
              R"(}, "enclosures": [{"drives": [)" + drives + R"(]}], "virtualDisks": [)" +
              virtualDisks + "]}");
    }

    void Start(const std::string& controllerJson) {
        ASSERT_EQ(Boot(R"({"controllers": [)" + controllerJson + "]}"), 0U);
        controller = rig.Controller(0);
        disks = rig.Objects(SS_OBJ_ARRAY_DISK);
        rig.Forget();
    }

    Block Question(const Set& parameters) const {
        return {.param0 = disks,
                .param1 = static_cast<u32>(disks.size()),
                .param2 = parameters,
                .param3 = controller,
                .param8 = CommandSet(SS_CMD_CREATE_VIRTUAL_DISK)};
    }

    // The query must succeed, with or without results.
    std::vector<Set> Results(const Set& parameters) {
        EXPECT_EQ(rig.Send(mokcmds::Get_VD_Configs, Question(parameters)), 0U);
        const std::vector<Notification> answers = rig.TakeNotifications();
        EXPECT_THAT(answers, testing::ElementsAre(Completion(0)));
        EXPECT_EQ(rig.UnreturnedCommandSets(), 0U);
        return answers.empty() ? std::vector<Set>() : answers.front().Results();
    }

    Offers Ask(const Set& parameters) {
        Offers offers;
        for (const Set& result : Results(parameters)) offers.push_back(OfferOf(result));
        return offers;
    }

    // What the next question offers. A test may change both.
    Set controller;
    std::vector<Set> disks;
};

}  // namespace standin

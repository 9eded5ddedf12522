// Requests about foreign configurations.
#include "standin/controllers/model/foreign.h"

#include <algorithm>

#include "standin/controllers/firmware/configuration.h"
#include "standin/controllers/firmware/requests.h"

namespace standin {
namespace {

u8 IndexOf(const Exchange& x) { return x.request.cmdParam.bytes[0]; }

// None for an index that the scan did not give.
std::optional<FoundConfigurations> Addressed(const Exchange& x) {
    const FoundConfigurations found = FindForeignConfigurations(x.controller);
    if (IndexOf(x) == MR_ALL_FOREIGN_CONFIGS) return found;
    if (IndexOf(x) >= found.size()) return std::nullopt;
    return FoundConfigurations{found[IndexOf(x)]};
}

u32 Scan(Exchange& x) {
    MR_FOREIGN_CFG_GUIDS found{};
    found.count = FindForeignConfigurations(x.controller).size();
    for (u32 index = 0; index < found.count; ++index) {
        std::ranges::fill(found.guid[index], index + 1);
    }
    return Answer(x.data, found);
}

u32 ReadForeign(Exchange& x) {
    const auto addressed = Addressed(x);
    if (!addressed) return MFI_STAT_INVALID_PARAMETER;
    Controller empty = x.controller;
    empty.configuration = {};
    return AnswerBytes(x.data, ConfigurationReply(AfterImport(empty, *addressed)));
}

// A single configuration is shown even when it does not fit, so that the caller can say why.
u32 ReadAfterImport(Exchange& x) {
    const auto addressed = Addressed(x);
    if (!addressed) return MFI_STAT_INVALID_PARAMETER;
    for (const ForeignConfiguration& foreign : *addressed) {
        if (HasLockedDrives(x.controller, foreign)) return MFI_STAT_FOREIGN_CONFIG_INCOMPLETE;
    }
    const Controller after = AfterImport(x.controller, *addressed);
    const bool fits = after.configuration.logicalDrives.size() <= after.info.maxLDs;
    if (!fits && IndexOf(x) == MR_ALL_FOREIGN_CONFIGS) return MFI_STAT_LD_MAX_CONFIGURED;
    return AnswerBytes(x.data, ConfigurationReply(after));
}

constexpr RequestRow kRows[] = {
    {SL_SCAN_FOR_FOREIGN_CONFIG, EXACTLY<MR_FOREIGN_CFG_GUIDS>, Scan},
    {SL_READ_FOREIGN_CONFIG, ANY_SIZE, ReadForeign},
    {SL_READ_CONFIG_AFTER_IMPORT, ANY_SIZE, ReadAfterImport},
};

}  // namespace

RequestRows ForeignRequests() { return kRows; }

}  // namespace standin

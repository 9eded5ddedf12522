// Lookups and waits of the enclosure, battery, SAS, configuration and cluster translators.
#include "sasmok/events/translator_support.h"

#include "sasmok/core/clock.h"
#include "sasmok/core/log.h"
#include "sasmok/core/sasutil.h"
#include "sasmok/discovery/sasdiscover.h"

namespace sasmok {

u32 StoredModel(u32 ctrlId) { return ModelOf(FindController(ctrlId).get()); }

void RediscoverController(u32 ctrlId) {
    u32 number = 0;
    if (const u32 status = GetGlobalControllerNumber(ctrlId, &number)) {
        DebugPrint("SASMOK:RediscoverController: controller %u is not stored (%u)", ctrlId, status);
        return;
    }
    sasDiscover(number);
}

void HoldUpEvents(std::chrono::seconds delay) { Sleep(delay); }

}  // namespace sasmok

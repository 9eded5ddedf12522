#include "standin/hardware/control.h"

#include <map>
#include <mutex>
#include <utility>

#include "standin/controllers/simulator.h"
#include "standin/hardware/entries.h"
#include "standin/hardware/queries.h"
#include "standin/host/recorded.h"

namespace standin {
namespace {

Recorded<HardwareCall> calls;
std::mutex mutex;  // of the alterations
std::map<std::string, std::vector<HardwareAlteration>> alterations;

// Gives the alterations that apply to it.
std::vector<HardwareAlteration> Record(const HardwareCall& call) {
    calls.Add(call);
    const std::lock_guard lock(mutex);
    std::vector<HardwareAlteration> apply = alterations[call.entry];
    const std::vector<HardwareAlteration>& everywhere = alterations[EVERY_ENTRY];
    apply.insert(apply.end(), everywhere.begin(), everywhere.end());
    return apply;
}

// The log shows the reply as the caller gets it.
HardwareReply Altered(const HardwareCall& call, HardwareReply reply) {
    for (const HardwareAlteration& alter : Record(call)) alter(call, reply);
    FitReply(call, reply);
    LogCall(LoggedHardwareCall(call, reply));
    return reply;
}

}  // namespace

void ResetHardware() {
    calls.Clear();
    const std::lock_guard lock(mutex);
    alterations.clear();
}

std::vector<HardwareCall> HardwareCalls() { return calls.All(); }

std::vector<HardwareCall> TakeHardwareCalls() { return calls.Take(); }

void AlterHardwareReply(const std::string& entry, HardwareAlteration alter) {
    const std::lock_guard lock(mutex);
    alterations[entry].push_back(std::move(alter));
}

void FailHardwareEntry(const std::string& entry, s32 status) {
    AlterHardwareReply(
        entry, [status](const HardwareCall&, HardwareReply& reply) { reply = {.status = status}; });
}

HardwareReply AskHardware(HardwareQuery* query, const HardwareCall& call) {
    HardwareReply reply;
    WithMachine([&](const Machine& machine) { reply = query(machine, call); });
    return Altered(call, std::move(reply));
}

HardwareReply ChangeHardware(HardwareChange* change, const HardwareCall& call) {
    HardwareReply reply;
    WithMachine([&](Machine& machine) { reply = change(machine, call); });
    return Altered(call, std::move(reply));
}

}  // namespace standin

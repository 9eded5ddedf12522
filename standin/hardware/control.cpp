#include "standin/hardware/control.h"

#include <map>
#include <mutex>
#include <utility>

#include "standin/controllers/simulator.h"
#include "standin/hardware/entries.h"
#include "standin/hardware/queries.h"

namespace standin {
namespace {

std::mutex mutex;
std::vector<HardwareCall> calls;
std::map<std::string, std::vector<HardwareAlteration>> alterations;

// Gives the alterations that apply to it.
std::vector<HardwareAlteration> Record(const HardwareCall& call) {
    const std::lock_guard lock(mutex);
    calls.push_back(call);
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
    const std::lock_guard lock(mutex);
    calls.clear();
    alterations.clear();
}

std::vector<HardwareCall> HardwareCalls() {
    const std::lock_guard lock(mutex);
    return calls;
}

std::vector<HardwareCall> TakeHardwareCalls() {
    const std::lock_guard lock(mutex);
    return std::exchange(calls, {});
}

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

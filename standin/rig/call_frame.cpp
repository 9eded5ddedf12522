/*
 * Builds the pointers that one call passes to the plug-in and decides how long the memory behind
 * them lives. Place picks a Point overload by the kind of argument, and a block sends its slots
 * through PlaceSlot, which diverts some sets to Loans. Whatever stays in the frame dies with it,
 * while Loans holds its sets until Reclaim. Finish must run between the call and the frame's end.
 */
#include "standin/rig/call_frame.h"

#include <algorithm>

namespace standin {

SDOConfig* Loans::LendCommandSet(const Set& set) { return Lend(set, commandSets_); }

SDOConfig* Loans::GiveAway(const Set& set) { return Lend(set, given_); }

SDOConfig* Loans::Lend(const Set& set, std::vector<Loan>& loans) {
    HostSet built(set);
    SDOConfig* handle = built.release();
    // Runs before the lock below, because KeepHandleLists takes the same mutex, which is not
    // recursive.
    KeepHandleLists(std::move(built));
    const std::lock_guard lock(mutex_);
    loans.push_back({handle, SetWatch(handle)});
    return handle;
}

void Loans::KeepHandleLists(HostSet set) {
    if (!set.HasHandleLists()) return;
    const std::lock_guard lock(mutex_);
    kept_.push_back(std::move(set));
}

std::size_t Loans::CommandSetsAlive() {
    const std::lock_guard lock(mutex_);
    return std::ranges::count_if(commandSets_, [](const Loan& loan) { return loan.watch.Alive(); });
}

void Loans::Reclaim() {
    const std::lock_guard lock(mutex_);
    for (std::vector<Loan>* loans : {&commandSets_, &given_}) {
        for (const Loan& loan : *loans) {
            // The plug-in may have freed the set already, and the watch tells, so nothing is freed
            // twice.
            if (loan.watch.Alive()) SMSDOConfigFree(loan.set);
        }
        loans->clear();
    }
    kept_.clear();
}

_mokmulti* CallFrame::Place(const Argument& argument) {
    const auto point = [this](const auto& content) { return this->Point(content); };
    return static_cast<_mokmulti*>(std::visit(point, argument.content));
}

void CallFrame::Finish() {
    // Copies back first: the loop below moves the sets out, and those without handle lists are
    // freed there.
    for (const auto& [destination, set] : written_) *destination = Set::Of(set);
    for (HostSet& set : sets_) loans_.KeepHandleLists(std::move(set));
}

void* CallFrame::Point(const Set& set) { return sets_.emplace_back(set).get(); }

void* CallFrame::Point(std::reference_wrapper<Set> set) {
    SDOConfig* handle = sets_.emplace_back(set.get()).get();
    written_.emplace_back(&set.get(), handle);
    return handle;
}

void* CallFrame::Point(const std::vector<Set>& sets) {
    // An empty array is still there, and starts with NULL.
    std::vector<void*>& handles = arrays_.emplace_back(sets.empty() ? 1 : sets.size());
    for (size_t i = 0; i < sets.size(); ++i) handles[i] = Point(sets[i]);
    return handles.data();
}

void* CallFrame::Point(const Argument::Bytes& bytes) { return bytes_.emplace_back(bytes).data(); }

void* CallFrame::Point(const std::shared_ptr<const Block>& block) {
    const Block& b = *block;
    // The frame returns this element's address, so blocks_ is a list, whose elements stay put as
    // it grows.
    return &blocks_.emplace_back(_mokmulti{
        PlaceSlot(b, &Block::param0), PlaceSlot(b, &Block::param1), PlaceSlot(b, &Block::param2),
        PlaceSlot(b, &Block::param3), PlaceSlot(b, &Block::param4), PlaceSlot(b, &Block::param5),
        PlaceSlot(b, &Block::param6), PlaceSlot(b, &Block::param7), PlaceSlot(b, &Block::param8)});
}

void* CallFrame::PlaceSlot(const Block& block, Slot slot) {
    const Set* set = std::get_if<Set>(&(block.*slot).content);
    // Only a plain Set is lent. One passed by std::ref goes through Place and dies with the frame.
    if (set && slot == &Block::param8) return loans_.LendCommandSet(*set);
    if (set && TakesOver(command_, block, slot)) return loans_.GiveAway(*set);
    return Place(block.*slot);
}

}  // namespace standin

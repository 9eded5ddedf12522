#include "standin/rig/call_frame.h"

#include <algorithm>

namespace standin {

SDOConfig* Loans::LendCommandSet(const Set& set) {
    HostSet built(set);
    SDOConfig* handle = built.release();
    KeepHandleLists(std::move(built));
    const std::lock_guard lock(mutex_);
    commandSets_.push_back({handle, SetWatch(handle)});
    return handle;
}

void Loans::KeepHandleLists(HostSet set) {
    if (!set.HasHandleLists()) return;
    const std::lock_guard lock(mutex_);
    kept_.push_back(std::move(set));
}

std::size_t Loans::CommandSetsAlive() {
    const std::lock_guard lock(mutex_);
    return std::ranges::count_if(commandSets_,
                                 [](const CommandSetLoan& loan) { return loan.watch.Alive(); });
}

void Loans::Reclaim() {
    const std::lock_guard lock(mutex_);
    for (const CommandSetLoan& loan : commandSets_) {
        if (loan.watch.Alive()) SMSDOConfigFree(loan.set);
    }
    commandSets_.clear();
    kept_.clear();
}

_mokmulti* CallFrame::Place(const Argument& argument) {
    const auto point = [this](const auto& content) { return this->Point(content); };
    return static_cast<_mokmulti*>(std::visit(point, argument.content));
}

void CallFrame::Finish() {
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
    const Set* commandSet = std::get_if<Set>(&block->param8.content);
    void* last =
        commandSet ? static_cast<void*>(loans_.LendCommandSet(*commandSet)) : Place(block->param8);
    return &blocks_.emplace_back(_mokmulti{Place(block->param0), Place(block->param1),
                                           Place(block->param2), Place(block->param3),
                                           Place(block->param4), Place(block->param5),
                                           Place(block->param6), Place(block->param7), last});
}

}  // namespace standin

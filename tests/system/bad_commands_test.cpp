// Every command of the scenes with each of its arguments and slots NULL, and with each property of
// its sets missing, in turn. Each answers with a status, and changes only what its input still
// names: without the property that names its target, it leaves that target alone. And each with
// the set of another kind in each slot that holds a stored object, and with a controller that no
// library listed: it changes nothing, asks nothing of that controller, and does not succeed.

#include <algorithm>
#include <random>
#include <set>
#include <sstream>

#include "tests/support/plugin_test.h"
#include "tests/system/every_command.h"

namespace standin {
namespace {

using testing::Each;
using testing::Not;

constexpr u32 kShares = 30;

// A command of the sequence, changed in one place.
struct Variant {
    std::string what;
    CommandArguments arguments;
};

using Emit = std::function<void(Argument, std::string)>;
using EmitSet = std::function<void(Set, std::string)>;

// A set of a few properties loses each in turn. A stored object has many, which the plug-in
// mostly passes on: it loses those that name it, and a seeded draw of the others.
constexpr std::size_t kWholeUpTo = 8;
constexpr std::size_t kDrawnProperties = 3;
constexpr u32 kSeed = 20261229;

constexpr PropertyId kNames[] = {SSPROP_CONTROLLERNUM_U32, SSPROP_DEVICEID_U32,
                                 SSPROP_LOGICAL_DRIVE_NUMBER_U32};

std::vector<PropertyId> PropertiesToDrop(const Set& set, std::mt19937& random) {
    std::vector<PropertyId> all;
    for (const auto& [id, value] : set.Properties()) all.push_back(id);
    if (all.size() <= kWholeUpTo) return all;
    std::vector<PropertyId> chosen;
    std::vector<PropertyId> others;
    for (const PropertyId id : all) {
        (std::ranges::find(kNames, id) != std::end(kNames) ? chosen : others).push_back(id);
    }
    std::ranges::shuffle(others, random);
    others.resize(std::min(others.size(), kDrawnProperties));
    std::ranges::copy(others, std::back_inserter(chosen));
    return chosen;
}

std::string Without(const std::string& where, PropertyId id) {
    std::ostringstream what;
    what << where << " without 0x" << std::hex << id;
    return what.str();
}

void SetVariants(const Set& set, const std::string& where, std::mt19937& random,
                 const EmitSet& emit) {
    for (const PropertyId id : PropertiesToDrop(set, random))
        emit(set.Without({id}), Without(where, id));
    // A virtual disk is named by its drive number or by its device id, which is the same.
    if (set[SSPROP_OBJECT_TYPE_U32] == SS_OBJ_VIRTUAL_DISK) {
        emit(set.Without({SSPROP_LOGICAL_DRIVE_NUMBER_U32, SSPROP_DEVICEID_U32}),
             where + " without its numbers");
    }
}

// The sets of a slot. A list's sets are all of one kind, so its first stands for the others.
void PropertyVariants(const Argument& argument, const std::string& where, std::mt19937& random,
                      const Emit& emit) {
    if (const Set* set = std::get_if<Set>(&argument.content)) {
        SetVariants(*set, where, random, [&](Set changed, std::string what) {
            emit(Argument(std::move(changed)), what);
        });
    } else if (const auto* sets = std::get_if<std::vector<Set>>(&argument.content)) {
        if (sets->empty()) return;
        SetVariants(sets->front(), where + "[0]", random, [&](Set changed, std::string what) {
            std::vector<Set> copy = *sets;
            copy.front() = std::move(changed);
            emit(Argument(std::move(copy)), what);
        });
    }
}

using SlotOf = Argument Block::*;
constexpr SlotOf kSlots[] = {&Block::param0, &Block::param1, &Block::param2,
                             &Block::param3, &Block::param4, &Block::param5,
                             &Block::param6, &Block::param7, &Block::param8};

bool IsNull(const Argument& argument) {
    const void* const* pointer = std::get_if<void*>(&argument.content);
    return pointer && !*pointer;
}

// One of the entry's arguments: NULL, then each slot NULL, then each property missing.
void ArgumentVariants(const Argument& argument, const std::string& where, std::mt19937& random,
                      const Emit& emit) {
    if (!IsNull(argument)) emit(nullptr, where + " NULL");
    const auto* block = std::get_if<std::shared_ptr<const Block>>(&argument.content);
    if (!block) {
        PropertyVariants(argument, where, random, emit);
        return;
    }
    for (std::size_t i = 0; i < std::size(kSlots); ++i) {
        const Argument& slot = (**block).*kSlots[i];
        const std::string name = where + ".param" + std::to_string(i);
        const auto replaced = [&](Argument changed) {
            Block copy = **block;
            copy.*kSlots[i] = std::move(changed);
            return Argument(copy);
        };
        if (!IsNull(slot)) emit(replaced(nullptr), name + " NULL");
        PropertyVariants(slot, name, random, [&](Argument changed, std::string what) {
            emit(replaced(std::move(changed)), what);
        });
    }
}

// The same for the same arguments and seed.
std::vector<Variant> VariantsOf(const CommandArguments& valid, u32 seed) {
    std::mt19937 random(seed);
    std::vector<Variant> variants;
    ArgumentVariants(valid.in, "in", random, [&](Argument changed, std::string what) {
        variants.push_back({what, {std::move(changed), valid.out}});
    });
    ArgumentVariants(valid.out, "out", random, [&](Argument changed, std::string what) {
        variants.push_back({what, {valid.in, std::move(changed)}});
    });
    return variants;
}

// The controllers, and the disks and virtual disks, that the arguments name, nested sets included.
struct Named {
    std::set<u32> controllers;
    std::set<u32> targets;

    void Add(const Set& set) {
        if (const auto id = set.U32(SSPROP_CONTROLLERNUM_U32)) controllers.insert(*id);
        for (const PropertyId id : {SSPROP_DEVICEID_U32, SSPROP_LOGICAL_DRIVE_NUMBER_U32}) {
            if (const auto number = set.U32(id)) targets.insert(*number);
        }
        for (const auto& [id, value] : set.Properties()) {
            for (const Set& nested : value.Sets()) Add(nested);
        }
    }

    void Add(const Argument& argument) {
        std::visit(
            [&]<typename Content>(const Content& content) {
                if constexpr (std::is_same_v<Content, Set>) {
                    Add(content);
                } else if constexpr (std::is_same_v<Content, std::reference_wrapper<Set>>) {
                    Add(content.get());
                } else if constexpr (std::is_same_v<Content, std::vector<Set>>) {
                    for (const Set& set : content) Add(set);
                } else if constexpr (std::is_same_v<Content, std::shared_ptr<const Block>>) {
                    for (const SlotOf slot : kSlots) Add((*content).*slot);
                }
            },
            argument.content);
    }
};

class BadCommands : public PluginTest, public testing::WithParamInterface<u32> {
  protected:
    // The variants are sent one after the other on what the scene has made so far, each built
    // afresh from the store as the earlier ones left it.
    void TryVariants(StepPlace place, u32 seed) {
        const SequenceStep& step = StepAt(place);
        StartAndPlayUpTo(rig, place);
        const CommandArguments valid = step.arguments(rig);
        const std::size_t count = VariantsOf(valid, seed).size();
        for (std::size_t i = 0; i < count; ++i) {
            const CommandArguments current = step.arguments(rig);
            const std::vector<Variant> variants = VariantsOf(current, seed);
            if (i >= variants.size()) break;
            const Variant& variant = variants[i];
            SCOPED_TRACE(std::to_string(u32(*step.command)) + " " + step.label + ", " +
                         variant.what);
            rig.Forget();
            rig.Send(*step.command, variant.arguments.in, variant.arguments.out);
            CheckRequests(NamedBy(current), NamedBy(variant.arguments));
        }
        EXPECT_EQ(rig.Stop(), 0u);
        EXPECT_EQ(rig.Leftovers(), "");
    }

    static Named NamedBy(const CommandArguments& arguments) {
        Named named;
        named.Add(arguments.in);
        named.Add(arguments.out);
        return named;
    }

    // What the command would change when whole, it may change only where the variant still names.
    void CheckRequests(const Named& whole, const Named& named) {
        for (const RecordedRequest& request : rig.Requests()) {
            if (!IsChangingRequest(request)) continue;
            if (!whole.controllers.empty()) {
                EXPECT_TRUE(named.controllers.contains(request.ctrlId))
                    << "changes a controller that it was not given: "
                    << testing::PrintToString(request);
            }
            if (!whole.targets.empty() && NamesATarget(request) && request.target) {
                EXPECT_TRUE(named.targets.contains(*request.target))
                    << "changes a device that it was not given: "
                    << testing::PrintToString(request);
            }
        }
    }
};

// ---- Sets of other kinds, and controllers that no library listed

constexpr u32 kUnlistedControllers[] = {0x100, 0xFFFFFFFF};

// The caching configuration is passed on to its companion, which judges the sets it is given.
constexpr mokcmds kAnsweringAnyway[] = {mokcmds::PlovaCacheConfig};

bool AnswersAnyway(mokcmds command) {
    return std::ranges::find(kAnsweringAnyway, command) != std::end(kAnsweringAnyway);
}

struct Retargeting {
    std::string what;
    std::optional<u32> unlisted;  // the controller id that the variant names
    std::function<std::optional<Set>(const Set&)> change;
};

// The slot with each of its sets changed, or none when the change applies to none of them.
std::optional<Argument> Retargeted(const Argument& argument, const Retargeting& retargeting) {
    if (const Set* set = std::get_if<Set>(&argument.content)) {
        std::optional<Set> changed = retargeting.change(*set);
        return changed ? std::optional<Argument>(std::move(*changed)) : std::nullopt;
    }
    const auto* sets = std::get_if<std::vector<Set>>(&argument.content);
    if (!sets) return std::nullopt;
    std::vector<Set> copy = *sets;
    bool any = false;
    for (Set& set : copy) {
        if (std::optional<Set> changed = retargeting.change(set)) {
            set = std::move(*changed);
            any = true;
        }
    }
    return any ? std::optional<Argument>(std::move(copy)) : std::nullopt;
}

// A stored object of each kind that a slot may hold.
std::vector<Set> ObjectsOfEachKind(const Rig& rig) {
    const Set controller = rig.Controller(0);
    return {controller,
            rig.Battery(0),
            rig.Objects(SS_OBJ_ARRAY_DISK, controller).at(0),
            rig.Objects(SS_OBJ_VIRTUAL_DISK, controller).at(0),
            rig.Objects(SS_OBJ_ENCLOSURE, controller).at(0),
            rig.Objects(SS_OBJ_CHANNEL, controller).at(0)};
}

std::vector<Retargeting> RetargetingsOn(const Rig& rig) {
    std::vector<Retargeting> retargetings;
    for (const Set& object : ObjectsOfEachKind(rig)) {
        const std::optional<u32> kind = object.U32(SSPROP_OBJECT_TYPE_U32);
        std::ostringstream what;
        what << " as an object of type 0x" << std::hex << *kind;
        retargetings.push_back({what.str(), std::nullopt, [=](const Set& set) {
                                    const std::optional<u32> own = set.U32(SSPROP_OBJECT_TYPE_U32);
                                    return own && own != kind ? std::optional(object)
                                                              : std::nullopt;
                                }});
    }
    for (const u32 ctrlId : kUnlistedControllers) {
        std::ostringstream what;
        what << " on controller 0x" << std::hex << ctrlId;
        retargetings.push_back(
            {what.str(), ctrlId, [=](const Set& set) {
                 if (!set.Has(SSPROP_CONTROLLERNUM_U32)) return std::optional<Set>();
                 return std::optional(set.With({{SSPROP_CONTROLLERNUM_U32, ctrlId}}));
             }});
    }
    return retargetings;
}

struct RetargetedCommand {
    std::string what;
    std::optional<u32> unlisted;
    CommandArguments arguments;
};

void RetargetedArgument(
    const Argument& argument, const std::string& where,
    const std::vector<Retargeting>& retargetings,
    const std::function<void(Argument, const Retargeting&, std::string)>& emit) {
    const auto* block = std::get_if<std::shared_ptr<const Block>>(&argument.content);
    if (!block) {
        for (const Retargeting& retargeting : retargetings) {
            if (std::optional<Argument> changed = Retargeted(argument, retargeting)) {
                emit(std::move(*changed), retargeting, where + retargeting.what);
            }
        }
        return;
    }
    for (std::size_t i = 0; i < std::size(kSlots); ++i) {
        const std::string name = where + ".param" + std::to_string(i);
        for (const Retargeting& retargeting : retargetings) {
            if (std::optional<Argument> changed = Retargeted((**block).*kSlots[i], retargeting)) {
                Block copy = **block;
                copy.*kSlots[i] = std::move(*changed);
                emit(Argument(copy), retargeting, name + retargeting.what);
            }
        }
    }
}

std::vector<RetargetedCommand> RetargetedVariants(const Rig& rig, const CommandArguments& valid) {
    const std::vector<Retargeting> retargetings = RetargetingsOn(rig);
    std::vector<RetargetedCommand> variants;
    RetargetedArgument(valid.in, "in", retargetings,
                       [&](Argument changed, const Retargeting& r, std::string what) {
                           variants.push_back({what, r.unlisted, {std::move(changed), valid.out}});
                       });
    RetargetedArgument(valid.out, "out", retargetings,
                       [&](Argument changed, const Retargeting& r, std::string what) {
                           variants.push_back({what, r.unlisted, {valid.in, std::move(changed)}});
                       });
    return variants;
}

class OtherTargets : public PluginTest, public testing::WithParamInterface<u32> {
  protected:
    void TryVariants(StepPlace place) {
        const SequenceStep& step = StepAt(place);
        StartAndPlayUpTo(rig, place);
        const std::size_t count = RetargetedVariants(rig, step.arguments(rig)).size();
        for (std::size_t i = 0; i < count; ++i) {
            const std::vector<RetargetedCommand> variants =
                RetargetedVariants(rig, step.arguments(rig));
            if (i >= variants.size()) break;
            const RetargetedCommand& variant = variants[i];
            SCOPED_TRACE(std::to_string(u32(*step.command)) + " " + step.label + ", " +
                         variant.what);
            rig.Forget();
            const u32 status = rig.Send(*step.command, variant.arguments.in, variant.arguments.out);
            if (!AnswersAnyway(*step.command)) {
                EXPECT_NE(status, 0u) << "succeeds";
                EXPECT_THAT(rig.Notifications(), Each(Not(Completion(0))));
            }
            for (const RecordedRequest& request : rig.Requests()) {
                EXPECT_FALSE(IsChangingRequest(request))
                    << "changes a controller: " << testing::PrintToString(request);
                if (variant.unlisted) {
                    EXPECT_NE(request.ctrlId, *variant.unlisted)
                        << "reaches a library: " << testing::PrintToString(request);
                }
            }
        }
        EXPECT_EQ(rig.Stop(), 0u);
        EXPECT_EQ(rig.Leftovers(), "");
    }
};

TEST_P(OtherTargets, ChangeNothingAndDoNotSucceed) {
    const std::vector<StepPlace> places = CommandPlaces();
    for (std::size_t i = GetParam(); i < places.size(); i += kShares) {
        TryVariants(places[i]);
        if (HasFatalFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Share, OtherTargets, testing::Range(0U, kShares));

TEST_P(BadCommands, AnswerWithAStatusAndChangeOnlyWhatTheyName) {
    const std::vector<StepPlace> places = CommandPlaces();
    for (std::size_t i = GetParam(); i < places.size(); i += kShares) {
        TryVariants(places[i], kSeed + i);
        if (HasFatalFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Share, BadCommands, testing::Range(0U, kShares));

}  // namespace
}  // namespace standin

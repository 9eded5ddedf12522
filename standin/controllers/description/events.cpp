// Events, and what a controller has logged before the plug-in starts.
#include "standin/controllers/description/parts.h"

namespace standin {
namespace {

// Both tables give the words that ReadEvent takes for "locale" and "class"; a new word needs only
// a row here.
constexpr Word kLocales[] = {
    {"ld", MR_EVT_LOCALE_LD},          {"pd", MR_EVT_LOCALE_PD},
    {"enclosure", MR_EVT_LOCALE_ENCL}, {"battery", MR_EVT_LOCALE_BBU},
    {"sas", MR_EVT_LOCALE_SAS},        {"controller", MR_EVT_LOCALE_CTRL},
    {"config", MR_EVT_LOCALE_CONFIG},  {"cluster", MR_EVT_LOCALE_CLUSTER},
};
constexpr Word kClasses[] = {
    {"debug", MR_EVT_CLASS_DEBUG},       {"progress", MR_EVT_CLASS_PROGRESS},
    {"info", MR_EVT_CLASS_INFO},         {"warning", MR_EVT_CLASS_WARNING},
    {"critical", MR_EVT_CLASS_CRITICAL}, {"fatal", MR_EVT_CLASS_FATAL},
    {"dead", MR_EVT_CLASS_DEAD},
};

// The device id must be given, even where only a change of state is of interest. Enclosure and
// slot fall back to MR_ENCL_NONE and 0.
void ReadDiskArgument(JsonObject& object, MR_EVT_DETAIL& event) {
    event.argType = MR_EVT_ARGS_PD;
    event.args.pd = {.deviceId = object.Require("deviceId").As<u16>(),
                     .enclIndex = object.Get("enclosure", MR_ENCL_NONE),
                     .slotNumber = object.Get<u8>("slot", 0)};
    // "newState" decides the form: with it, the argument becomes a change of state and "prevState"
    // must be there too. Without it, "prevState" is not looked at.
    if (const auto newState = object.Find("newState")) {
        event.argType = MR_EVT_ARGS_PD_STATE;
        event.args.pdState.prevState = object.Require("prevState").As<u32>();
        event.args.pdState.newState = newState->As<u32>();
    }
}

void ReadLogicalDriveArgument(JsonObject& object, MR_EVT_DETAIL& event) {
    event.args.ld = {.targetId = object.Require("targetId").As<u16>(),
                     .ldIndex = object.Get<u8>("ldIndex", 0),
                     .isEPD = object.Get("isEPD", false)};
    // As with a disk, a new state calls for the previous one.
    if (const auto newState = object.Find("newState")) {
        event.argType = MR_EVT_ARGS_LD_STATE;
        event.args.ldState.prevState = object.Require("prevState").As<u32>();
        event.args.ldState.newState = newState->As<u32>();
    }
}

// Locale and class have defaults, so "code" is the one key that an event itself must have.
MR_EVT_DETAIL ReadEvent(JsonObject& object) {
    MR_EVT_DETAIL event =
        MakeEvent(object.Require("code").As<u32>(), MR_EVT_LOCALE_CTRL, MR_EVT_CLASS_INFO, "");
    object.Read("locale", event.cl.locale, kLocales);
    object.Read("class", event.cl.eventClass, kClasses);
    ReadText(object, "description", event.description);
    std::size_t count = 0;
    for (const JsonValue& byte : object.Items("bytes")) {
        // The check comes before the write, so a full array is never overrun and the complaint
        // lands on the first byte too many.
        if (count == std::size(event.args.bytes)) byte.Fail("one too many");
        event.args.bytes[count++] = byte.As<u8>();
    }
    object.ReadObject("pd", [&](JsonObject& fields) { ReadDiskArgument(fields, event); });
    object.ReadObject("ld", [&](JsonObject& fields) { ReadLogicalDriveArgument(fields, event); });
    // Read last, so that a type given outright wins over the one that "pd" or "ld" has just set.
    object.Read("argType", event.argType);
    return event;
}

}  // namespace

// Sequence numbers and capacity are in place before the first event goes to LogEvent, which is
// handed the same controller.
void ReadEventLog(JsonObject& object, Controller& controller) {
    object.ReadObject("log", [&](JsonObject& log) {
        MR_EVT_LOG_INFO& info = controller.log.info;
        log.Read("startAfter", info.newestSeqNum);
        log.Read("clearSeqNum", info.clearSeqNum);
        log.Read("shutdownSeqNum", info.shutdownSeqNum);
        if (const auto capacity = log.Find("capacity")) {
            // Zero is refused; a missing key leaves the capacity as it was.
            if (capacity->As<u32>() == 0) capacity->Fail("a log keeps at least one event");
            controller.log.capacity = capacity->As<u32>();
        }
        for (const JsonValue& item : log.Items("events")) {
            Repeat(item, [&](JsonObject& event, u32) { LogEvent(controller, ReadEvent(event)); });
        }
    });
}

// Takes the same keys as an entry of "events" but logs nothing: the caller gets the record.
MR_EVT_DETAIL ParseEvent(const JsonValue& description) {
    MR_EVT_DETAIL event{};
    description.ReadObject([&](JsonObject& object) { event = ReadEvent(object); });
    return event;
}

}  // namespace standin

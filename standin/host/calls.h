// The calls that the plug-in makes outside the five controller libraries: to the management
// controller, the host's validation library, the caching plug-in and the host's enclosure-event
// function. The stand-ins log each with its arguments and answer.
//
// Every logged call and every recorded controller request takes a stamp from the same counter, so
// that the two merge in the order in which they were made.
#pragma once

#include <ctime>
#include <string>
#include <variant>
#include <vector>

#include "platform/types.h"
#include "standin/host/clock.h"

namespace standin {

struct CallStamp {
    u64 sequence = 0;  // rises with each stamp
    Duration uptime{};
    std::time_t time = 0;
};

// Takes no lock of its own: a caller that keeps a list in order stamps under that list's lock.
CallStamp NextCallStamp();

struct CallValue {
    std::string name;
    std::variant<s64, std::string> value;
    bool secret = false;  // a passphrase, key, key id, certificate or password: never shown
};

struct LoggedCall {
    std::string callee;  // "ipmi", "hostinfo", "validation", "caching" or "host"
    std::string entry;
    std::vector<CallValue> arguments;
    std::vector<CallValue> answer;  // the status or result, and what came back
    CallStamp stamp;
};

// Stamps the call and logs it, unless logging is off.
void LogCall(LoggedCall call);

// Oldest first. Taking them empties the log.
std::vector<LoggedCall> LoggedCalls();
std::vector<LoggedCall> TakeLoggedCalls();

// On at first and after ResetCallLog, which also empties the log.
void SetCallLogging(bool on);
void ResetCallLog();

}  // namespace standin

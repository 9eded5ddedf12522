// What the server's management controller knows.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/types.h"

namespace standin {

// How a backplane is shared between controllers, in the management controller's own codes.
struct BackplaneSplit {
    u8 capability = 0;  // 0 none, 1 split, 2 zones
    u8 mode = 0;
};

// A key-server profile of the management controller. The first one is set up, the second not.
struct KeyServerProfile {
    u16 timeOut = 0;  // seconds
    std::string address;
    u16 port = 0;
    std::string deviceGroup;
    s32 connection = 0;  // how a test of a profile with address and port ends: 0 or a server code
};

// A key request, from the request until its answer has been read.
struct KeyExchange {
    u8 id = 0;
    u32 pending = 0;  // answers still "pending"
    s32 status = 0;   // then
    std::string answer;
};

struct KeyServer {
    std::array<KeyServerProfile, 2> profiles{KeyServerProfile{30, "192.0.2.10", 5696, "storage"},
                                             KeyServerProfile{}};
    std::map<std::string, std::vector<u8>> keys;  // by key id
    u32 keysCreated = 0;                          // a new key is "key-" and this count
    s32 refusal = 0;  // a server code that ends every test and key request, such as 41
    u32 pending = 1;  // answers of a test or key request that are "pending" before its end

    // The exchanges in progress.
    struct AnnouncedWrite {
        u8 profile;
        u8 item;
        u16 length;
    };
    std::optional<AnnouncedWrite> announced;
    std::array<u32, 2> testAnswers{};  // by profile, of the test in progress
    std::vector<KeyExchange> exchanges;
    u8 lastExchange = 0;
};

struct Certificate {
    std::vector<u8> file;
    u8 type = 0;  // BASE64_TYPE or PKCS12_TYPE
    std::string password;
};

// The remote access controller, as far as its extended configuration goes.
struct RemoteAccess {
    u32 enterpriseNumber = 32473;                        // what each token must come with
    s32 refusal = 0;                                     // the status of every token, when not 0
    std::map<u8, Certificate> certificates;              // by index
    std::optional<std::vector<std::string>> subject;     // its seven fields
    std::optional<std::vector<std::string>> selfSigned;  // the subject it was generated for
    u32 generated = 0;
};

struct Platform {
    std::optional<u16> systemId = 0x0100;  // without one, the host query fails
    u8 lockdown = 0;
    std::optional<u8> bay = 1;  // of the system board's backplane
    BackplaneSplit split;
    KeyServer keyServer;
    RemoteAccess remoteAccess;
    // File and entry names that the plug-in cannot load. The rig hides them.
    std::vector<std::string> absentLibraries;
    std::vector<std::string> absentEntries;
};

}  // namespace standin

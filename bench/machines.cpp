/*
 * Each machine comes either from a description file among the examples or from JSON text joined
 * together here and parsed at once. The generated text stays short however large the machine is,
 * because repeated controllers, enclosures and arrays are written once with a count.
 */
#include "bench/machines.h"

#include <string>

#include "standin/controllers/description.h"
#include "standin/rig/files.h"

namespace standin {
namespace {

constexpr char kModel[] = R"("model": "0x1F41")";
constexpr char kShelf[] = R"("productId": "SHELF-A24", "drives": [{"count": 24}])";

std::string Shelves(int count, int connector) {
    return R"({"count": )" + std::to_string(count) + R"(, "connector": )" +
           std::to_string(connector) + ", " + kShelf + "}";
}

std::string Raid5s(int count) {
    return R"([{"count": )" + std::to_string(count) + R"(, "level": "RAID5", "drives": 4}])";
}

// The connector 0 entry takes the odd shelf: 5 shelves become 3 on connector 0 and 2 on connector
// 1. With a single shelf the upper half is 0, and the second entry is left out rather than written
// with a count of 0.
std::string ControllerText(int count, int shelves, int virtualDisks) {
    const int upper = shelves / 2;
    std::string enclosures = Shelves(shelves - upper, 0);
    if (upper > 0) enclosures += ", " + Shelves(upper, 1);
    return R"({"count": )" + std::to_string(count) + ", " + kModel + R"(, "enclosures": [)" +
           enclosures + R"(], "virtualDisks": )" + Raid5s(virtualDisks) + "}";
}

Machine Parsed(const std::string& controllers) {
    return ParseMachineText(R"({"controllers": [)" + controllers + "]}");
}

}  // namespace

Machine LargeServer() { return ReadMachineFile(ExamplePath("machines/large.json")); }

Machine TourServer() { return ReadMachineFile(ExamplePath("machines/server.json")); }

Machine ShelvesMachine(int shelves, int virtualDisks) {
    return Parsed(ControllerText(1, shelves, virtualDisks));
}

Machine ControllersMachine(int controllers) {
    constexpr int kVirtualDisks = 6;
    return Parsed(ControllerText(controllers, 1, kVirtualDisks));
}

}  // namespace standin

// A fresh stand-in host for each test, and short ways to write and read sets.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <utility>

#include <gmock/gmock.h>

#include "platform/host/support.h"
#include "standin/host/control.h"

namespace standin::host_test {

class HostTest : public testing::Test {
  protected:
    void SetUp() override {
        // Replaces the X characters in place, so folder_ holds the real path from here on.
        ASSERT_TRUE(mkdtemp(folder_.data()));
        ResetHost(folder_);
    }

    void TearDown() override {
        // The host lets go of the folder before it is deleted. Sets that are still alive
        // afterwards fail the test, so each test has to free what it owns.
        ResetHost("");
        std::filesystem::remove_all(folder_);
        EXPECT_EQ(DescribeAlive(), "");
    }

  private:
    std::string folder_ = testing::TempDir() + "host-XXXXXX";
};

using Numbers = std::initializer_list<std::pair<PropertyId, u32>>;

inline void Put(SDOConfig* set, PropertyId id, u32 value) {
    EXPECT_EQ(SMSDOConfigAddData(set, id, SDO_TYPE_U32, &value, sizeof value, 1), 0u);
}

inline SetPtr SetOf(Numbers numbers) {
    SetPtr set = NewSet();
    for (const auto& [id, value] : numbers) Put(set.get(), id, value);
    return set;
}

// Any failed read gives nullopt, so a missing property and one too large for a u32 look the same.
inline std::optional<u32> Get(const SDOConfig* set, PropertyId id) {
    u32 value = 0;
    u32 size = sizeof value;
    if (SMSDOConfigGetDataByID(set, id, nullptr, &value, &size) != 0) return std::nullopt;
    return value;
}

// On success the disk owns the listed sets, and callers must not free them.
inline void PutPartitions(SDOConfig* disk, const std::vector<SDOConfig*>& partitions) {
    EXPECT_EQ(SMSDOConfigAddData(disk, SSPROP_PARTITION_LIST_SDO, SDO_TYPE_SDO_ARRAY,
                                 partitions.data(), partitions.size() * sizeof(SDOConfig*), 1),
              0u);
}

// The result is borrowed from the disk, which must hold at least one partition.
inline SDOConfig* FirstPartition(const SDOConfig* disk) {
    const void* list = nullptr;
    EXPECT_EQ(GetProperty2(disk, SSPROP_PARTITION_LIST_SDO, &list, nullptr, nullptr), 0u);
    return *static_cast<SDOConfig* const*>(list);
}

}  // namespace standin::host_test

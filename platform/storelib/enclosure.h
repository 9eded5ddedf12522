// Enclosures, connectors and the cabling between them. A full text field has no terminator.
#pragma once

#include "platform/types.h"

inline constexpr u32 MR_MAX_ENCLOSURES = 32;

struct MR_ENCL_INFO {
    u16 deviceId;
    u8 slotCount;
    u8 reserved[141];
};
ASSERT_SIZE(MR_ENCL_INFO, 144);

// SL_GET_ENCL_LIST
struct MR_ENCL_LIST {
    u32 count;
    u32 reserved;
    MR_ENCL_INFO encl[MR_MAX_ENCLOSURES];
};
ASSERT_SIZE(MR_ENCL_LIST, 4616);
ASSERT_OFFSET(MR_ENCL_LIST, encl, 8);

// As the first parameter byte of SL_GET_ENCL_LIST, asks for MR_ENCL_LIST_EXT.
inline constexpr u8 SL_ENCL_LIST_EXTENDED = 1;

// This head, then `count` entries that each begin with an MR_ENCL_INFO_EXT. A buffer with room for
// one entry is enough to learn the size.
struct MR_ENCL_LIST_EXT {
    u32 totalSize;  // of head and entries
    u32 count;
    u8 reserved[8];
};
ASSERT_SIZE(MR_ENCL_LIST_EXT, 16);
ASSERT_OFFSET(MR_ENCL_LIST_EXT, count, 4);

inline constexpr u8 MR_ENCL_SUBTYPE_SLED = 2;

struct MR_ENCL_INFO_EXT {
    u32 sizeOfThisEnclInfo;  // the distance to the next entry
    u16 deviceId;
    u8 subtype;
    u8 enclPosition;
    u8 slotCount;
    u8 reserved[15];
};
ASSERT_SIZE(MR_ENCL_INFO_EXT, 24);
ASSERT_OFFSET(MR_ENCL_INFO_EXT, deviceId, 4);
// The buffer that learns the size of the list.
static_assert(sizeof(MR_ENCL_LIST_EXT) + sizeof(MR_ENCL_INFO_EXT) == 40);

// SL_GET_ENCL_CONFIG
struct SL_ENCL_CONFIG_T {
    char productId[16];
    u8 reserved[2032];
};
ASSERT_SIZE(SL_ENCL_CONFIG_T, 2048);
ASSERT_SIZE(SL_ENCL_CONFIG_T::productId, 16);

inline constexpr u32 MR_MAX_SAS_CONNECTORS = 8;

struct MR_SAS_CONNECTOR {
    u8 location;
    u8 quadPhyMap[2];
    u8 sasMuxIndex;
    char name[16];  // the connector's number, with or without a leading 'C'
};
ASSERT_SIZE(MR_SAS_CONNECTOR, 20);
ASSERT_OFFSET(MR_SAS_CONNECTOR, quadPhyMap, 1);
ASSERT_OFFSET(MR_SAS_CONNECTOR, sasMuxIndex, 3);
ASSERT_OFFSET(MR_SAS_CONNECTOR, name, 4);

// MR_DCMD_SAS_CONFIG_GET_CONNECTORS
struct MR_SAS_CONNECTORS {
    u32 count;
    u32 reserved;
    MR_SAS_CONNECTOR connector[MR_MAX_SAS_CONNECTORS];
};
ASSERT_SIZE(MR_SAS_CONNECTORS, 168);
ASSERT_OFFSET(MR_SAS_CONNECTORS, reserved, 4);
ASSERT_OFFSET(MR_SAS_CONNECTORS, connector, 8);

// SL_GET_TOPOLOGY_INFO answers with a graph. The head node comes first; every phy names the node
// that it is attached to by its offset from the start of the reply, in units of this many bytes.
inline constexpr u32 SL_TOPOLOGY_OFFSET_UNIT = 4;

enum _SL_TOPOLOGY_DEVICE_TYPE : u8 {
    SL_TOPOLOGY_NO_DEVICE = 0,
    SL_TOPOLOGY_CONTROLLER = 1,
    SL_TOPOLOGY_EDGE_EXPANDER = 2,
    SL_TOPOLOGY_FANOUT_EXPANDER = 3,
    SL_TOPOLOGY_END_DEVICE = 4,
};

// Followed by `numPhy` SL_TOPOLOGY_HEAD_PHY_T entries.
struct SL_TOPOLOGY_HEAD_NODE_T {
    u8 reserved[7];
    u8 numPhy;
};
ASSERT_SIZE(SL_TOPOLOGY_HEAD_NODE_T, 8);
ASSERT_OFFSET(SL_TOPOLOGY_HEAD_NODE_T, numPhy, 7);

struct SL_TOPOLOGY_HEAD_PHY_T {
    u8 attachedPhyId;
    u8 attachedDeviceType;
    u16 attachedDeviceOffset;
    u8 reserved[4];
};
ASSERT_SIZE(SL_TOPOLOGY_HEAD_PHY_T, 8);
ASSERT_OFFSET(SL_TOPOLOGY_HEAD_PHY_T, attachedDeviceType, 1);
ASSERT_OFFSET(SL_TOPOLOGY_HEAD_PHY_T, attachedDeviceOffset, 2);

struct SL_TOPOLOGY_EXPANDER_PHY_T {
    u8 attachedDeviceType;
    u8 attachedPhyId;
    u8 reserved1[2];
    u16 attachedDeviceOffset;
    u8 reserved2[2];
};
ASSERT_SIZE(SL_TOPOLOGY_EXPANDER_PHY_T, 8);
ASSERT_OFFSET(SL_TOPOLOGY_EXPANDER_PHY_T, attachedPhyId, 1);
ASSERT_OFFSET(SL_TOPOLOGY_EXPANDER_PHY_T, attachedDeviceOffset, 4);

// Nodes lie on four-byte boundaries, their addresses too.
#pragma pack(push, 4)
// Followed by `numPhy` SL_TOPOLOGY_EXPANDER_PHY_T entries.
struct SL_TOPOLOGY_EXPANDER_NODE_T {
    u8 reserved1;
    u8 numPhy;
    u8 reserved2[6];
    u64 sasAddr;
};

struct SL_TOPOLOGY_END_DEVICE_NODE_T {
    u8 reserved1;
    u8 numPhy;
    u8 reserved2[2];
    struct {
        u8 reserved1 : 5;
        u8 stpTarget : 1;
        u8 reserved2 : 2;
    } deviceBitMap;
    u8 reserved3[7];
    u64 sasAddr;  // of the first phy
};
#pragma pack(pop)
ASSERT_SIZE(SL_TOPOLOGY_EXPANDER_NODE_T, 16);
ASSERT_OFFSET(SL_TOPOLOGY_EXPANDER_NODE_T, numPhy, 1);
ASSERT_OFFSET(SL_TOPOLOGY_EXPANDER_NODE_T, sasAddr, 8);
ASSERT_OFFSET(SL_TOPOLOGY_END_DEVICE_NODE_T, numPhy, 1);
ASSERT_OFFSET(SL_TOPOLOGY_END_DEVICE_NODE_T, deviceBitMap, 4);
ASSERT_OFFSET(SL_TOPOLOGY_END_DEVICE_NODE_T, sasAddr, 12);

// The five controller libraries, and the records of the commands addressed to one as a whole.
#pragma once

#include <array>

#include "platform/types.h"

// In the order in which they are loaded, asked and numbered.
enum class Library : u8 { Storelib, StorelibIr, StorelibIr2, StorelibIr3, StorelibIt };

inline constexpr std::array SL_LIBRARIES{Library::Storelib, Library::StorelibIr,
                                         Library::StorelibIr2, Library::StorelibIr3,
                                         Library::StorelibIt};

constexpr std::size_t IndexOf(Library library) { return static_cast<std::size_t>(library); }

struct LibraryNames {
    const char* name;
    const char* file;
    const char* entry;
};

constexpr LibraryNames NamesOf(Library library) {
    constexpr LibraryNames names[] = {
        {"storelib", "libstorelib.so", "ProcessLibCommand"},
        {"storelibir", "libstorelibir.so", "ProcessLibCommandIR"},
        {"storelibir-2", "libstorelibir-2.so", "ProcessLibCommandIR2"},
        {"storelibir-3", "libstorelibir-3.so", "ProcessLibCommandIR3"},
        {"storelibit", "libstorelibit.so", "ProcessLibCommandIT"},
    };
    return names[IndexOf(library)];
}

// A controller id names its library in the top byte.
constexpr Library LibraryOf(u32 ctrlId) {
    switch (ctrlId >> 24) {
        case 0: return Library::Storelib;
        case 2: return Library::StorelibIr2;
        case 4: return Library::StorelibIr3;
        case 5: return Library::StorelibIt;
        default: return Library::StorelibIr;
    }
}

inline constexpr u32 SL_MAX_CONTROLLERS = 64;

// SL_INIT_LIB, SL_GET_CTRL_LIST
struct SL_CTRL_LIST_T {
    u16 count;
    u8 flags;
    u8 reserved;
    u32 ctrlId[SL_MAX_CONTROLLERS];
};
ASSERT_SIZE(SL_CTRL_LIST_T, 260);
ASSERT_OFFSET(SL_CTRL_LIST_T, flags, 2);
ASSERT_OFFSET(SL_CTRL_LIST_T, ctrlId, 4);

// SL_GET_LIB_VER. Like every text field of these records, a full field has no terminator.
struct SL_LIB_VERSION_T {
    char minor[7];
    char major[8];
};
ASSERT_SIZE(SL_LIB_VERSION_T, 15);
ASSERT_OFFSET(SL_LIB_VERSION_T, major, 7);

// SL_GET_LIB_VER_EXT
struct SL_LIB_VERSION_EXT_T {
    char field[7][4];
};
ASSERT_SIZE(SL_LIB_VERSION_EXT_T, 28);

inline constexpr u8 SL_DEBUG_LEVEL_VERBOSE = 2;

// SL_SET_LIB_PARAMETERS
struct SL_LIB_PARAMETERS_T {
    u8 debugLevel;
    char debugDirectory[1024];
    u8 reserved[1544];
};
ASSERT_SIZE(SL_LIB_PARAMETERS_T, 2569);
ASSERT_SIZE(SL_LIB_PARAMETERS_T::debugDirectory, 1024);

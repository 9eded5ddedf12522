// Model sets of the property readers.
#pragma once

#include "sasmok/models/families.h"
#include "sasmok/models/model_set.h"

namespace sasmok {

// ---- Controller: identification

// A fixed count of one connector.
inline constexpr ModelSet ONE_CONNECTOR_MODELS{
    0x1F05, 0x1F06, 0x1F45, 0x1F53, 0x1FD2, 0x1FD3, 0x1FDE, 0x1FE2, 0x1FE3, 0x1FE4, 0x200B,
    0x200C, 0x200E, 0x1F07, 0x1F08, 0x1F09, 0x1F0F, 0x1F1F, 0x1F20, 0x1AE0, 0x1AE1, 0x1AE2,
    0x1AE3, 0x1F0D, 0x1F11, 0x1F18, 0x1F33, 0x1F37, 0x1F3A, 0x1F3B, 0x1F3C, 0x1F3D, 0x1F44,
    0x1F4B, 0x1F4C, 0x1F50, 0x1F52, 0x1F54, 0x1FCB, 0x1FCD, 0x1FCF, 0x1FD1, 0x1FD4};

// A fixed count of two.
inline constexpr ModelSet TWO_CONNECTOR_MODELS =
    LSI_HBA_MODELS | ModelSet{0x1F04, 0x1F1C, 0x1F22, 0x1F46, 0x021D, 0x1F0E, 0x1F10,
                              0x1F1D, 0x1F1E, 0x1F01, 0x1F02, 0x1F03, 0x1F0A, 0x1F0B,
                              0x1F0C, 0x1F15, 0x1F16, 0x1F17, 0x1F2D, 0x1F30, 0x1F31,
                              0x1F34, 0x1F35, 0x1F38, 0x1F41, 0x1F43, 0x1F51, 0x1FC9};

// One connector when an expander is attached directly, else two.
inline constexpr ModelSet PORT_EXPANDER_TEST_MODELS{0x1F42, 0x1F47, 0x1F48, 0x1F49,
                                                    0x1F4A, 0x1F4D, 0x1F4E, 0x1F4F};

// The connector list gives the count.
inline constexpr ModelSet PLATFORM_PORT_COUNT_MODELS{0x200D};

// On the system board rather than an add-in card.
inline constexpr ModelSet INTEGRATED_MODELS{
    0x1F03, 0x1F06, 0x1F07, 0x1F08, 0x1F0C, 0x1F0F, 0x1F10, 0x021D, 0x1F11, 0x1F17, 0x1F18, 0x1F1D,
    0x1F1E, 0x1F1F, 0x1F20, 0x1F30, 0x1F33, 0x1F34, 0x1F37, 0x1F38, 0x1F50, 0x1F51, 0x1F52};

// Named by the firmware whenever that gives a name.
inline constexpr ModelSet FIRMWARE_NAME_MODELS = LSI_HBA_MODELS | ModelSet{0x1F22};

// Virtual disks of just under 2 TiB at most.
inline constexpr ModelSet VDSIZE_MODELS_A{0x1F07, 0x1F08, 0x1F09};

// Virtual disks of any size.
inline constexpr ModelSet VDSIZE_MODELS_B{0x1AE0,
                                          0x1AE1,
                                          0x1AE2,
                                          0x1AE3,
                                          0x1F01,
                                          0x1F02,
                                          0x1F03,
                                          Range(0x1F0A, 0x1F11),
                                          Range(0x1F15, 0x1F18),
                                          Range(0x1F1D, 0x1F20),
                                          0x1F2D,
                                          0x1F30,
                                          0x1F31,
                                          0x1F33,
                                          0x1F34,
                                          0x1F35,
                                          0x1F37,
                                          0x1F38,
                                          Range(0x1F3A, 0x1F3D),
                                          Range(0x1F41, 0x1F44),
                                          Range(0x1F47, 0x1F52),
                                          0x1F54,
                                          0x1FC9,
                                          0x1FCB,
                                          0x1FCD,
                                          0x1FCF,
                                          0x1FD1,
                                          0x1FD4,
                                          Range(0x200B, 0x200E)};

// At most 14 disks may be configured.
inline constexpr ModelSet DRIVE_LIMIT_14_MODELS{0x1F1D, 0x1F1E, 0x1F1F, 0x1F20};

// Asked for personality and auto-configuration.
inline constexpr ModelSet PERSONALITY_MODELS{Range(0x1AE0, 0x1AE3),
                                             Range(0x1F3A, 0x1F3D),
                                             Range(0x1F41, 0x1F4D),
                                             0x1F4F,
                                             0x1F53,
                                             0x1F54,
                                             0x1FC9,
                                             0x1FCB,
                                             0x1FCD,
                                             0x1FCF,
                                             Range(0x1FD1, 0x1FD4),
                                             0x1FDE,
                                             Range(0x1FE2, 0x1FE4),
                                             0x200B,
                                             0x200C,
                                             0x200E};

// Asked for the allowed configuration operations in every personality.
inline constexpr ModelSet ALLOWED_OPS_MODELS{Range(0x1AE0, 0x1AE3), 0x200B, 0x200C, 0x200E};

// Named after their slot in the front chassis.
inline constexpr ModelSet VROTH_NAMING_MODELS{0x1F4D, 0x1F54, 0x1FDE, 0x1FE2};

// Those among them that are called non-RAID controllers.
inline constexpr ModelSet VROTH_NON_RAID_MODELS{0x1FDE, 0x1FE2};

// Load balancing and the multipath view can be set.
inline constexpr ModelSet MULTIPATH_SETTING_MODELS{0x1F0A, 0x1F15, 0x1F2D, 0x1F41, 0x1FC9, 0x1FD4};

// The BIOS's behaviour on an error is published.
inline constexpr ModelSet CONTINUE_ON_ERROR_MODELS{Range(0x1AE0, 0x1AE3),
                                                   Range(0x1F15, 0x1F18),
                                                   Range(0x1F2D, 0x1F54),
                                                   0x1FC9,
                                                   0x1FCB,
                                                   0x1FCD,
                                                   0x1FCF,
                                                   Range(0x1FD1, 0x1FD4),
                                                   0x1FDE,
                                                   Range(0x1FE2, 0x1FE4),
                                                   0x200B,
                                                   0x200C,
                                                   0x200E};

// ---- Controller: capabilities

// Spanned virtual disks take whole disks.
inline constexpr ModelSet FULL_DISK_FIRMWARE_MODELS{0x1F01, 0x1F02, 0x1F03, 0x1F0A,
                                                    0x1F0B, 0x1F0C, 0x1F0D, 0x1F11};

// No virtual disks at all.
inline constexpr ModelSet HBA_NO_VD_MODELS{0x1F45, 0x1F46, 0x1F53, 0x1FD2, 0x1FD3, 0x1FDE, 0x1FE2,
                                           0x1FE3, 0x1FE4, 0x200B, 0x200C, 0x200D, 0x200E};

// Two virtual disks at most.
inline constexpr ModelSet IR_TWO_VD_MODELS{0x021D, 0x1F0E, 0x1F0F, 0x1F10};

// Integrated RAID with up to ten disks in a RAID0; the rest take four.
inline constexpr ModelSet IR_TEN_DISK_RAID0_MODELS{0x021D, 0x1F0E, 0x1F10, 0x1F1D, 0x1F1E, 0x1F20};

// A RAID1E of four to ten disks, whatever the firmware reports.
inline constexpr ModelSet IR_TEN_DISK_RAID1E_MODELS{0x1F1D, 0x1F1E, 0x1F20};

// A RAID1E of exactly four.
inline constexpr ModelSet IR_FOUR_DISK_RAID1E_MODELS{0x1F1F};

// Fixed default cache policies.
inline constexpr ModelSet OLD_POLICY_MODELS{0x1F01, 0x1F02, 0x1F03, 0x1F0A,
                                            0x1F0B, 0x1F0C, 0x1F0D, 0x1F11};

// Neither read ahead nor write back.
inline constexpr ModelSet NO_CACHE_MODELS{0x1F3C, 0x1F3D, 0x1F44, 0x1F4B, 0x1F4C,
                                          0x1F4E, 0x1F50, 0x1F51, 0x1F52};

// Adaptive read ahead can be the default.
inline constexpr ModelSet ADAPTIVE_READ_MODELS{0x1F15, 0x1F16, 0x1F17, 0x1F18, 0x1F2D, 0x1F30,
                                               0x1F31, 0x1F33, 0x1F34, 0x1F35, 0x1F37, 0x1F38};

// Adaptive read ahead is the default when the factory defaults are unknown.
inline constexpr ModelSet ADAPTIVE_READ_FALLBACK_MODELS =
    ADAPTIVE_READ_MODELS | ModelSet{0x1F4E, 0x1F50, 0x1F51, 0x1F52};

// Adaptive read ahead is not offered.
inline constexpr ModelSet READ_MASK_14_MODELS{Range(0x1AE0, 0x1AE3),
                                              0x1F3A,
                                              0x1F3B,
                                              0x1F41,
                                              0x1F42,
                                              0x1F43,
                                              Range(0x1F47, 0x1F4A),
                                              0x1F4D,
                                              0x1F4F,
                                              0x1F54,
                                              0x1FC9,
                                              0x1FCB,
                                              0x1FCD,
                                              0x1FCF,
                                              0x1FD1,
                                              0x1FD4};

// The disk cache can be left as the drive has it.
inline constexpr ModelSet DISK_CACHE_UNCHANGED_MODELS{Range(0x1AE0, 0x1AE3),
                                                      Range(0x1F3A, 0x1F3D),
                                                      Range(0x1F41, 0x1F4D),
                                                      0x1F4F,
                                                      0x1F53,
                                                      0x1F54,
                                                      0x1FC9,
                                                      0x1FCB,
                                                      0x1FCD,
                                                      0x1FCF,
                                                      Range(0x1FD1, 0x1FD4),
                                                      0x1FDE,
                                                      Range(0x1FE2, 0x1FE4),
                                                      0x200B,
                                                      0x200C,
                                                      0x200E};

// Power saving is offered when the firmware supports it.
inline constexpr ModelSet POWER_SAVING_MODELS{Range(0x1AE0, 0x1AE3),
                                              Range(0x1F15, 0x1F18),
                                              Range(0x1F2D, 0x1F54),
                                              0x1FC9,
                                              0x1FCB,
                                              0x1FCD,
                                              0x1FCF,
                                              Range(0x1FD1, 0x1FD4),
                                              0x1FDE,
                                              Range(0x1FE2, 0x1FE4),
                                              0x200B,
                                              0x200C,
                                              0x200E};

// Only the older power-saving scheme.
inline constexpr ModelSet DSW2_ONLY_MODELS{0x1F4E, 0x1F50, 0x1F51, 0x1F52};

// SSPROP_CTRL_FAMILY_LEVEL_U32 is 5.
inline constexpr ModelSet FAMILY_LEVEL_5_MODELS{Range(0x1F01, 0x1F03)};

// Level 6.
inline constexpr ModelSet FAMILY_LEVEL_6_MODELS{Range(0x1F0A, 0x1F0D), 0x1F11};

// Level 7.
inline constexpr ModelSet FAMILY_LEVEL_7_MODELS{Range(0x1F15, 0x1F18)};

// Level 8.
inline constexpr ModelSet FAMILY_LEVEL_8_MODELS{Range(0x1AE0, 0x1AE3),
                                                Range(0x1F2D, 0x1F52),
                                                0x1F54,
                                                0x1FC9,
                                                0x1FCB,
                                                0x1FCD,
                                                0x1FCF,
                                                0x1FD1,
                                                0x1FD4,
                                                0x1FDE,
                                                Range(0x1FE2, 0x1FE4),
                                                0x200B,
                                                0x200C,
                                                0x200E};

// FAMILY_ENHANCED_RAID10 and the first family operation.
inline constexpr ModelSet ENHANCED_R10_FAMILY_MODELS{
    Range(0x1F41, 0x1F4D), 0x1F4F, 0x1F53, 0x1F54, 0x1FD2, 0x1FD3, 0x1FDE, 0x1FE2};

// FAMILY_SECOND_GENERATION.
inline constexpr ModelSet FAMILY_BIT8_MODELS{
    0x1AE3, Range(0x1F3A, 0x1F3D), 0x1FC9, 0x1FCB, 0x1FCD, 0x1FCF, 0x1FD1, 0x1FD4, 0x1FE3, 0x1FE4};

// FAMILY_THIRD_GENERATION.
inline constexpr ModelSet FAMILY_BIT800_MODELS{0x1AE0, 0x1AE1, 0x1AE2, 0x200B, 0x200C, 0x200E};

// FAMILY_CACHELESS.
inline constexpr ModelSet FAMILY_BIT1_MODELS{0x1F3C, 0x1F3D, 0x1F44, 0x1F4B, 0x1F4C};

// FAMILY_NO_VIRTUAL_DISKS.
inline constexpr ModelSet FAMILY_BIT2_MODELS = HBA_NO_VD_MODELS;

// FAMILY_FRONT_CHASSIS.
inline constexpr ModelSet FAMILY_BIT4_MODELS{0x1F4D, 0x1F54, 0x1FDE, 0x1FE2};

// FAMILY_SLEDS.
inline constexpr ModelSet FAMILY_BIT20_MODELS{0x1FD3, 0x1FD4};

// Both family operations.
inline constexpr ModelSet MASK1_BIT180_MODELS =
    FAMILY_BIT8_MODELS | ModelSet{Range(0x1AE0, 0x1AE2), 0x200B, 0x200C, 0x200E};

// ---- Controller: attributes and operations

// Always have a battery.
inline constexpr ModelSet BATTERY_MODELS{Range(0x1AE0, 0x1AE3),
                                         0x1F01,
                                         0x1F03,
                                         0x1F0A,
                                         0x1F0C,
                                         0x1F0D,
                                         0x1F15,
                                         0x1F17,
                                         0x1F18,
                                         0x1F2D,
                                         0x1F30,
                                         0x1F31,
                                         0x1F33,
                                         0x1F34,
                                         0x1F35,
                                         0x1F37,
                                         0x1F38,
                                         0x1F3A,
                                         0x1F3B,
                                         0x1F41,
                                         0x1F42,
                                         0x1F43,
                                         Range(0x1F47, 0x1F4A),
                                         0x1F4D,
                                         0x1F4F,
                                         0x1F54,
                                         0x1FC9,
                                         0x1FCB,
                                         0x1FCD,
                                         0x1FCF,
                                         0x1FD1,
                                         0x1FD4};

// Have one unless the battery warning is switched off.
inline constexpr ModelSet OPTIONAL_BATTERY_MODELS{0x1F02, 0x1F0B, 0x1F16};

// Shown with one logical connector.
inline constexpr ModelSet SINGLE_CONNECTOR_MODELS{Range(0x1AE0, 0x1AE3),
                                                  Range(0x1F3A, 0x1F3D),
                                                  0x1F44,
                                                  0x1F4B,
                                                  0x1F4C,
                                                  0x1FCB,
                                                  0x1FCD,
                                                  0x1FCF,
                                                  0x1FD1,
                                                  0x200B,
                                                  0x200C,
                                                  0x200E};

// ATTRIB_CTRL_INTERNAL_HBA.
inline constexpr ModelSet HBA_ATTRIBUTE_MODELS{0x1F45, 0x1F53, 0x1FD2, 0x1FD3, 0x1FDE, 0x1FE2,
                                               0x1FE3, 0x1FE4, 0x200B, 0x200C, 0x200E};

// Integrated RAID on which the host may create virtual disks.
inline constexpr ModelSet IR_CREATE_MODELS{0x021D, 0x1F0E, 0x1F0F, 0x1F10,
                                           0x1F1D, 0x1F1E, 0x1F1F, 0x1F20};

// Changing a rate is never offered.
inline constexpr ModelSet FIXED_RATE_MODELS{Range(0x1F1D, 0x1F20)};

// Cannot report the empty slots of an enclosure.
inline constexpr ModelSet NO_EMPTY_SLOT_REPORT_MODELS{0x1F04, 0x1F1C, 0x1F22};

// Creating virtual disks is offered.
inline constexpr ModelSet CREATE_VD_MODELS = MEGARAID_MODELS | IR_CREATE_MODELS;

// Operations on foreign configurations are offered.
inline constexpr ModelSet FOREIGN_CONFIG_MODELS = MEGARAID_MODELS | IR_CREATE_MODELS;

// CONTROLLER1_CONVERT_DISKS.
inline constexpr ModelSet MASK1_PAIR_MODELS{Range(0x1F41, 0x1F44), Range(0x1F47, 0x1F52), 0x1F54};

// Checked for room for another virtual disk.
inline constexpr ModelSet CONFIG_CHECK_MODELS = MEGARAID_MODELS | IR_MODELS;

// Persistent hot spares can be set.
inline constexpr ModelSet PERSISTENT_SPARE_MODELS{Range(0x1AE0, 0x1AE3),
                                                  Range(0x1F15, 0x1F18),
                                                  Range(0x1F2D, 0x1F54),
                                                  0x1FC9,
                                                  0x1FCB,
                                                  0x1FCD,
                                                  0x1FCF,
                                                  Range(0x1FD1, 0x1FD4),
                                                  0x1FDE,
                                                  Range(0x1FE2, 0x1FE4),
                                                  0x200B,
                                                  0x200C,
                                                  0x200E};

// ---- Battery

// The firmware manages the learn cycle by itself.
inline constexpr ModelSet BATTERY_NEWER_MODELS{Range(0x1F2D, 0x1F52),
                                               0x1F54,
                                               0x1FD4,
                                               0x1FC9,
                                               0x1FCB,
                                               0x1FCD,
                                               0x1FCF,
                                               0x1FD1,
                                               0x1FDE,
                                               Range(0x1FE2, 0x1FE4),
                                               Range(0x1AE0, 0x1AE3),
                                               0x200B,
                                               0x200C,
                                               0x200E};

// ---- Connectors and enclosures

// A device's connector follows from its paths.
inline constexpr ModelSet MP_CHANNEL_MODELS{Range(0x1F15, 0x1F18),
                                            Range(0x1F2D, 0x1F54),
                                            0x1FC9,
                                            0x1FCB,
                                            0x1FCD,
                                            0x1FCF,
                                            Range(0x1FD1, 0x1FD4),
                                            0x1FDE,
                                            Range(0x1FE2, 0x1FE4),
                                            Range(0x1AE0, 0x1AE3),
                                            Range(0x200B, 0x200E)};

// Report the port bitmap the other way round.
inline constexpr ModelSet MP_CHANNEL_IR_MODELS{Range(0x1F1D, 0x1F20)};

// Of those, the ones with everything on connector 0.
inline constexpr ModelSet IR_SINGLE_PORT_MODELS{0x1F1F, 0x1F20};

// A disk takes its enclosure's connector.
inline constexpr ModelSet MP_ENCLOSURE_PORT_MODELS{0x1F15, 0x1F2D, 0x1F41, 0x1F46, 0x1FC9, 0x1FD4};

// Two paths that name no two connectors mean connectors 0 and 1.
inline constexpr ModelSet MP_PAIR_MODELS{0x1F0A, 0x1F15, 0x1F2D, 0x1F41, 0x1FC9, 0x1FD4};

// Both physical connectors count as connector 0.
inline constexpr ModelSet SECOND_CONNECTOR_IS_ZERO_MODELS{
    0x1F18, Range(0x1F3A, 0x1F3D), 0x1F44, 0x1F4B, 0x1F4C, Range(0x1AE0, 0x1AE3), 0x200B, 0x200C,
    0x200E};

// Every device is on connector 0.
inline constexpr ModelSet SINGLE_PORT_DISK_MODELS{Range(0x1F3A, 0x1F3D),
                                                  0x1F44,
                                                  0x1F45,
                                                  0x1F4B,
                                                  0x1F4C,
                                                  0x1F53,
                                                  0x1FD2,
                                                  0x1FD3,
                                                  0x1FDE,
                                                  Range(0x1FE2, 0x1FE4),
                                                  Range(0x1AE0, 0x1AE3),
                                                  0x200B,
                                                  0x200C,
                                                  0x200E};

// Number their ports in an order of their own.
inline constexpr ModelSet PORT_KLUDGE_MODELS{0x1F15, 0x1F0A};

// An enclosure's id is its position in the extended list.
inline constexpr ModelSet ENCL_POSITION_MODELS{0x1F45, 0x1F46,
                                               0x1F53, Range(0x1FD1, 0x1FD4),
                                               0x1FDE, Range(0x1FE2, 0x1FE4),
                                               0x1AE3, Range(0x200B, 0x200E)};

// An enclosure's order on its connector is the firmware's index.
inline constexpr ModelSet HBA_ENCL_ORDER_MODELS{
    0x1F45, 0x1F46, 0x1F53, 0x1FD2, 0x1FD3, 0x1FDE, Range(0x1FE2, 0x1FE4), Range(0x200B, 0x200E)};

// May share a split or zoned backplane.
inline constexpr ModelSet ZONING_MODELS{0x1F42,
                                        0x1F43,
                                        Range(0x1F47, 0x1F4A),
                                        0x1F4F,
                                        0x1FCB,
                                        0x1FCD,
                                        0x1FCF,
                                        Range(0x1F3A, 0x1F3D),
                                        0x1FD1,
                                        0x1FD4,
                                        0x1AE3,
                                        0x1F45,
                                        0x1F53,
                                        0x1FD2,
                                        0x1FD3,
                                        0x1FDE,
                                        0x1FE2,
                                        Range(0x1AE0, 0x1AE2),
                                        0x200B,
                                        0x200C,
                                        0x200E};

// Serve the sleds of a modular platform.
inline constexpr ModelSet SLED_MODELS{0x1FD3, 0x1FD4};

// ---- Physical disks

// May make pass-through disks in every personality.
inline constexpr ModelSet MODELS_EPD_PROPERTY{Range(0x1AE0, 0x1AE3), 0x200B, 0x200C, 0x200E};

// Have no configuration to read; every disk is a non-RAID disk.
inline constexpr ModelSet MODELS_NO_CONFIGURATION{Range(0x1F04, 0x1F06),
                                                  0x1F1C,
                                                  0x1F22,
                                                  0x1F45,
                                                  0x1F46,
                                                  0x1F53,
                                                  0x1FD2,
                                                  0x1FD3,
                                                  0x1FDE,
                                                  Range(0x1FE2, 0x1FE4),
                                                  Range(0x200B, 0x200E)};

// A disk outside a virtual disk is a non-RAID disk, except in TEB mode.
inline constexpr ModelSet MODELS_NONRAID_BIT_EXCEPT_TEB{Range(0x1F07, 0x1F09), 0x1F21};

// Adapters and integrated RAID, whose firmware knows little about its disks.
inline constexpr ModelSet MODELS_NONRAID_DISKS{0x021D,
                                               Range(0x1F04, 0x1F09),
                                               Range(0x1F0E, 0x1F10),
                                               Range(0x1F1C, 0x1F22),
                                               0x1F45,
                                               0x1F46,
                                               0x1F53,
                                               0x1FD2,
                                               0x1FD3,
                                               0x1FDE,
                                               Range(0x1FE2, 0x1FE4),
                                               Range(0x200B, 0x200E)};

// Those among them that have global spares and can delete a virtual disk.
inline constexpr ModelSet MODELS_LEGACY_HBA{0x021D, Range(0x1F0E, 0x1F10), Range(0x1F1D, 0x1F20)};

// Accept a SATA SSD that the firmware takes for a hard disk.
inline constexpr ModelSet MODELS_SATA_SSD_SUPPORTED{
    0x1F45, 0x1F46, 0x1F53, 0x1FD2, 0x1FD3, 0x1FDE, Range(0x1FE2, 0x1FE4), Range(0x200B, 0x200E)};

// Do not support a SATA SSD even when the firmware recognises it.
inline constexpr ModelSet MODELS_SATA_SSD_REJECTED{
    0x021D, Range(0x1F04, 0x1F09), Range(0x1F0E, 0x1F10), 0x1F1C, 0x1F21, 0x1F22};

// A hard disk's power state is published.
inline constexpr ModelSet MODELS_HDD_POWER_STATE{Range(0x1AE0, 0x1AE3),
                                                 Range(0x1F15, 0x1F18),
                                                 Range(0x1F2D, 0x1F54),
                                                 0x1FC9,
                                                 0x1FCB,
                                                 0x1FCD,
                                                 0x1FCF,
                                                 Range(0x1FD1, 0x1FD4),
                                                 0x1FDE,
                                                 Range(0x1FE2, 0x1FE4),
                                                 Range(0x200B, 0x200E)};

// A SATA bridge's identity is published.
inline constexpr ModelSet MODELS_SATA_BRIDGE_STRINGS{0x1F15};

// Tell whether a drive is certified.
inline constexpr ModelSet MODELS_CERTIFICATION{Range(0x1AE0, 0x1AE3),
                                               Range(0x1F15, 0x1F18),
                                               Range(0x1F1D, 0x1F20),
                                               Range(0x1F2D, 0x1F54),
                                               0x1FC9,
                                               0x1FCB,
                                               0x1FCD,
                                               0x1FCF,
                                               Range(0x1FD1, 0x1FD4),
                                               0x1FDE,
                                               Range(0x1FE2, 0x1FE4),
                                               0x200B,
                                               0x200C,
                                               0x200E};

// An uncertified drive that is also unsupported has an alert of its own.
inline constexpr ModelSet MODELS_UNSUPPORTED_DRIVE_ALERT{Range(0x1AE0, 0x1AE3),
                                                         Range(0x1F15, 0x1F18),
                                                         Range(0x1F2D, 0x1F54),
                                                         0x1FC9,
                                                         0x1FCB,
                                                         0x1FCD,
                                                         0x1FCF,
                                                         Range(0x1FD1, 0x1FD4),
                                                         0x1FDE,
                                                         Range(0x1FE2, 0x1FE4),
                                                         0x200B,
                                                         0x200C,
                                                         0x200E};

// A disk being cleared shows no state for it.
inline constexpr ModelSet MODELS_CLEAR_STATUS_ONLY{Range(0x1F2D, 0x1F52), 0x1F54, 0x1FD4};

// Likewise, and the clearing cannot be cancelled.
inline constexpr ModelSet MODELS_CLEAR_WITHOUT_CANCEL{
    Range(0x1AE0, 0x1AE3), 0x1FC9, 0x1FCB, 0x1FCD, 0x1FCF, 0x1FD1, 0x1FDE,
    Range(0x1FE2, 0x1FE4), 0x200B, 0x200C, 0x200E};

// An unconfigured disk is non-RAID rather than ready.
inline constexpr ModelSet MODELS_UNCONFIGURED_AS_NONRAID{
    0x1F45, 0x1F46, 0x1F53, 0x1FD2, 0x1FD3, 0x1FDE, Range(0x1FE2, 0x1FE4), Range(0x200B, 0x200E)};

// An unconfigured disk can be converted to non-RAID.
inline constexpr ModelSet MODELS_CONVERT_TO_NONRAID{Range(0x1F41, 0x1F54), 0x1FD2, 0x1FD3, 0x1FDE,
                                                    0x1FE2};

// The controller's JBOD support decides about that.
inline constexpr ModelSet MODELS_JBOD_CONVERSION{
    0x1AE3, Range(0x1F3A, 0x1F3D), 0x1FC9, 0x1FCB, 0x1FCD, 0x1FCF, 0x1FD1, 0x1FD4, 0x1FE3, 0x1FE4};

// Do not offer clearing a disk.
inline constexpr ModelSet MODELS_DISK_METHODS_NO_CLEAR{Range(0x1AE0, 0x1AE3),
                                                       Range(0x1F2D, 0x1F44),
                                                       Range(0x1F47, 0x1F52),
                                                       0x1F54,
                                                       0x1FC9,
                                                       0x1FCB,
                                                       0x1FCD,
                                                       0x1FCF,
                                                       0x1FD1,
                                                       0x1FD4};

// A SATA drive is not asked for the maker's signature.
inline constexpr ModelSet MODELS_SATA_IDENTITY_NEW{Range(0x1AE0, 0x1AE3),
                                                   Range(0x1F15, 0x1F18),
                                                   Range(0x1F1D, 0x1F20),
                                                   Range(0x1F2D, 0x1F54),
                                                   0x1FC9,
                                                   0x1FCB,
                                                   0x1FCD,
                                                   0x1FCF,
                                                   Range(0x1FD1, 0x1FD4),
                                                   0x1FDE,
                                                   Range(0x1FE2, 0x1FE4),
                                                   0x200B,
                                                   0x200C,
                                                   0x200E};

// A SATA drive's write cache is published as not applicable.
inline constexpr ModelSet MODELS_SATA_CACHE_NOT_REPORTED{
    0x1F45, 0x1F46, 0x1F53, 0x1FD2, 0x1FD3, 0x1FDE, Range(0x1FE2, 0x1FE4), Range(0x200B, 0x200E)};

// ---- Virtual disks

// A RAID1E of one span is shown as RAID10.
inline constexpr ModelSet RAID1E_AS_RAID10_MODELS{Range(0x1AE0, 0x1AE3),
                                                  Range(0x1F3A, 0x1F3D),
                                                  Range(0x1F41, 0x1F4D),
                                                  0x1F4F,
                                                  0x1F53,
                                                  0x1F54,
                                                  0x1FC9,
                                                  0x1FCB,
                                                  0x1FCD,
                                                  0x1FCF,
                                                  Range(0x1FD1, 0x1FD4),
                                                  0x1FDE,
                                                  Range(0x1FE2, 0x1FE4),
                                                  0x200B,
                                                  0x200C,
                                                  0x200E};

// A RAID1 has no stripe size.
inline constexpr ModelSet MODELS_VD_NO_RAID1_STRIPE{0x021D, Range(0x1F07, 0x1F09),
                                                    Range(0x1F0E, 0x1F10)};

// An unchanged disk cache is published as such, not as what the drives default to.
inline constexpr ModelSet MODELS_VD_DISK_CACHE_AS_IS{Range(0x1AE0, 0x1AE3),
                                                     Range(0x1F3A, 0x1F3D),
                                                     Range(0x1F41, 0x1F4D),
                                                     0x1F4F,
                                                     0x1F53,
                                                     0x1F54,
                                                     0x1FC9,
                                                     0x1FCB,
                                                     0x1FCD,
                                                     0x1FCF,
                                                     Range(0x1FD1, 0x1FD4),
                                                     0x1FDE,
                                                     Range(0x1FE2, 0x1FE4),
                                                     0x200B,
                                                     0x200C,
                                                     0x200E};

// Can secure a virtual disk and report its bad blocks.
inline constexpr ModelSet MODELS_VD_SECURITY{Range(0x1AE0, 0x1AE3),
                                             Range(0x1F15, 0x1F18),
                                             Range(0x1F2D, 0x1F54),
                                             0x1FC9,
                                             0x1FCB,
                                             0x1FCD,
                                             0x1FCF,
                                             Range(0x1FD1, 0x1FD4),
                                             0x1FDE,
                                             Range(0x1FE2, 0x1FE4),
                                             0x200B,
                                             0x200C,
                                             0x200E};

// Never let the policies of a virtual disk be changed.
inline constexpr ModelSet MODELS_VD_FIXED_POLICIES{Range(0x1F04, 0x1F09)};

// No fast initialisation for a RAID6 or RAID60 with protection information.
inline constexpr ModelSet MODELS_VD_PI_RULE{Range(0x1AE0, 0x1AE3),
                                            Range(0x1F3A, 0x1F3D),
                                            Range(0x1F41, 0x1F4D),
                                            0x1F4F,
                                            0x1F53,
                                            0x1F54,
                                            0x1FC9,
                                            0x1FCB,
                                            0x1FCD,
                                            0x1FCF,
                                            Range(0x1FD1, 0x1FD4),
                                            0x1FDE,
                                            Range(0x1FE2, 0x1FE4),
                                            0x200B,
                                            0x200C,
                                            0x200E};

}  // namespace sasmok

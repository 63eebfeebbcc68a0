// Dialog and control ids of the info component, parent reference, base-variant pattern and ECU
// group pages.
#pragma once

void linkSmallPageResources();

constexpr unsigned IDD_INFO_COMPONENT = 1966, IDD_ECU_GROUP = 1976, IDD_PARENT_REF = 2944,
                   IDD_BASE_VARIANT_PATTERN = 2946;

// The naming frame of the pages that have one.
constexpr unsigned IDC_SMALL_NAMING_FRAME = 1549;

// The info component page.
constexpr unsigned IDC_INFO_TYPE_GROUP = 1732, IDC_INFO_TYPE = 1251, IDC_INFO_MATCHING_GROUP = 1730,
                   IDC_INFO_MATCHING = 1731;

// The parent reference page: the five groups and their lists.
constexpr unsigned IDC_PARENT_DIAGCOMM_GROUP = 2940, IDC_PARENT_DIAGCOMMS = 2942, IDC_PARENT_VARIABLE_GROUP = 2941,
                   IDC_PARENT_VARIABLES = 2943, IDC_PARENT_NEGRESPONSE_GROUP = 2944, IDC_PARENT_NEGRESPONSES = 2945,
                   IDC_PARENT_TABLE_GROUP = 2946, IDC_PARENT_TABLES = 2947, IDC_PARENT_DOP_GROUP = 2948,
                   IDC_PARENT_DOPS = 2949;

// The base-variant pattern page.
constexpr unsigned IDC_PATTERN_PARAMETERS = 2961, IDC_PATTERN_SPIN = 2962;

// The ECU group page.
constexpr unsigned IDC_GROUP_MEMBERS_GROUP = 2829, IDC_GROUP_MEMBERS = 2828;

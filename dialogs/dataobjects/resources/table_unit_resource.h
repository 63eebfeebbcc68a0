// Dialog and control ids of the table page with its row panel and of the unit, unit group and
// physical dimension pages.
#pragma once

void linkTableUnitResources();

constexpr unsigned IDD_TABLE = 317, IDD_TABLE_ROW_PROPS = 400, IDD_UNIT = 177, IDD_UNIT_GROUP = 1865,
                   IDD_PHYSICAL_DIMENSION = 1869;

// The naming frame of every page here.
constexpr unsigned IDC_DOP_NAMING_FRAME = 1549;

// The table page.
constexpr unsigned IDC_TABLE_TABS = 1906, IDC_TABLE_ROWS = 1908, IDC_TABLE_ROW_REFS = 1911,
                   IDC_TABLE_CONNECTORS = 2946, IDC_TABLE_ROW_PANEL = 2818;
constexpr unsigned IDC_TABLE_SEMANTIC = 1018, IDC_TABLE_SEMANTIC_GROUP = 1654, IDC_TABLE_KEY_LABEL = 1723,
                   IDC_TABLE_KEY_LABEL_GROUP = 1721, IDC_TABLE_STRUCT_LABEL = 1722,
                   IDC_TABLE_STRUCT_LABEL_GROUP = 1724, IDC_TABLE_KEY_DOP = 1726, IDC_TABLE_KEY_DOP_GROUP = 1719;

// The table-row panel.
constexpr unsigned IDC_ROW_FUNCT_CLASSES = 2817, IDC_ROW_TABS = 2813, IDC_ROW_STATE_TRANSITIONS = 2815,
                   IDC_ROW_PRECONDITIONS = 2814, IDC_ROW_AUDIENCE = 2835;

// The unit page.
constexpr unsigned IDC_UNIT_GROUPS = 1392, IDC_UNIT_GROUPS_GROUP = 1224, IDC_UNIT_FACTOR = 1209,
                   IDC_UNIT_FACTOR_GROUP = 1199, IDC_UNIT_OFFSET = 1212, IDC_UNIT_OFFSET_GROUP = 1202,
                   IDC_UNIT_DISPLAY = 1203, IDC_UNIT_DISPLAY_GROUP = 1195, IDC_UNIT_DIMENSION = 1246,
                   IDC_UNIT_DIMENSION_GROUP = 1217;

// The unit group page.
constexpr unsigned IDC_GROUP_UNITS = 1403, IDC_GROUP_UNITS_GROUP = 1027, IDC_GROUP_CATEGORY = 1405,
                   IDC_GROUP_CATEGORY_GROUP = 1404;

// The physical dimension page: the preview, the exponents' group and each exponent's edit in
// its group box.
constexpr unsigned IDC_DIM_LABEL = 2178, IDC_DIM_NUMERATOR = 2167, IDC_DIM_LINE = 2175, IDC_DIM_DENOMINATOR = 2170,
                   IDC_DIM_EXPONENTS = 1396;
constexpr unsigned IDC_DIM_LENGTH = 1160, IDC_DIM_LENGTH_GROUP = 1571, IDC_DIM_MASS = 1402, IDC_DIM_MASS_GROUP = 1569,
                   IDC_DIM_TIME = 1010, IDC_DIM_TIME_GROUP = 1572, IDC_DIM_TEMPERATURE = 1013,
                   IDC_DIM_TEMPERATURE_GROUP = 1570, IDC_DIM_CURRENT = 1012, IDC_DIM_CURRENT_GROUP = 1575,
                   IDC_DIM_LUMINOUS = 1019, IDC_DIM_LUMINOUS_GROUP = 1574, IDC_DIM_MOLAR = 1015,
                   IDC_DIM_MOLAR_GROUP = 1573;

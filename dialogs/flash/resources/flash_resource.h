// Dialog and control ids of the ECU memory, flash data and physical memory pages.
#pragma once

void linkFlashResources();

constexpr unsigned IDD_ECU_MEM = 1979, IDD_SESSION = 1981, IDD_DATABLOCK = 1983, IDD_FLASHDATA = 1985, IDD_PHYS_MEM = 1987;

// The naming frame every page has.
constexpr unsigned IDC_FLASH_NAMING_FRAME = 1549;

// The ECU memory page: the tabs and the four lists in one place.
constexpr unsigned IDC_ECUMEM_TABS = 1877, IDC_ECUMEM_SESSIONS = 1795, IDC_ECUMEM_DATABLOCKS = 1809,
                   IDC_ECUMEM_FLASHDATAS = 1801, IDC_ECUMEM_PHYSMEMS = 1797;

// The flash data page. Each panel's frame stands inside a captioned box of its own.
constexpr unsigned IDC_FD_DATAFORMAT_FRAME = 1746, IDC_FD_ENCRYPT_FRAME = 1156, IDC_FD_TYPE_GROUP = 1742,
                   IDC_FD_TYPE = 1741, IDC_FD_EXTERN_FRAME = 1749, IDC_FD_INTERN_GROUP = 1747, IDC_FD_DATA = 1748,
                   IDC_FD_IMPORT = 1446, IDC_FD_EXPORT = 1448, IDC_FD_DATAFORMAT_GROUP = 1737,
                   IDC_FD_ENCRYPT_GROUP = 1739, IDC_FD_EXTERN_GROUP = 1752;

// The physical memory page.
constexpr unsigned IDC_PHYSMEM_GROUP = 1736, IDC_PHYSMEM_SEGMENTS = 1738;

// The datablock page.
constexpr unsigned IDC_DB_FLASHDATA_GROUP = 1783, IDC_DB_FLASHDATA_REF = 1785, IDC_DB_TYPE_GROUP = 1735,
                   IDC_DB_TYPE = 1415, IDC_DB_OFFSET_FRAME = 1778, IDC_DB_AUDIENCE_GROUP = 1676,
                   IDC_DB_IS_SUPPLIER = 1127, IDC_DB_IS_DEVELOPMENT = 1111, IDC_DB_IS_MANUFACTURING = 1130,
                   IDC_DB_IS_AFTERSALES = 1118, IDC_DB_IS_AFTERMARKET = 1132, IDC_DB_BLOCK_INDEX_GROUP = 1779,
                   IDC_DB_BLOCK_INDEX = 1416, IDC_DB_TABS = 1883, IDC_DB_SEGMENT_FRAME = 1787, IDC_DB_OWNIDENTS = 1781,
                   IDC_DB_SECURITIES = 1772, IDC_DB_FILTERS = 1774, IDC_DB_FILTER_SPIN = 2120;

// The session page.
constexpr unsigned IDC_SESSION_TABS = 1880, IDC_SESSION_DATABLOCK_FRAME = 1769, IDC_SESSION_EXPECTED = 1799,
                   IDC_SESSION_IDENT_VALUES = 1803, IDC_SESSION_SECURITIES = 1772, IDC_SESSION_CHECKSUMS = 1758;

// The ECU memory connector page; its audience boxes are the datablock page's ids.
constexpr unsigned IDD_ECU_MEM_CONNECTOR = 1991;
constexpr unsigned IDC_EMC_ECUMEM_GROUP = 1846, IDC_EMC_ECUMEM_REF = 1848, IDC_EMC_TABS = 1874,
                   IDC_EMC_AUDIENCE_GROUP = 1676, IDC_EMC_FLASHCLASS_REFS = 1872, IDC_EMC_LAYER_REFS = 1863,
                   IDC_EMC_SESSION_DESCS = 1857, IDC_EMC_FLASH_CLASSES = 1852, IDC_EMC_IDENT_DESCS = 1866,
                   IDC_EMC_ALL_VARIANT_REFS = 1884;

// The configuration data page.
constexpr unsigned IDD_CONFIG_DATA = 402;
constexpr unsigned IDC_CD_TABS = 2831, IDC_CD_VALID_BASE_VARIANTS = 2832, IDC_CD_CONFIG_RECORDS = 2833,
                   IDC_CD_ECU_VARIANT_REFS = 2834;

// The configuration record page.
constexpr unsigned IDD_CONFIG_RECORD = 403, IDD_CONFIG_ID_ITEM = 406, IDD_DATA_ID_ITEM = 407;
constexpr unsigned IDC_CR_CONFIG_ID_GROUP = 2838, IDC_CR_TYPE_GROUP = 2839, IDC_CR_TYPE = 2843,
                   IDC_CR_CONTENT_GROUP = 2840, IDC_CR_CONTENT = 2842, IDC_CR_DEFAULT_GROUP = 2836,
                   IDC_CR_DEFAULT_REF = 2837, IDC_CR_TABS = 2834, IDC_CR_CONFIG_ID_ITEM_BUTTON = 2938,
                   IDC_CR_DATA_ID_ITEM_BUTTON = 2939, IDC_CR_OPTION_ITEMS_FRAME = 2849,
                   IDC_CR_CONFIG_ID_ITEM_FRAME = 2850, IDC_CR_DATA_ID_ITEM_FRAME = 2851,
                   IDC_CR_SYSTEM_ITEMS_FRAME = 2852, IDC_CR_DATA_RECORDS_FRAME = 2853,
                   IDC_CR_CONNECTORS_FRAME = 2854, IDC_CR_AUDIENCE_FRAME = 2835;
// The identification item panels: byte position, bit position, semantic and DOP reference, each
// a group and its edit.
struct IdItemIds {
    unsigned byteGroup, byteEdit, bitGroup, bitEdit, semanticGroup, semanticEdit, dopGroup, dopEdit;
};
constexpr IdItemIds kConfigIdItemIds{2860, 2861, 2862, 2863, 2867, 2866, 2864, 2865};
constexpr IdItemIds kDataIdItemIds{2868, 2869, 2870, 2871, 2874, 2875, 2872, 2873};

// The system items panel.
constexpr unsigned IDD_SYSTEM_ITEMS = 408, IDC_SYSTEM_ITEMS_LIST = 2855;

// The option items panel and the item values panel under it.
constexpr unsigned IDD_OPTION_ITEMS = 405, IDC_OI_LIST = 2844, IDC_OI_TABS = 2877, IDC_OI_READ_AUDIENCE_FRAME = 2846,
                   IDC_OI_WRITE_AUDIENCE_FRAME = 2847, IDC_OI_ITEM_VALUES_FRAME = 2876;
constexpr unsigned IDD_ITEM_VALUES = 411, IDC_IV_LIST = 2845, IDC_IV_AUDIENCE_FRAME = 2848;

// The data records panel, its general panel and the intern data panel.
constexpr unsigned IDD_DATA_RECORDS = 409, IDC_DR_LIST = 2856, IDC_DR_TABS = 2936, IDC_DR_GENERAL_FRAME = 1677,
                   IDC_DR_AUDIENCE_FRAME = 1676;
constexpr unsigned IDD_DATA_RECORD_GENERAL = 2933, IDC_DRG_DATA_ID_GROUP = 2880, IDC_DRG_TYPE_GROUP = 2881,
                   IDC_DRG_TYPE = 2883, IDC_DRG_CONTENT_GROUP = 2882, IDC_DRG_CONTENT = 2884,
                   IDC_DRG_DATA_TYPE_GROUP = 2878, IDC_DRG_DATA_TYPE = 2885, IDC_DRG_DATA_FRAME = 2887,
                   IDC_DRG_DATAFILE_FRAME = 2888;
constexpr unsigned IDD_INTERN_DATA = 412;

// The diagnostic-communication data connectors panel and its read and write connector panels.
constexpr unsigned IDD_DIAG_COMM_CONNECTORS = 410, IDC_DCC_LIST = 2857, IDC_DCC_SPIN = 2859, IDC_DCC_TABS = 2934,
                   IDC_DCC_READ_FRAME = 2922, IDC_DCC_WRITE_FRAME = 2923;
constexpr unsigned IDD_READ_CONNECTOR = 2931, IDD_WRITE_CONNECTOR = 2932, IDC_CONN_DIAG_COMM_GROUP = 2924,
                   IDC_CONN_DIAG_COMM_REF = 2925;
// What differs between the read and the write connector panel.
struct ConnectorIds {
    unsigned templateId, list, dataGroup, dataRef;
    const char16_t* dataCaption;
};
constexpr ConnectorIds kReadConnectorIds{IDD_READ_CONNECTOR, 2935, 2926, 2927, u"OutParamIF"};
constexpr ConnectorIds kWriteConnectorIds{IDD_WRITE_CONNECTOR, 2928, 2929, 2930, u"InParamIF"};

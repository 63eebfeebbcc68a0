// Resource ids of the navigators.
#pragma once

// Referenced by the dialogs so that their tables are linked.
void linkNavigatorResources();

// The Category Navigator's captions.
constexpr unsigned IDS_LOC_ODX = 61457;
constexpr unsigned IDS_LOC_PDX = 61458;
constexpr unsigned IDS_LOC_COMPARAM_SPECS = 61448;
constexpr unsigned IDS_LOC_COMPARAM_SUBSETS = 61461;
constexpr unsigned IDS_LOC_LAYER_CONTAINERS = 61450;
constexpr unsigned IDS_LOC_LAYERS = 61460;
constexpr unsigned IDS_LOC_ECU_CONFIGS = 61462;
constexpr unsigned IDS_LOC_FUNCTION_DICTIONARIES = 414;
constexpr unsigned IDS_LOC_VEHICLE_INFO_SPECS = 61449;
constexpr unsigned IDS_LOC_FLASH = 61447;
constexpr unsigned IDS_LOC_MULTIPLE_ECU_JOB_SPECS = 61456;
constexpr unsigned IDS_LOC_SHARED_DATA = 61451;
constexpr unsigned IDS_LOC_PROTOCOLS = 61452;
constexpr unsigned IDS_LOC_FUNCTIONAL_GROUPS = 61453;
constexpr unsigned IDS_LOC_BASE_VARIANTS = 61454;
constexpr unsigned IDS_LOC_ECU_VARIANTS = 61455;

// Commands the navigators enable.
constexpr unsigned ID_NAV_DELETE_DATA = 32784;
constexpr unsigned ID_NAV_EDIT_WITH_WIZARD = 33443;

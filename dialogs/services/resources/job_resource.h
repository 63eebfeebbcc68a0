// Resource ids of the job and library pages.
#pragma once

constexpr unsigned IDD_SINGLE_ECU_JOB = 1953, IDD_LIBRARY = 2828, IDD_MULTIPLE_ECU_JOB_SPEC = 2947,
                   IDD_MULTIPLE_ECU_JOB = 2072, IDD_SUB_COMPONENT = 418,
                   IDD_STATE_CHART = 2826, IDD_FUNCTION_IN_PARAM = 2829, IDD_FUNCTION_OUT_PARAM = 417,
                   IDD_DIAG_OBJECT_CONNECTOR = 420, IDD_BASE_FUNCTION_NODE = 416;

// Pixels from a group box's top to its first control: the box's frame line lies below its title.
constexpr int kGroupTop = 16;
// Pixels from a group box's last control to the box's bottom.
constexpr int kGroupBottom = 6;
// Pixels from a tab control's top to the controls of its pages, below the tab row.
constexpr int kTabPageTop = 24;
// Pixels between the check boxes of a column.
constexpr int kCheckBoxStep = 20;

// The single-ECU job page.
constexpr int IDC_JOB_DIAGCOMM_FRAME = 1653, IDC_JOB_CODE_FILE = 1182, IDC_JOB_TABS = 1680, IDC_JOB_TAB_GROUP = 1677,
              IDC_JOB_PROG_CODES = 1679, IDC_JOB_LIBRARIES = 2947, IDC_JOB_INPUT_FRAME = 1889,
              IDC_JOB_OUTPUT_FRAME = 1892, IDC_JOB_NEG_OUTPUT_FRAME = 1895;

// The multiple-ECU job page (its tabs, lists and parameter frames as on the single-ECU job page).
constexpr int IDC_MJ_SEMANTIC_GROUP = 1654, IDC_MJ_SEMANTIC = 1637, IDC_MJ_EXECUTABLE = 1097,
              IDC_MJ_AUDIENCE_GROUP = 1676, IDC_MJ_SUPPLIER = 1127, IDC_MJ_DEVELOPMENT = 1111,
              IDC_MJ_MANUFACTURING = 1130, IDC_MJ_AFTERSALES = 1118, IDC_MJ_AFTERMARKET = 1132,
              IDC_MJ_REFERENCES_GROUP = 2068, IDC_MJ_TREE = 2070, IDC_MJ_TAB_GROUP = 2066,
              IDC_MJ_LIBRARIES = 2948, IDC_MJ_NEG_OUTPUT = 1478;

// The sub-component page.
constexpr int IDC_SC_TABS = 33526, IDC_SC_PATTERN_FRAME = 33527, IDC_SC_PARAM_CONNECTORS = 33528,
              IDC_SC_DTC_CONNECTORS = 33529, IDC_SC_ENV_DATA_CONNECTORS = 33530, IDC_SC_TABLE_ROW_CONNECTORS = 33531,
              IDC_SC_OUT_REFS = 33533, IDC_SC_IN_REFS = 33534, IDC_SC_OUT_REFS_GROUP = 2920, IDC_SC_IN_REFS_GROUP = 2933,
              IDC_SC_SEMANTIC_GROUP = 1654, IDC_SC_SEMANTIC = 1764;

// The state chart page.
constexpr int IDC_STC_SEMANTIC_GROUP = 1654, IDC_STC_SEMANTIC = 1637, IDC_STC_START_GROUP = 2794,
              IDC_STC_START = 2799, IDC_STC_STATES_GROUP = 2795, IDC_STC_STATES = 2796,
              IDC_STC_TRANSITIONS_GROUP = 2797, IDC_STC_TRANSITIONS = 2798;

// The diagnostic object connector panel.
constexpr int IDC_DOC_TABS = 2918, IDC_DOC_DTC_CONNECTORS = 2919, IDC_DOC_ENV_DATA_CONNECTORS = 2858,
              IDC_DOC_FUNCTION_CONNECTORS = 2859, IDC_DOC_TABLE_ROW_CONNECTORS = 2860;

// The function node page; its connector frame has the template's id.
constexpr int IDC_FN_TABS = 2893, IDC_FN_CONNECTOR_FRAME = 416, IDC_FN_AUDIENCE_FRAME = 2835,
              IDC_FN_COMPONENT_CONNECTORS = 2897, IDC_FN_ECU_VARIANTS = 2898, IDC_FN_OUT_PARAMS = 2896,
              IDC_FN_IN_PARAMS = 1888, IDC_FN_MULTIPLE_ECU_JOBS = 1889, IDC_FN_FUNCTION_NODES = 2900;

// The library page: the groups with their edits, and "..." beside the code file.
constexpr int IDC_LIB_CODE_FILE_GROUP = 2025, IDC_LIB_CODE_FILE = 2055, IDC_LIB_CODE_FILE_BROWSE = 1182,
              IDC_LIB_SYNTAX_GROUP = 2027, IDC_LIB_SYNTAX = 2029, IDC_LIB_REVISION_GROUP = 2031,
              IDC_LIB_REVISION = 2057, IDC_LIB_ENTRYPOINT_GROUP = 2033, IDC_LIB_ENTRYPOINT = 2012,
              IDC_LIB_ENCRYPTION_GROUP = 2035, IDC_LIB_ENCRYPTION = 2016;

// The multiple-ECU-job spec dialog: the imported ECU-SHARED-DATA layers.
constexpr int IDC_SPEC_GROUP = 2963, IDC_SPEC_LAYERS = 1471;

// Referenced by the pages so that the templates are linked.
void linkJobPageResources();

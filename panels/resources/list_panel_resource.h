// Dialog and control ids of the list panels: the DTC panel, the job parameter panels and the
// sub-component pattern panel.
#pragma once

// ---- DTC panel (1957)
constexpr unsigned IDD_DTCS = 1957;
constexpr unsigned IDC_DTCS_GROUP = 1711;
constexpr unsigned IDC_DTCS_LIST = 1710;
constexpr unsigned IDC_DTC_REFS_GROUP = 1715;
constexpr unsigned IDC_DTC_REFS_LIST = 1713;

// ---- job parameter panels (2018 input, 2021 output, 2088 negative output)
constexpr unsigned IDD_INPUT_PARAMS = 2018;
constexpr unsigned IDC_INPUT_PARAMS_SPIN = 1885;
constexpr unsigned IDC_INPUT_PARAMS_LIST = 1887;
constexpr unsigned IDD_OUTPUT_PARAMS = 2021;
constexpr unsigned IDC_OUTPUT_PARAMS_SPIN = 1894;
constexpr unsigned IDC_OUTPUT_PARAMS_LIST = 1891;
constexpr unsigned IDD_NEG_OUTPUT_PARAMS = 2088;
constexpr unsigned IDC_NEG_OUTPUT_PARAMS_SPIN = 2114;
constexpr unsigned IDC_NEG_OUTPUT_PARAMS_LIST = 2112;

// ---- sub-component pattern panel (419)
constexpr unsigned IDD_SUB_COMPONENT_PATTERNS = 419;
constexpr unsigned IDC_PATTERNS_SPIN = 33532;
constexpr unsigned IDC_PATTERNS_LIST = 1868;
constexpr unsigned IDC_MATCHING_PARAMETERS_LIST = 33535;

// Keeps these templates linked into every program that uses one of the list panels.
void linkListPanelResources();

// Resource ids of the output area.
#pragma once

constexpr unsigned IDD_OUTPUT_CHECK_FILTER = 484;
constexpr unsigned IDC_OUTPUT_CHECK_FILTER_LIST = 2979;
constexpr unsigned IDC_OUTPUT_VIEW_BAR = 375;
// The rule-list menu of the consistency filter.
constexpr unsigned ID_CHECK_FILTER_CHECK_ALL = 33900;
constexpr unsigned ID_CHECK_FILTER_UNCHECK_ALL = 33901;

// Referenced by the check filter so that its dialog table is linked.
void linkHubResources();

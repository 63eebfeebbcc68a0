// Resource ids of the reference selection.
#pragma once

// Referenced by the dialog so that its template is linked.
void linkRefSelectResources();

namespace kelmot::refselect {

constexpr unsigned IDD_SELECT_REFERENCE = 306;
constexpr int IDC_REF_TREE = 1548;
constexpr int IDC_REF_KIND_GROUP = 1988;
constexpr int IDC_REF_ODXLINK = 1990;
constexpr int IDC_REF_SNREF = 1992;
constexpr int IDC_REF_SNPATHREF = 2830;
constexpr int IDC_REF_TEXT_GROUP = 1986;
constexpr int IDC_REF_TEXT = 1417;
constexpr int IDC_REF_CLEAR = 3;
constexpr int IDC_REF_BROWSE = 2983;
constexpr int IDI_PROGRAM = 99;

}  // namespace kelmot::refselect

// Dialog templates and command ids of the ECU view. One template or id a line, so that
// additions of the pages merge line by line.
#pragma once

#include "platform/mfc/afxapp.h"

namespace kelmot::ecu {

// ---- templates
constexpr UINT IDD_ECUVIEW_EMPTY = 2223;          // the page host's empty form
constexpr UINT IDD_ECUVIEW_SNLNDESC = 2241;       // the fallback page
constexpr UINT IDD_ECUVIEW_SELECTECU = 2649;      // "Please select an ECU"
constexpr UINT IDD_SNLNDESC_PANEL = 307;          // the name panel of the fallback page

// ---- items
constexpr UINT IDC_ECUVIEW_SNLNDESC_FRAME = 1549;
constexpr UINT IDC_ECUVIEW_SELECTECU_LIST = 2651;
constexpr UINT IDC_ECUVIEW_SELECTECU_DONTSHOW = 1091;
constexpr UINT IDC_ECUVIEW_SELECTECU_NEW = 2097;

// ---- commands of the ECU view's own (the rest are the Expert-View's)
constexpr UINT ID_NEW_DTC_OBJECT = 33451;
constexpr UINT ID_NEW_ENV_DATA_DESC = 33452;

}  // namespace kelmot::ecu

// Links the templates of the ECU view into the program (each resource file adds its anchor).
void linkEcuViewResources();

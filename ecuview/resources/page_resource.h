// Dialog templates and items of the ECU view's task pages, one a line.
#pragma once

#include "platform/mfc/afxapp.h"

namespace kelmot::ecupages {

// ---- templates
constexpr UINT IDD_ECUVIEW_FUNCTIONALUNITS = 2238;
// Template numbers follow no sequence, so a new one must be compared with the whole block, not
// only with the last entry.
constexpr UINT IDD_ECUVIEW_FUNCTIONALUNIT = 2621;
// CEcuViewVariantDlg uses this one template for base and ECU variants alike; what differs between
// them is decided in its code.
constexpr UINT IDD_ECUVIEW_VARIANT = 2228;
constexpr UINT IDD_ECUVIEW_TABLE = 2720;
constexpr UINT IDD_ECUVIEW_ERRORMEMORY = 2631;
constexpr UINT IDD_ECUVIEW_SETOFDTCS = 2666;
constexpr UINT IDD_ECUVIEW_DTCGROUP = 2633;
constexpr UINT IDD_ECUVIEW_DTC = 2627;
constexpr UINT IDD_ECUVIEW_ENVDATASETS = 2668;
constexpr UINT IDD_ECUVIEW_ENVDATADESC = 2650;
constexpr UINT IDD_ECUVIEW_ENVDATA = 2665;
constexpr UINT IDD_ECUVIEW_DIAGSERVICE = 2629;
constexpr UINT IDD_ECUVIEW_REQUEST = 2623;
constexpr UINT IDD_ECUVIEW_RESPONSE = 2625;

// ---- items shared by several pages
constexpr UINT IDC_EV_LONGNAME_LABEL = 2600;
// In CEcuViewVariantDlg this label takes its place and width from the long-name label and passes
// them on to the protocols label, so the chain of rows needs it in the template.
constexpr UINT IDC_EV_SHORTNAME_LABEL = 2601;
constexpr UINT IDC_EV_LONGNAME = 2608;
constexpr UINT IDC_EV_SHORTNAME = 2609;
constexpr UINT IDC_EV_LIST_AREA = 2635;   // hidden frame of the lists' area

// ---- functional units
constexpr UINT IDC_EV_UNITS_GROUP = 2612;
constexpr UINT IDC_EV_UNITS_LIST = 2616;
constexpr UINT IDC_EV_SERVICES_GROUP = 2640;
constexpr UINT IDC_EV_SERVICES_LIST = 2641;

// ---- ECU information
constexpr UINT IDC_EV_PROTOCOLS_LABEL = 2605;
constexpr UINT IDC_EV_PROTOCOLS = 2615;
constexpr UINT IDC_EV_BUSSES_LABEL = 2607;
constexpr UINT IDC_EV_BUSSES = 2619;
// The last label row of CEcuViewVariantDlg and the anchor of the parameter group, which starts 8
// pixels below it.
constexpr UINT IDC_EV_PATTERN_LABEL = 2602;
constexpr UINT IDC_EV_PATTERN = 2611;
// The list that follows is laid out relative to this box, so both must be in the same template.
constexpr UINT IDC_EV_COMPARAMS_GROUP = 2599;
constexpr UINT IDC_EV_COMPARAMS_LIST = 2598;

// ---- tables
constexpr UINT IDC_EV_TABLE_LIST = 2715;

// ---- error memory
constexpr UINT IDC_EV_DTCSETS_GROUP = 2643;
constexpr UINT IDC_EV_DTCSETS_LIST = 2642;
constexpr UINT IDC_EV_ENVDATASETS_GROUP = 2656;
constexpr UINT IDC_EV_ENVDATASETS_LIST = 2657;
// This number and that of the referenced DTCs' group lie outside the 26xx range of their
// neighbours, so a search for free numbers has to cover the whole header.
constexpr UINT IDC_EV_DTCS_GROUP = 1708;
constexpr UINT IDC_EV_DTCS_LIST = 2644;
constexpr UINT IDC_EV_DTCREFS_GROUP = 1709;
constexpr UINT IDC_EV_DTCREFS_LIST = 2658;

// ---- DTC description
constexpr UINT IDC_EV_DTC_HEX_LABEL = 2604;
constexpr UINT IDC_EV_DTC_HEX = 2614;
constexpr UINT IDC_EV_DTC_DISPLAY_LABEL = 2606;
constexpr UINT IDC_EV_DTC_DISPLAY = 2617;
constexpr UINT IDC_EV_DTC_LOCATION_LABEL = 1201;
constexpr UINT IDC_EV_DTC_LOCATION = 2672;
constexpr UINT IDC_EV_DTC_REFRESH = 2730;
constexpr UINT IDC_EV_ENVDATA_GROUP = 2647;
constexpr UINT IDC_EV_ENVDATA_LIST = 2648;
constexpr UINT IDC_EV_PARAMS_GROUP = 2659;
constexpr UINT IDC_EV_PARAMS_LIST = 2662;

// ---- environment data
constexpr UINT IDC_EV_ENVSETS_GROUP = 2669;
constexpr UINT IDC_EV_ENVSETS_LIST = 2667;
constexpr UINT IDC_EV_ENVREFS_GROUP = 2660;
constexpr UINT IDC_EV_ENVREFS_LIST = 2661;
constexpr UINT IDC_EV_BYTESIZE_LABEL = 2670;
constexpr UINT IDC_EV_BYTESIZE = 2671;
constexpr UINT IDC_EV_DTCVALUES_GROUP = 2663;
constexpr UINT IDC_EV_DTCVALUES_LIST = 2664;

// ---- service
constexpr UINT IDC_EV_SID_LABEL = 2654;
constexpr UINT IDC_EV_SID = 2655;
constexpr UINT IDC_EV_CHECK = 2653;
constexpr UINT IDC_EV_SUPPLIER = 2630;
constexpr UINT IDC_EV_DEVELOPMENT = 2628;
constexpr UINT IDC_EV_MANUFACTURING = 2626;
constexpr UINT IDC_EV_AFTERSALES = 2624;
constexpr UINT IDC_EV_AFTERMARKET = 2622;
constexpr UINT IDC_EV_REQUEST_GROUP = 2632;
constexpr UINT IDC_EV_REQUEST_HOST = 2636;
constexpr UINT IDC_EV_RESPONSE_TABS = 2637;
constexpr UINT IDC_EV_RESPONSE_HOST = 2639;
// Item numbers must be unique within a dialog, because GetDlgItem and SubclassDlgItem find a child
// window by its number alone; the numeric order has no meaning.
constexpr UINT IDC_EV_PDU_LABEL = 1023;
constexpr UINT IDC_EV_PDU = 1021;
constexpr UINT IDC_EV_REQUEST_PARAMS = 1406;
constexpr UINT IDC_EV_REQUEST_SPIN = 2118;
// Distinct from the request's 1406 and 2118, so that a lookup by number cannot mix up the two
// parameter lists or their spin controls, even within one window.
constexpr UINT IDC_EV_RESPONSE_PARAMS = 2638;
constexpr UINT IDC_EV_RESPONSE_SPIN = 2116;

}  // namespace kelmot::ecupages

// Links the templates of the task pages into the program.
void linkEcuViewPageResources();

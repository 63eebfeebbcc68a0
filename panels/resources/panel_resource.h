// Dialog and control ids of the element sub-panels and their dialogs.
#pragma once

// ---- naming panel (307) and the name-entry dialogs (1960, 2056)
constexpr unsigned IDD_SNLNDESC_SUBDLG = 307;
constexpr unsigned IDD_SNLNDESC_DLG = 1960;
constexpr unsigned IDD_SHORTNAME_DLG = 2056;
constexpr unsigned IDC_SHORTNAME_LABEL = 2166;
// Used in both the naming panel and the short-name dialog. A control id has to be unique within
// one dialog, not across dialogs, so code must ask the right window for it.
constexpr unsigned IDC_SHORTNAME = 1005;
constexpr unsigned IDC_LONGNAME_LABEL = 2159;
constexpr unsigned IDC_LONGNAME = 1007;
constexpr unsigned IDC_LONGTI_LABEL = 2162;
constexpr unsigned IDC_LONGTI = 1008;
constexpr unsigned IDC_DESC_BUTTON = 2652;
constexpr unsigned IDC_DESC_LABEL = 2714;
constexpr unsigned IDC_DESC = 1582;
constexpr unsigned IDC_ID_LABEL = 2740;
constexpr unsigned IDC_ID = 2738;
constexpr unsigned IDC_OID_LABEL = 2741;
constexpr unsigned IDC_OID = 2739;
// An empty static text that marks an area. In dialog 1960 it measures 284 by 100 units, exactly
// the size of the naming panel 307.
constexpr unsigned IDC_SNLNDESC_FRAME = 1549;
// The OK button of dialog 1960 sends this id instead of IDOK, so the dialog class needs its own
// handler; the standard IDOK handling does not see the click.
constexpr unsigned IDC_SNLNDESC_OK = 1503;
constexpr unsigned IDC_SHORTNAME_GROUP = 2167;

// ---- new-element choice dialogs
constexpr unsigned IDD_NEW_BASE_COMPARAM = 396;
constexpr unsigned IDD_NEW_BASE_FUNCTION_NODE = 415;
constexpr unsigned IDD_NEW_DIAGCOMM_SELECT = 2076;
constexpr unsigned IDD_NEW_DIAGVARIABLE_SELECT = 2078;
constexpr unsigned IDD_NEW_DIAG_OBJECT_CONNECTOR = 2830;
constexpr unsigned IDD_NEW_SPECIAL_DATA = 326;
constexpr unsigned IDC_NEW_COMPLEX_COMPARAM = 2782;
constexpr unsigned IDC_NEW_SIMPLE_COMPARAM = 2783;
constexpr unsigned IDC_NEW_FUNCTION_NODE = 2891;
constexpr unsigned IDC_NEW_FUNCTION_NODE_GROUP = 2892;
// Shared by the DiagComm and DiagVariable choice dialogs, so a result of 2077 has meaning only
// together with the dialog that was shown.
constexpr unsigned IDC_NEW_ELEMENT = 2077;
constexpr unsigned IDC_NEW_ELEMENT_REF = 2080;
constexpr unsigned IDC_NEW_DIAG_OBJECT_CONNECTOR = 2916;
constexpr unsigned IDC_NEW_DIAG_OBJECT_CONNECTOR_REF = 2917;
constexpr unsigned IDC_NEW_SDG_CAPTION = 1959;
// The same number as IDD_SNLNDESC_DLG, without a clash: dialog templates and controls are looked
// up separately.
constexpr unsigned IDC_NEW_SDG_CAPTION_REF = 1960;
constexpr unsigned IDC_NEW_SD = 1961;

// ---- communication-service panel and logical-link references
constexpr unsigned IDD_COMM_SERVICE = 2028;
constexpr unsigned IDC_COMM_SPIN = 1901;
constexpr unsigned IDC_COMM_TREE = 1674;
constexpr unsigned IDD_LAYER_STRUCT_REFS = 2011;
constexpr unsigned IDC_LINK_PROTOCOL_GROUP = 1812;
constexpr unsigned IDC_LINK_PROTOCOL_REF = 1814;
constexpr unsigned IDC_LINK_FUNCTIONALGROUP_GROUP = 1819;
constexpr unsigned IDC_LINK_FUNCTIONALGROUP_REF = 1816;
constexpr unsigned IDC_LINK_BASEVARIANT_GROUP = 1824;
constexpr unsigned IDC_LINK_BASEVARIANT_REF = 1822;

// Keeps the templates of this library linked into every program that uses a panel.
void linkPanelResources();

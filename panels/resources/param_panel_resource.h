// Dialog and control ids of the parameter, coded-type, parameter-list and environment-data panels.
#pragma once

// ---- coded-type panel (1860)
constexpr unsigned IDD_CODED_TYPE = 1860;
// The labels of this panel have ids of their own, so code can hide or disable a label together
// with its field.
constexpr unsigned IDC_CT_DATATYPE_LABEL = 1685;
constexpr unsigned IDC_CT_DATATYPE = 1241;
constexpr unsigned IDC_CT_LENGTHINFO_LABEL = 1686;
// This combo and IDC_CT_ECU_LENGTHINFO have the same rectangle in the template, so just one of
// them can usefully be visible at a time.
constexpr unsigned IDC_CT_LENGTHINFO = 1265;
constexpr unsigned IDC_CT_LENGTHKEY_LABEL = 1689;
constexpr unsigned IDC_CT_LENGTHKEY = 1375;
constexpr unsigned IDC_CT_TERMINATION_LABEL = 1687;
constexpr unsigned IDC_CT_TERMINATION = 1035;
constexpr unsigned IDC_CT_BITLENGTH_LABEL = 1367;
constexpr unsigned IDC_CT_BITLENGTH = 1369;
constexpr unsigned IDC_CT_BITMASK_LABEL = 1376;
// The label asks for hex, so the text has to be read and written in base 16: a typed 10 means
// sixteen.
constexpr unsigned IDC_CT_BITMASK = 1377;
constexpr unsigned IDC_CT_MINLENGTH_LABEL = 1371;
constexpr unsigned IDC_CT_MINLENGTH = 1028;
constexpr unsigned IDC_CT_MAXLENGTH_LABEL = 1373;
constexpr unsigned IDC_CT_MAXLENGTH = 1029;
constexpr unsigned IDC_CT_CONDENSED = 1378;
constexpr unsigned IDC_CT_ENCODING_LABEL = 1669;
constexpr unsigned IDC_CT_ENCODING = 1036;
constexpr unsigned IDC_CT_ECU_LENGTHINFO = 2937;
// A check box; going by its caption, the ticked state stands for high-low order.
constexpr unsigned IDC_CT_BYTEORDER = 1099;

// ---- parameter panel (2060)
constexpr unsigned IDD_PARAM = 2060;
// The group box serves as the field's label but is a separate control: hiding the edit alone would
// leave an empty captioned frame behind. The same holds for the other group and field pairs of
// this panel.
constexpr unsigned IDC_PARAM_BYTEPOS_GROUP = 1603;
constexpr unsigned IDC_PARAM_BYTEPOS = 1433;
constexpr unsigned IDC_PARAM_BITPOS_GROUP = 1608;
constexpr unsigned IDC_PARAM_BITPOS = 1439;
constexpr unsigned IDC_PARAM_PHYSCONST_GROUP = 1626;
constexpr unsigned IDC_PARAM_PHYSCONST = 1472;
constexpr unsigned IDC_PARAM_REQBYTEPOS_GROUP = 1994;
constexpr unsigned IDC_PARAM_REQBYTEPOS = 1996;
constexpr unsigned IDC_PARAM_DOPBASE_GROUP = 1629;
constexpr unsigned IDC_PARAM_DOPBASE = 1477;
constexpr unsigned IDC_PARAM_DOP_GROUP = 1634;
constexpr unsigned IDC_PARAM_DOP = 1485;
constexpr unsigned IDC_PARAM_DEFAULT_GROUP = 1613;
constexpr unsigned IDC_PARAM_DEFAULT = 1445;
constexpr unsigned IDC_PARAM_BITLENGTH_GROUP = 1617;
// Belongs to the parameter itself; the bit length in the coded-type panel is IDC_CT_BITLENGTH, a
// different control.
constexpr unsigned IDC_PARAM_BITLENGTH = 1452;
constexpr unsigned IDC_PARAM_CODEDVALUE_GROUP = 1622;
constexpr unsigned IDC_PARAM_CODEDVALUE = 1463;
constexpr unsigned IDC_PARAM_SYSPARAM_GROUP = 1632;
constexpr unsigned IDC_PARAM_TABLE_GROUP = 1638;
constexpr unsigned IDC_PARAM_TABLE = 1489;
constexpr unsigned IDC_PARAM_TABLEKEY_GROUP = 1641;
constexpr unsigned IDC_PARAM_TABLEKEY = 1492;
constexpr unsigned IDC_PARAM_TARGET_GROUP = 1645;
constexpr unsigned IDC_PARAM_TARGET = 2002;
constexpr unsigned IDC_PARAM_TABLEROW_GROUP = 1649;
constexpr unsigned IDC_PARAM_TABLEROW = 1495;
constexpr unsigned IDC_PARAM_BYTELENGTH_GROUP = 1998;
constexpr unsigned IDC_PARAM_BYTELENGTH = 1497;
// An empty group box created disabled, so it shows no caption and takes no input itself.
constexpr unsigned IDC_PARAM_CODEDTYPE_FRAME = 2000;
constexpr unsigned IDC_PARAM_CODEDVALUES = 2759;
// The combo box allows typing, so its text may match no list entry; reading the selected index
// alone would miss that.
constexpr unsigned IDC_PARAM_SYSPARAM = 1481;

// ---- structure and environment-data parameter panels (2024, 2030)
constexpr unsigned IDD_STRUCT_PARAMS = 2024;
constexpr unsigned IDC_STRUCT_PARAMS_SPIN = 1831;
constexpr unsigned IDC_STRUCT_PARAMS_LIST = 1576;
constexpr unsigned IDD_ENVDATA_PARAMS = 2030;
constexpr unsigned IDC_ENVDATA_PARAMS_SPIN = 1902;
constexpr unsigned IDC_ENVDATA_PARAMS_LIST = 1716;
// Both parameter-list panels, 2024 and 2030, contain this id, so code that looks up the area works
// for either. Its size, 458 by 218, is that of template 2060.
constexpr unsigned IDC_PARAM_PANEL_FRAME = 1026;

// ---- environment-data panel (2052) and its DTC values (2044)
constexpr unsigned IDD_ENVDATA = 2052;
constexpr unsigned IDC_ENVDATA_BYTESIZE_GROUP = 1599;
constexpr unsigned IDC_ENVDATA_BYTESIZE = 1412;
constexpr unsigned IDC_ENVDATA_TAB = 1945;
constexpr unsigned IDC_ENVDATA_PARAMS_FRAME = 1024;
// Has the same rectangle as IDC_ENVDATA_PARAMS_FRAME, because the two tab pages take turns in one
// place.
constexpr unsigned IDC_ENVDATA_DTCVALUES_FRAME = 1025;
constexpr unsigned IDD_ENVDATA_DTCVALUES = 2044;
constexpr unsigned IDC_ENVDATA_DTCVALUES_LIST = 1947;
// A static text rather than a check box: it informs and cannot be switched by the user.
constexpr unsigned IDC_ENVDATA_ALL_DTCS = 1948;

// Keeps these templates linked into every program that uses one of the panels.
void linkParamPanelResources();

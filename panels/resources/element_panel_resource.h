// Dialog and control ids of the data-object, compu-method, comparam-DOP and flash panels.
#pragma once

// ---- physical type (292) and limit (294)
constexpr unsigned IDD_PHYSICAL_TYPE = 292;
constexpr unsigned IDC_PHYS_DATATYPE_LABEL = 1688;
constexpr unsigned IDC_PHYS_DATATYPE = 1241;
constexpr unsigned IDC_PHYS_RADIX_LABEL = 1365;
constexpr unsigned IDC_PHYS_RADIX = 1274;
constexpr unsigned IDC_PHYS_PRECISION_LABEL = 1363;
constexpr unsigned IDC_PHYS_PRECISION = 1361;
constexpr unsigned IDD_LIMIT = 294;
// The same number as IDC_CONTENT. Control ids need to be unique only within one dialog, so look a
// control up through the panel that owns it.
constexpr unsigned IDC_LIMIT_VALUE = 1379;
constexpr unsigned IDC_LIMIT_INTERVAL = 1243;

// ---- internal constraint (293)
constexpr unsigned IDD_INTERNAL_CONSTR = 293;
constexpr unsigned IDC_INTERNAL_GROUP = 1712;
// The upper frame has the lower number here, 2990 against 2991, unlike the other pairs of limit
// frames. Code that walks an id range would meet the upper limit first.
constexpr unsigned IDC_INTERNAL_LOWER_FRAME = 2991;
constexpr unsigned IDC_INTERNAL_UPPER_FRAME = 2990;
constexpr unsigned IDC_SCALECONSTR_GROUP = 1714;
constexpr unsigned IDC_SCALECONSTR_LIST = 1598;
constexpr unsigned IDC_FILL_SCALECONSTR = 2952;
// 1713 is also the list of referenced DTCs in list_panel_resource.h. The two stand in different
// dialogs and must not be brought together in one.
constexpr unsigned IDC_PHYSICAL_GROUP = 1713;
constexpr unsigned IDC_PHYSICAL_LOWER_FRAME = 1381;
constexpr unsigned IDC_PHYSICAL_UPPER_FRAME = 1383;
constexpr unsigned IDC_CONSTR_TABS = 2992;

// ---- compu method (1944)
constexpr unsigned IDD_COMPU_METHOD = 1944;
// Two group boxes without a caption, which overlap each other in the template.
constexpr unsigned IDC_COMPU_HIDDEN_1 = 1624;
constexpr unsigned IDC_COMPU_HIDDEN_2 = 1628;
constexpr unsigned IDC_COMPU_CATEGORY_GROUP = 1404;
constexpr unsigned IDC_COMPU_CATEGORY = 1405;
constexpr unsigned IDC_COMPU_CODE_FRAME = 1646;
constexpr unsigned IDC_COMPU_SCALE_FRAME = 1642;
constexpr unsigned IDC_COMPU_RATFUNC_FRAME = 1650;
constexpr unsigned IDC_COMPU_SCALERATFUNC_FRAME = 1652;
constexpr unsigned IDC_TEXTTABLE_GROUP = 1631;
constexpr unsigned IDC_TEXTTABLE_LIST = 1601;
// Used twice: the compu method template and the scale rational function template each hold a
// Scales group and list with these ids. A lookup has to start from the right dialog.
constexpr unsigned IDC_SCALES_GROUP = 1635;
constexpr unsigned IDC_SCALES_LIST = 1605;
constexpr unsigned IDC_POINTS_GROUP = 2019;
constexpr unsigned IDC_POINTS_LIST = 2022;
constexpr unsigned IDC_DEFAULT_VALUE_GROUP = 1640;
constexpr unsigned IDC_DEFAULT_VALUE = 1421;
constexpr unsigned IDC_INVERSE_VALUE_GROUP = 2801;
constexpr unsigned IDC_INVERSE_VALUE = 2800;

// ---- linear scale (2063), rational function (2067), scale rational function (2069)
constexpr unsigned IDD_COMPU_SCALE = 2063;
constexpr unsigned IDC_SCALE_NUMERATOR_GROUP = 2163;
constexpr unsigned IDC_SCALE_OFFSET_GROUP = 1030;
constexpr unsigned IDC_SCALE_OFFSET = 1302;
constexpr unsigned IDC_SCALE_FACTOR_GROUP = 2004;
constexpr unsigned IDC_SCALE_FACTOR = 1300;
constexpr unsigned IDC_SCALE_DENOMINATOR_GROUP = 2008;
constexpr unsigned IDC_SCALE_DENOMINATOR = 2010;
constexpr unsigned IDC_SCALE_INVERSE_GROUP = 2013;
constexpr unsigned IDC_SCALE_INVERSE = 2017;
// The limit frames serve both the linear scale and the rational function template. Their numbers
// interleave with the physical constraint's frames (1380 and 1382 here, 1381 and 1383 there), so a
// range from 1380 to 1383 mixes two panels.
constexpr unsigned IDC_SCALE_LOWER_FRAME = 1380;
constexpr unsigned IDC_SCALE_UPPER_FRAME = 1382;
constexpr unsigned IDD_COMPU_RATFUNC = 2067;
constexpr unsigned IDD_COMPU_SCALERATFUNC = 2069;
// The numerator and denominator ids are shared by the rational function and the scale rational
// function, so code written for these lists can address either panel.
constexpr unsigned IDC_NUMERATOR_GROUP = 2059;
constexpr unsigned IDC_NUMERATOR_LIST = 2064;
constexpr unsigned IDC_DENOMINATOR_GROUP = 2061;
constexpr unsigned IDC_DENOMINATOR_LIST = 2062;
constexpr unsigned IDC_RATFUNC_INVERSE_GROUP = 2803;
constexpr unsigned IDC_RATFUNC_INVERSE = 2802;

// ---- compu code (2065): internal to physical, physical to internal
constexpr unsigned IDD_COMPU_CODE = 2065;
// The two directions have no constant distance between their ids. Many pairs lie 14 apart, such as
// 2025 and 2039, but the groups here lie 16 apart and the code file fields are 2055 and 1307. Name
// both ids of a pair instead of computing one from the other.
constexpr unsigned IDC_ITP_GROUP = 2037;
constexpr unsigned IDC_PTI_GROUP = 2053;
constexpr unsigned IDC_ITP_CODEFILE_GROUP = 2025;
constexpr unsigned IDC_PTI_CODEFILE_GROUP = 2039;
// Shares 1182 with IDC_DATAFILE_BROWSE, so a command handler can tell the two buttons apart only
// by the dialog that receives the message.
constexpr unsigned IDC_ITP_BROWSE = 1182;
constexpr unsigned IDC_PTI_BROWSE = 1185;
constexpr unsigned IDC_ITP_CODEFILE = 2055;
constexpr unsigned IDC_PTI_CODEFILE = 1307;
constexpr unsigned IDC_ITP_SYNTAX_GROUP = 2027;
constexpr unsigned IDC_PTI_SYNTAX_GROUP = 2041;
constexpr unsigned IDC_ITP_SYNTAX = 2029;
constexpr unsigned IDC_PTI_SYNTAX = 2043;
constexpr unsigned IDC_ITP_REVISION_GROUP = 2031;
constexpr unsigned IDC_PTI_REVISION_GROUP = 2045;
constexpr unsigned IDC_ITP_REVISION = 2057;
constexpr unsigned IDC_PTI_REVISION = 2020;
constexpr unsigned IDC_ITP_ENTRYPOINT_GROUP = 2033;
constexpr unsigned IDC_PTI_ENTRYPOINT_GROUP = 2047;
constexpr unsigned IDC_ITP_ENTRYPOINT = 2012;
constexpr unsigned IDC_PTI_ENTRYPOINT = 2023;
constexpr unsigned IDC_ITP_ENCRYPTION_GROUP = 2035;
constexpr unsigned IDC_PTI_ENCRYPTION_GROUP = 2049;
constexpr unsigned IDC_ITP_ENCRYPTION = 2016;
constexpr unsigned IDC_PTI_ENCRYPTION = 2051;
constexpr unsigned IDC_ITP_LIBRARIES = 2950;
constexpr unsigned IDC_PTI_LIBRARIES = 2949;

// ---- comparam DOP (106)
constexpr unsigned IDD_COMPARAM_DOP = 106;
constexpr unsigned IDC_DOP_REF_GROUP = 1692;
constexpr unsigned IDC_DOP_REF = 1487;
constexpr unsigned IDC_DOP_INFO_GROUP = 1693;
// The template creates this list disabled, so it takes neither mouse nor keyboard input.
constexpr unsigned IDC_DOP_INFO = 1458;

// ---- flash data format (1993), encryption (1995), data file (1997)
constexpr unsigned IDD_DATAFORMAT = 1993;
constexpr unsigned IDC_SELECTION_GROUP = 1743;
constexpr unsigned IDC_SELECTION = 1744;
constexpr unsigned IDC_USERSELECTION_GROUP = 2980;
constexpr unsigned IDC_USERSELECTION = 2981;
constexpr unsigned IDD_ENCRYPT_COMPRESS = 1995;
constexpr unsigned IDC_ENCRYPT_TYPE_GROUP = 1735;
constexpr unsigned IDC_ENCRYPT_TYPE = 1745;
constexpr unsigned IDC_CONTENT_GROUP = 1620;
// Both the encryption and the data file template have a content group and field with these ids.
constexpr unsigned IDC_CONTENT = 1379;
constexpr unsigned IDD_EXTERN_DATAFILE = 1997;
constexpr unsigned IDC_LATEBOUND_GROUP = 1750;
constexpr unsigned IDC_LATEBOUND = 1101;
constexpr unsigned IDC_DATAFILE_BROWSE = 1182;

// ---- datablock references (1999), segments (2003), target address offset (2006)
constexpr unsigned IDD_DATABLOCK_REFS = 1999;
constexpr unsigned IDC_DATABLOCK_REFS_LIST = 1768;
constexpr unsigned IDC_DATABLOCK_REFS_SPIN = 1834;
constexpr unsigned IDD_SEGMENTS = 2003;
constexpr unsigned IDC_SEGMENTS_LIST = 1777;
constexpr unsigned IDC_SEGMENTS_SPIN = 1780;
constexpr unsigned IDD_TARGET_ADDR_OFFSET = 2006;
constexpr unsigned IDC_OFFSET_TYPE_GROUP = 1836;
constexpr unsigned IDC_OFFSET_TYPE = 1252;
// The positive and negative controls occupy the same rectangle in the template, so only one pair
// can be usefully visible at a time.
constexpr unsigned IDC_POSITIVE_GROUP = 1840;
constexpr unsigned IDC_POSITIVE_OFFSET = 1838;
constexpr unsigned IDC_NEGATIVE_GROUP = 1845;
constexpr unsigned IDC_NEGATIVE_OFFSET = 1842;

// Keeps these templates linked into every program that uses one of the panels.
void linkElementPanelResources();

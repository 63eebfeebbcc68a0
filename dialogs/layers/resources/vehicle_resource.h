// Dialog and control ids of the protocol stack, vehicle information, vehicle connector, physical
// vehicle link and ECU variant pattern pages.
#pragma once

void linkVehiclePageResources();

constexpr unsigned IDD_PROT_STACK = 2945, IDD_VEHICLE_INFO = 1967, IDD_VEHICLE_CONNECTOR = 1970,
                   IDD_PHYS_VEHICLE_LINK = 1972;

// The naming frame across the top of every page here.
constexpr unsigned IDC_VEHICLE_NAMING_FRAME = 1549;

// The protocol stack page.
constexpr unsigned IDC_STACK_PDU_GROUP = 2743, IDC_STACK_PDU = 1494, IDC_STACK_LINK_GROUP = 2744,
                   IDC_STACK_LINK = 1499, IDC_STACK_SUBSETS_GROUP = 2745, IDC_STACK_SUBSETS = 2746;

// The vehicle information page: the tabs and the five grids in one rectangle.
constexpr unsigned IDC_VINFO_TABS = 1870, IDC_VINFO_INFO_COMPONENTS = 1784, IDC_VINFO_CONNECTORS = 1789,
                   IDC_VINFO_PHYS_LINKS = 1776, IDC_VINFO_LOGICAL_LINKS = 1786, IDC_VINFO_ECU_GROUPS = 1782;

// The vehicle connector page.
constexpr unsigned IDC_CONNECTOR_PINS_GROUP = 1733, IDC_CONNECTOR_PINS = 1734;

// The physical vehicle link page.
constexpr unsigned IDC_PVL_TYPE_GROUP = 1735, IDC_PVL_TYPE = 1415, IDC_PVL_CONNECTOR_GROUP = 1740,
                   IDC_PVL_CONNECTOR = 1254, IDC_PVL_PINS = 1462, IDC_PVL_TABS = 2823, IDC_PVL_COMPARAMS = 1754,
                   IDC_PVL_COMPLEX_COMPARAMS = 2821, IDC_PVL_VALUE_FRAME = 2822;

// The ECU variant pattern page: the up-down control, the pattern sets, their parameters.
constexpr unsigned IDD_VAR_PATTERN = 2015, IDC_VARPATTERN_SPIN = 1958, IDC_VARPATTERN_SETS = 1868,
                   IDC_VARPATTERN_PARAMETERS = 1864;

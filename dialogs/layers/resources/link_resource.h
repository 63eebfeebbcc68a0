// Dialog and control ids of the comparam reference value pages and the logical link page.
#pragma once

// ---- the value pages of a COMPARAM-REF: simple (176) and complex (398)
constexpr unsigned IDD_COMPARAM_VALUE = 176;
constexpr unsigned IDD_COMPLEX_COMPARAM_VALUE = 398;
constexpr unsigned IDC_REF_NAMING_FRAME = 1549;
constexpr unsigned IDC_REF_VALUE_GROUP = 1700;
constexpr unsigned IDC_REF_VALUE = 1533;
constexpr unsigned IDC_REF_PROTOCOL_GROUP = 1702;
constexpr unsigned IDC_REF_PROTOCOL = 1537;
constexpr unsigned IDC_REF_PROT_STACK_GROUP = 2790;
constexpr unsigned IDC_REF_PROT_STACK = 2789;
constexpr unsigned IDC_REF_DOP_FRAME = 1693;
constexpr unsigned IDC_REF_VALUE_FRAME = 2791;

// ---- the logical link page (1974)
constexpr unsigned IDD_LOGICAL_LINK = 1974;
constexpr unsigned IDC_LINK_NAMING_FRAME = 1549;
constexpr unsigned IDC_LINK_TYPE_GROUP = 1735;
constexpr unsigned IDC_LINK_TYPE = 1745;
constexpr unsigned IDC_LINK_SEMANTIC_GROUP = 1654;
constexpr unsigned IDC_LINK_SEMANTIC = 1764;
constexpr unsigned IDC_LINK_VEHICLE_LINK_GROUP = 1762;
constexpr unsigned IDC_LINK_VEHICLE_LINK = 1763;
constexpr unsigned IDC_LINK_PROT_STACK_GROUP = 2820;
constexpr unsigned IDC_LINK_PROT_STACK = 2819;
constexpr unsigned IDC_LINK_STRUCTURE_FRAME = 1755;
constexpr unsigned IDC_LINK_TABS = 1416;
constexpr unsigned IDC_LINK_GATEWAYS = 1759;
constexpr unsigned IDC_LINK_COMPARAMS = 1754;
constexpr unsigned IDC_LINK_COMPLEX_COMPARAMS = 2821;
constexpr unsigned IDC_LINK_VALUE_FRAME = 2825;
constexpr unsigned IDC_LINK_ECU_PROXIES = 1761;

// Keeps these templates linked into every program that shows the pages.
void linkLinkPageResources();

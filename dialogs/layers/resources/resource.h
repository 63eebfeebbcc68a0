// Dialog and control ids of the layer, comparam and vehicle pages.
#pragma once

#include "dialogs/services/BaseValueIds.h"

// ---- the layer properties dialog (1955)
constexpr unsigned IDD_LOCATION_DIALOG = 1955;
// The value 1549 comes back as IDC_COMPARAM_NAMING_FRAME below. That works because Windows looks a
// control id up among the children of one window, so an id must be unique within its dialog, not
// across dialogs.
constexpr unsigned IDC_LOCATION_NAMING_FRAME = 1549;
// Group and list ids come in pairs with no fixed distance: 2099 and 1459 are 640 apart, 2103 and
// 1480 are 623 apart. Code that places or shows both has to name both constants and cannot compute
// one from the other.
constexpr unsigned IDC_LOCATION_SPECS_GROUP = 2099;
constexpr unsigned IDC_LOCATION_SPECS = 1459;
constexpr unsigned IDC_LOCATION_PROTOCOLS_GROUP = 2103;
constexpr unsigned IDC_LOCATION_PROTOCOLS = 1480;
constexpr unsigned IDC_LOCATION_FUNCTIONAL_GROUPS_GROUP = 2108;
constexpr unsigned IDC_LOCATION_FUNCTIONAL_GROUPS = 1476;
constexpr unsigned IDC_LOCATION_BASE_VARIANTS_GROUP = 2105;
constexpr unsigned IDC_LOCATION_BASE_VARIANTS = 1484;
constexpr unsigned IDC_LOCATION_SHARED_PARENTS_GROUP = 2096;
constexpr unsigned IDC_LOCATION_SHARED_PARENTS = 1488;
constexpr unsigned IDC_LOCATION_IMPORTS_GROUP = 2092;
constexpr unsigned IDC_LOCATION_IMPORTS = 1471;
constexpr unsigned IDC_LOCATION_PROT_STACK_GROUP = 2790;
constexpr unsigned IDC_LOCATION_PROT_STACK = 2789;

// A source file that calls this function depends at link time on the object file that defines it,
// so that object is linked even from a static library.
void linkLayerResources();

// ---- the new diagnostic layer dialog (337)
constexpr unsigned IDD_PRESELECT_LOCATION = 337;
constexpr unsigned IDC_PRESELECT_LAYER_TYPE = 1255;
constexpr unsigned IDC_PRESELECT_CONTAINER = 1268;
constexpr unsigned IDC_PRESELECT_NEW_CONTAINER = 2084;

// ---- the comparam structure panel (395), the comparam page (1918), the nested complex
// comparam panel (397) and the complex comparam page (2724)
constexpr unsigned IDD_BASE_COMPARAM = 395;
constexpr unsigned IDC_BASE_COMPARAM_SPIN = 2689;
constexpr unsigned IDC_BASE_COMPARAM_TREE = 2779;
constexpr unsigned IDC_BASE_COMPARAM_COMPLEX_FRAME = 2780;
constexpr unsigned IDC_BASE_COMPARAM_SIMPLE_FRAME = 2781;
constexpr unsigned IDD_COMPARAMETER = 1918;
constexpr unsigned IDD_CPLX_COMPARAM_SUB = 397;
constexpr unsigned IDD_COMPLEX_COMPARAMETER = 2724;
constexpr unsigned IDC_COMPARAM_NAMING_FRAME = 1549;
constexpr unsigned IDC_COMPARAM_DOP_FRAME = 1697;
constexpr unsigned IDC_COMPARAM_DEFAULT_VALUE = 1507;
constexpr unsigned IDC_COMPARAM_DEFAULT_VALUE_GROUP = 1566;
constexpr unsigned IDC_COMPARAM_PARAM_CLASS = 1493;
constexpr unsigned IDC_COMPARAM_PARAM_CLASS_GROUP = 1568;
constexpr unsigned IDC_COMPARAM_USAGE = 1495;
constexpr unsigned IDC_COMPARAM_USAGE_GROUP = 1563;
constexpr unsigned IDC_COMPARAM_STANDARDISATION = 1494;
constexpr unsigned IDC_COMPARAM_STANDARDISATION_GROUP = 1567;
constexpr unsigned IDC_COMPARAM_DISPLAY_LEVEL = 1498;
constexpr unsigned IDC_COMPARAM_DISPLAY_LEVEL_GROUP = 1565;
constexpr unsigned IDC_COMPARAM_ALLOW_MULTIPLE = 2773;
// Not the same id as IDC_COMPLEX_VALUE_FRAME, in spite of the names: this is 2786, the other 2771.
// Looking up the wrong one in a dialog that lacks it finds no control.
constexpr unsigned IDC_CPLX_VALUE_FRAME = 2786;
constexpr unsigned IDC_COMPLEX_TAB = 1407;
constexpr unsigned IDC_COMPLEX_VALUE_FRAME = 2771;
constexpr unsigned IDC_COMPLEX_STRUCTURE_FRAME = 2772;

// ---- the comparam value panel (392)
constexpr unsigned IDC_BASE_VALUE_LIST = 2768;

// The ids of the comparam value panel, shared by the hook here and the real panel of the layer pages.
#pragma once

constexpr unsigned IDD_BASE_VALUE = 392;
constexpr unsigned IDC_BASE_VALUE_SPIN = 2689;

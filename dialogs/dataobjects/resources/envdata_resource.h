// Resource ids of the environment data description and environment data pages.
#pragma once

constexpr unsigned IDD_ENV_DATA_DESC = 316, IDD_ENV_DATA = 315;
constexpr int IDC_EDD_NAME_FRAME = 1549, IDC_EDD_PARAM_GROUP = 1717, IDC_EDD_PARAM_REF = 1418, IDC_EDD_SPIN = 1973,
              IDC_EDD_LIST = 1971, IDC_ENVDATA_FRAME = 1969;

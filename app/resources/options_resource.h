// Resource ids of the Options dialog and the checker-rule dialogs.
#pragma once

#include "platform/mfc/afxapp.h"

namespace kelmot::res {

// Call from the dialogs' code: keeps their templates linked into the program.
void linkOptionResources();

// The Options dialog, its tab control and the six page frames and page templates.
constexpr UINT IDD_OPTIONS = 383;
constexpr int IDC_OPTIONS_TAB = 2685;
constexpr int IDC_FRAME_COMMON = 2691, IDC_FRAME_EXPERTVIEW = 2716, IDC_FRAME_ECUVIEW = 2717, IDC_FRAME_RULES = 2692,
              IDC_FRAME_SAVE = 2693, IDC_FRAME_USERINFO = 2695;
constexpr UINT IDD_OPTIONS_COMMON = 2694, IDD_OPTIONS_EXPERTVIEW = 2718, IDD_OPTIONS_ECUVIEW = 2719,
               IDD_OPTIONS_RULES = 2697, IDD_OPTIONS_SAVE = 2696, IDD_OPTIONS_USERINFO = 2699;

// Common.
constexpr int IDC_OPT_HIDE_INHERITED = 1108, IDC_OPT_JAR_CHECKSUM = 2742, IDC_OPT_LANGUAGE_LABEL = 2703,
              IDC_OPT_LANGUAGE = 1238, IDC_OPT_FORCE_PROJECT = 2984, IDC_OPT_CSV_SEPARATOR = 2957,
              IDC_OPT_CSV_TEXT_SEPARATOR = 2958;
// Expert-View and ECU-View.
constexpr int IDC_OPT_HIDE_DLCS = 1115, IDC_OPT_SHOW_SWITCH_DLG = 1129, IDC_OPT_HIDE_INHERITED_TABLES = 1130;
// Rules.
constexpr int IDC_OPT_RULE_SET = 2712, IDC_OPT_CHECK_OEM = 1040, IDC_OPT_CHECK_ODXRS = 1042, IDC_OPT_AUTO_CHECK = 1039;
// Save.
constexpr int IDC_OPT_AUTOSAVE_MINUTES = 1408, IDC_OPT_AUTOSAVE_SPIN = 2689;
// User info.
constexpr int IDC_OPT_USER_NAME = 2708, IDC_OPT_USER_SHORTNAME = 29501, IDC_OPT_DEPARTMENT = 1308,
              IDC_OPT_ADDRESS = 1072, IDC_OPT_ZIP = 1074, IDC_OPT_CITY = 1318, IDC_OPT_PHONE = 1075, IDC_OPT_FAX = 1315,
              IDC_OPT_EMAIL = 1320, IDC_OPT_HOMEPAGE = 1322, IDC_OPT_USER_AS_DEFAULT = 2705,
              IDC_OPT_COMPANY_NAME = 2609, IDC_OPT_COMPANY_SHORTNAME = 2954, IDC_OPT_COMPANY_AS_DEFAULT = 2709,
              IDC_OPT_USER_CLASS = 2725;

// "Customize checker rules" and "Warning: Checker rules customized!".
constexpr UINT IDD_CUSTOM_CHECKER = 2682, IDD_CHECK_RULES_WARNING = 349;
constexpr int IDC_CHECKER_RULES = 2676, IDC_CHECKER_SAVE = 2679, IDC_CHECKER_RESET = 2678;
constexpr int IDC_WARNING_ICON = 2680, IDC_WARNING_CHANGES = 2675, IDC_USE_DEFAULTS = 2681;

}  // namespace kelmot::res

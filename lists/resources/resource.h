// Resource ids of the lists, grids and drawing controls.
#pragma once

constexpr unsigned IDB_LIST_SORT_DESCENDING = 213;
constexpr unsigned IDB_LIST_SORT_ASCENDING = 215;

// Referenced by the list so that the tables are linked.
void linkListResources();

// "Column properties".
constexpr unsigned IDD_EDITLIST_PROPERTIES = 1928;
constexpr unsigned IDC_PROPERTIES_OK = 1503;
constexpr unsigned IDC_PROPERTIES_COLUMNS = 1506;
constexpr unsigned IDC_PROPERTIES_TEXT_COLOR = 1510;
constexpr unsigned IDC_PROPERTIES_BACK_COLOR = 1512;
constexpr unsigned IDC_PROPERTIES_COLOR_TEST = 1513;
constexpr unsigned IDC_PROPERTIES_COLUMN_NAME = 1514;
constexpr unsigned IDC_PROPERTIES_FONT = 1515;
constexpr unsigned IDC_PROPERTIES_UP = 1606;
constexpr unsigned IDC_PROPERTIES_DOWN = 1611;

// "Database overview".
constexpr unsigned IDD_DATABASE_OVERVIEW = 345;
constexpr unsigned IDC_OVERVIEW_DIAGRAM = 2150;
constexpr unsigned IDC_OVERVIEW_ZOOM_IN = 2596;
constexpr unsigned IDC_OVERVIEW_ZOOM_OUT = 2597;
constexpr unsigned IDC_OVERVIEW_PRINT = 2598;
// The application's icon.
constexpr unsigned kApplicationIcon = 99;

// Resource ids of the lists, grids and drawing controls.
#pragma once

constexpr unsigned IDB_LIST_SORT_DESCENDING = 213;
constexpr unsigned IDB_LIST_SORT_ASCENDING = 215;

// Referenced by the list so that the tables are linked.
void linkListResources();

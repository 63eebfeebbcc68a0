// The command ids of the document's Edit and View commands. Kept apart from resource.h,
// which the dialogs' users include beside the application's own command ids.
#pragma once

constexpr unsigned ID_EDIT_COPY = 57634, ID_EDIT_PASTE = 57637, ID_EDIT_PASTE_ALL = 33512, ID_EDIT_UNDO = 57643,
                   ID_EDIT_REDO = 57644;
constexpr unsigned ID_HIDE_INHERITED_DATA = 32838, ID_DATABASE_OVERVIEW = 33252, ID_DATABASE_PROPERTIES = 33211,
                   ID_CLEAN_OUTPUT_AREA = 33206, ID_ELEMENT_PROPERTIES = 33509, ID_SWITCH_VIEW = 33327,
                   ID_SWITCH_ECU = 33488, ID_DELETE_DATA = 32784;

// A tools menu read from a text file. One entry a line, fields separated by "|":
//   menu text | program or document | parameters
// The parameters may be left out; blank lines and lines starting with "#" are skipped, and so
// is a line without a menu text or a program. The entries get command ids from the first id
// upwards and go into a "&Tools" pop-up of a menu.
#pragma once

#include <vector>

#include "platform/mfc/afxcoll.h"
#include "platform/mfc/afxwin.h"

struct COMMAND_STRUCT {
  CString command;     // the program or document to start
  CString parameters;  // its parameters
};

class CCustomMenu {
 public:
  // Reads the file; each entry gets the next id from firstId and is entered in commands.
  // The number of entries read (0 for a missing file).
  int AddCustomEntries(UINT firstId, LPCTSTR path, CMap<UINT, UINT, COMMAND_STRUCT, COMMAND_STRUCT>& commands);
  // Inserts a "&Tools" pop-up with the entries into the menu bar, before the pop-up that lies
  // fromEnd places before the last one (0: just before the last, usually Help). False without
  // entries or menu.
  BOOL AddCustomMenu(CMenu* menuBar, int fromEnd);

  struct Entry {
    UINT id;
    CString text;
  };
  const std::vector<Entry>& entries() const { return m_entries; }

 private:
  std::vector<Entry> m_entries;
};

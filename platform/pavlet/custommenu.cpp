/*
 * Reads tool entries from a text file and builds a pop-up menu from them; AddCustomEntries must
 * run first, as it fills the m_entries that AddCustomMenu shows.
 */
#include "platform/pavlet/custommenu.h"

#include <QFile>
#include <QStringList>
#include <QTextStream>

int CCustomMenu::AddCustomEntries(UINT firstId, LPCTSTR path, CMap<UINT, UINT, COMMAND_STRUCT, COMMAND_STRUCT>& commands) {
  // Cleared before the file is opened, so a missing file leaves no old entries.
  m_entries.clear();
  QFile file(QString::fromUtf16(path ? path : u""));
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return 0;
  QTextStream in(&file);
  UINT id = firstId;
  while (!in.atEnd()) {
    QString line = in.readLine().trimmed();
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    QStringList fields = line.split(u'|');
    // A "|" inside the parameters makes a fourth field, and the line is skipped.
    if (fields.size() < 2 || fields.size() > 3) continue;
    QString text = fields[0].trimmed(), program = fields[1].trimmed();
    if (text.isEmpty() || program.isEmpty()) continue;
    COMMAND_STRUCT entry;
    entry.command = CString::FromUtf8(program.toStdString());
    if (fields.size() == 3) entry.parameters = CString::FromUtf8(fields[2].trimmed().toStdString());
    commands.SetAt(id, entry);
    m_entries.push_back({id, CString::FromUtf8(text.toStdString())});
    // Only accepted lines use up an id, so ids stay consecutive.
    ++id;
  }
  return static_cast<int>(m_entries.size());
}

BOOL CCustomMenu::AddCustomMenu(CMenu* menuBar, int fromEnd) {
  if (!menuBar || !menuBar->GetSafeHmenu() || m_entries.empty()) return FALSE;
  CMenu popup;
  if (!popup.CreatePopupMenu()) return FALSE;
  for (const Entry& e : m_entries) popup.AppendMenu(MF_STRING, e.id, e.text);
  int count = static_cast<int>(menuBar->GetMenuItemCount());
  // With 5 items, fromEnd 0 gives 4, before the last item; 5 gives -1 and appends instead.
  int at = count - 1 - fromEnd;
  if (at < 0 || at > count) at = count;
  // Detached so that popup's destructor does not destroy the menu now in the bar.
  HMENU h = popup.Detach();
  return menuBar->InsertMenu(static_cast<UINT>(at), MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(h), u"&Tools");
}

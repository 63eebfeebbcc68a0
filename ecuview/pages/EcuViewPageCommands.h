// New, Delete and Change of the ECU-View's task pages, written once: a page names its lists, the
// class of each list's elements, how an element is made and removed and which wizard opens.
// Wizards run in the wizard bracket: whatever a cancelled wizard committed is undone again.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>

#include "platform/mfc/afxwin.h"
#include "platform/orvadb/types.h"

class CEditListControl;
class DbManager;

namespace ecupage {

// The page's list that holds the keyboard focus (itself or one of its cell editors), or null.
CEditListControl* focusedList(std::initializer_list<CEditListControl*> lists);
// Ends the in-place edit of each list, writing the edited value.
void endEdits(std::initializer_list<CEditListControl*> lists);
// True while the keyboard focus is inside the frame that shows the window (its list, the page, the tree).
bool focusInsideFrameOf(CWnd* window);

// A wizard (or editor) on the element, shown modally by the procedure; the bitmap is the page's
// wizard picture (null on screens of fewer than 8 bits of colour).
using MakeWizard = std::function<std::unique_ptr<CDialog>(ODBObject* element, HBITMAP bitmap)>;

// How a wizard's run ends: a wizard commits after it closes and succeeds with Finish; the DTC
// editor commits nothing after it and succeeds with OK.
enum class Ending { Wizard, Editor };

// Change: the one selected own row's element (cast to elementClass) in the wizard; more than one
// selected row gives the message, none or an inherited row nothing. A run that does not succeed
// takes back every step added since the noted count. True when the wizard succeeded.
bool editSelectedRow(DbManager* manager, CEditListControl& list, DbObjectClass elementClass, const MakeWizard& wizard,
                     Ending ending = Ending::Wizard);

struct CreateSteps {
    // Makes the new element in its owner while the views hear nothing; null stops the command.
    std::function<ODBObjectPtr()> create;
    MakeWizard wizard;
    Ending ending = Ending::Wizard;
    // Commit once more after the wizard (only where a page asks for it).
    bool secondCommit = false;
    // After a success, with the notifications back on: by default the element is announced as inserted.
    std::function<void(ODBObject*)> announce;
};

// New: the element is made under suspended notifications and announced after success; otherwise
// it and every step the wizard committed are taken back before the views hear again. True on success.
bool createWithWizard(DbManager* manager, const CreateSteps& steps);

// Delete: the objects of all selected own rows first (ascending, cast to elementClass), then each
// removed; no confirmation. The number removed.
int deleteSelectedOwnRows(CEditListControl& list, DbObjectClass elementClass, const std::function<void(ODBObject*)>& remove);

}  // namespace ecupage

// A frame that draws its toolbars' button images into menus.
#pragma once

#include <set>

#include "platform/mfc/afxbars.h"

template <class BASE>
class BitmapMenu : public BASE {
 public:
  // The toolbars whose buttons give menu items their images.
  std::set<CToolBar*> m_toolbarSet;
  // Pixels added to the width of an image cell.
  int m_itemMargin = 3;

  // The toolbar with a button of that command and the button's image index (its place among
  // the toolbar's buttons that are not separators); false when no toolbar has it.
  bool findButtonImage(UINT id, CToolBar*& toolbar, int& image) const {
    for (CToolBar* tb : m_toolbarSet) {
      int index = 0;
      for (int i = 0; i < tb->GetCount(); ++i) {
        UINT item = tb->GetItemID(i);
        if (item == ID_SEPARATOR) continue;
        if (item == id) {
          toolbar = tb;
          image = index;
          return true;
        }
        ++index;
      }
    }
    return false;
  }
};

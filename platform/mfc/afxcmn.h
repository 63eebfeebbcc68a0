// Common controls: image lists, list (report view), header, tree, tab, spin, progress, rich edit.
#pragma once

#include "platform/mfc/afxwin.h"

namespace afx {
// Declares wrappers for the Windows common controls with MFC's class and member names, for callers
// written against MFC. Except for the image list, which is a plain object around an HIMAGELIST,
// the controls are windows derived from CWnd or, for the rich edit, from CEdit. List, tree and tab
// controls take a CImageList by pointer, and their items refer to its pictures by index. List and
// header items are addressed by position, so indices shift on insertion and deletion, while tree
// items are addressed by an HTREEITEM handle.
struct ImageListData;
}

class CImageList : public CObject {
  DECLARE_DYNAMIC(CImageList)
 public:
  HIMAGELIST m_hImageList = nullptr;
  CImageList() = default;
  ~CImageList() override;
  // Lets a CImageList be passed straight to the ImageList_ functions declared below, which take
  // the raw handle.
  operator HIMAGELIST() const { return m_hImageList; }
  HIMAGELIST GetSafeHandle() const { return this ? m_hImageList : nullptr; }
  static CImageList* FromHandle(HIMAGELIST h);
  // The number of arguments tells the two forms apart: five make an empty list from a cell size,
  // four cut a bitmap resource into cells cx pixels wide.
  BOOL Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow);
  BOOL Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask);
  BOOL DeleteImageList();
  BOOL Attach(HIMAGELIST h);
  // By MFC's contract the handle leaves the object without being destroyed, so the caller must
  // destroy it or attach it to another object.
  HIMAGELIST Detach();
  int GetImageCount() const;
  int Add(CBitmap* pbmImage, CBitmap* pbmMask);
  // The type of the second argument picks the overload: a COLORREF names the transparent colour, a
  // CBitmap pointer a separate mask. A bare 0 fits both and does not compile, so write a typed
  // colour or nullptr.
  int Add(CBitmap* pbmImage, COLORREF crMask);
  int Add(HICON hIcon);
  int Replace(int nImage, HICON hIcon);
  BOOL Remove(int nImage);
  HICON ExtractIcon(int nImage);
  BOOL Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle);
  BOOL DrawEx(CDC* pDC, int nImage, POINT pt, SIZE sz, COLORREF clrBk, COLORREF clrFg, UINT nStyle);
  COLORREF SetBkColor(COLORREF cr);
  BOOL GetImageInfo(int nImage, IMAGEINFO* pImageInfo) const;
  BOOL SetImageCount(UINT uNewCount);
};

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int cInitial, int cGrow);
BOOL ImageList_Destroy(HIMAGELIST himl);
// By the Win32 contract an index of -1 appends the icon, which is what ImageList_AddIcon stands
// for; other indices overwrite an existing image.
int ImageList_ReplaceIcon(HIMAGELIST himl, int i, HICON hicon);
int ImageList_AddIcon(HIMAGELIST himl, HICON hicon);
HICON ImageList_GetIcon(HIMAGELIST himl, int i, UINT flags);
int ImageList_GetImageCount(HIMAGELIST himl);
BOOL ImageList_Draw(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, UINT fStyle);

class CHeaderCtrl : public CWnd {
  DECLARE_DYNAMIC(CHeaderCtrl)
 public:
  int GetItemCount() const;
  // By the Win32 contract the caller fills in the mask of the HDITEM first; it selects the fields
  // to be read, and a text request also needs a buffer and its length.
  BOOL GetItem(int nPos, HDITEM* pHeaderItem) const;
  BOOL SetItem(int nPos, HDITEM* pHeaderItem);
  BOOL GetItemRect(int nIndex, LPRECT lpRect) const;
  int InsertItem(int nPos, HDITEM* phdi);
  BOOL DeleteItem(int nPos);
  // The caller provides room for iCount integers; the array lists column indices in the order they
  // appear from left to right, which differs from index order once columns are dragged.
  BOOL GetOrderArray(LPINT piArray, int iCount) const;
  int OrderToIndex(int nOrder) const;
};

class CListCtrl : public CWnd {
  DECLARE_DYNAMIC(CListCtrl)
 public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  BOOL CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

  DWORD GetExtendedStyle() const;
  DWORD SetExtendedStyle(DWORD dwNewStyle);
  CImageList* SetImageList(CImageList* pImageList, int nImageListType);
  CImageList* GetImageList(int nImageList) const;
  CHeaderCtrl* GetHeaderCtrl() const;
  COLORREF GetBkColor() const;
  BOOL SetBkColor(COLORREF cr);
  COLORREF GetTextColor() const;
  BOOL SetTextColor(COLORREF cr);
  COLORREF GetTextBkColor() const;
  BOOL SetTextBkColor(COLORREF cr);

  int InsertColumn(int nCol, const LVCOLUMN* pColumn);
  // InsertColumn(0, text) alone gives a left-aligned column; in MFC the -1 defaults for width and
  // subitem mean "not given" rather than being values to store.
  int InsertColumn(int nCol, LPCTSTR lpszColumnHeading, int nFormat = LVCFMT_LEFT, int nWidth = -1, int nSubItem = -1);
  BOOL DeleteColumn(int nCol);
  BOOL GetColumn(int nCol, LVCOLUMN* pColumn) const;
  BOOL SetColumn(int nCol, const LVCOLUMN* pColumn);
  int GetColumnWidth(int nCol) const;
  BOOL SetColumnWidth(int nCol, int cx);
  // In MFC an iCount of -1 stands for the number of columns, so piArray must have room for all of
  // them.
  BOOL GetColumnOrderArray(LPINT piArray, int iCount = -1);

  int GetItemCount() const;
  int InsertItem(const LVITEM* pItem);
  int InsertItem(int nItem, LPCTSTR lpszItem);
  int InsertItem(int nItem, LPCTSTR lpszItem, int nImage);
  // The full form starts with the mask, the short forms above with the index. Only fields whose
  // LVIF_ bit is in nMask count, so an image or lParam passed without its bit has no effect under
  // the Win32 contract.
  int InsertItem(UINT nMask, int nItem, LPCTSTR lpszItem, UINT nState, UINT nStateMask, int nImage, LPARAM lParam);
  BOOL DeleteItem(int nItem);
  BOOL DeleteAllItems();
  BOOL GetItem(LVITEM* pItem) const;
  BOOL SetItem(const LVITEM* pItem);
  BOOL SetItem(int nItem, int nSubItem, UINT nMask, LPCTSTR lpszItem, int nImage, UINT nState, UINT nStateMask, LPARAM lParam);
  CString GetItemText(int nItem, int nSubItem) const;
  // nLen is the size of the buffer in characters, with the terminating zero included, so longer
  // text is cut to nLen - 1 characters.
  int GetItemText(int nItem, int nSubItem, LPTSTR lpszText, int nLen) const;
  BOOL SetItemText(int nItem, int nSubItem, LPCTSTR lpszText);
  // DWORD_PTR is as wide as a pointer, so an item can carry an object's address; the control does
  // not own what it points to.
  DWORD_PTR GetItemData(int nItem) const;
  BOOL SetItemData(int nItem, DWORD_PTR dwData);
  UINT GetItemState(int nItem, UINT nMask) const;
  // nMask names the bits to change and nState their new values; bits outside the mask keep their
  // setting. A state of 0 with LVIS_SELECTED as the mask deselects the item.
  BOOL SetItemState(int nItem, UINT nState, UINT nMask);
  BOOL SetItemState(int nItem, LVITEM* pItem);
  BOOL GetCheck(int nItem) const;
  BOOL SetCheck(int nItem, BOOL fCheck = TRUE);
  UINT GetSelectedCount() const;
  // By the Win32 contract the search starts after nItem, so -1 includes the first item, and the
  // result is -1 when nothing matches.
  int GetNextItem(int nItem, int nFlags) const;
  int GetSelectionMark() const;
  int SetSelectionMark(int iIndex);
  // POSITION-style walk over the selection.
  void* GetFirstSelectedItemPosition() const;
  // Takes the position by reference, returns the item it stands for and moves it on, so callers
  // loop while pos is not null.
  int GetNextSelectedItem(void*& pos) const;
  int FindItem(LVFINDINFO* pFindInfo, int nStart = -1) const;

  BOOL GetItemRect(int nItem, LPRECT lpRect, UINT nCode) const;
  BOOL GetSubItemRect(int iItem, int iSubItem, int nArea, CRect& ref) const;
  int HitTest(LVHITTESTINFO* pHitTestInfo) const;
  int HitTest(CPoint pt, UINT* pFlags = nullptr) const;
  int SubItemHitTest(LPLVHITTESTINFO pInfo);
  BOOL EnsureVisible(int nItem, BOOL bPartialOK);
  int GetTopIndex() const;
  int GetCountPerPage() const;
  BOOL Scroll(CSize size);
  BOOL RedrawItems(int nFirst, int nLast);
  BOOL Update(int nItem);
  // By the Win32 contract this comparator gets the two items' lParam values, not their indices, so
  // the items need meaningful data before the sort. Use SortItemsEx when the order depends on
  // displayed text.
  BOOL SortItems(PFNLVCOMPARE pfnCompare, DWORD_PTR dwData);
  // The comparator gets the items' indices before the sort, so it can read their texts.
  BOOL SortItemsEx(PFNLVCOMPARE pfnCompare, DWORD_PTR dwData);
  CEdit* EditLabel(int nItem);
  CEdit* GetEditControl() const;
  int GetStringWidth(LPCTSTR lpsz) const;

  // Empty hooks for owner-drawn lists: a derived class overrides them, and a list without that
  // style needs neither.
  virtual void DrawItem(LPDRAWITEMSTRUCT) {}
  virtual void MeasureItem(LPMEASUREITEMSTRUCT) {}
  // In MFC a parent hands notifications back to the control through this call, and a TRUE result
  // means the control has dealt with the message, with the answer in pResult.
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

class CTreeCtrl : public CWnd {
  DECLARE_DYNAMIC(CTreeCtrl)
 public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

  CImageList* SetImageList(CImageList* pImageList, int nImageListType);
  CImageList* GetImageList(UINT nImageList) const;
  HTREEITEM InsertItem(LPTVINSERTSTRUCT lpInsertStruct);
  HTREEITEM InsertItem(UINT nMask, LPCTSTR lpszItem, int nImage, int nSelectedImage, UINT nState,
                       UINT nStateMask, LPARAM lParam, HTREEITEM hParent, HTREEITEM hInsertAfter);
  // With the defaults the item becomes the last top-level one. Numbers after the text choose the
  // next overload instead: InsertItem(s, 0, 0) sets two image indices, while handles or nullptr
  // set the parent and the place.
  HTREEITEM InsertItem(LPCTSTR lpszItem, HTREEITEM hParent = TVI_ROOT, HTREEITEM hInsertAfter = TVI_LAST);
  HTREEITEM InsertItem(LPCTSTR lpszItem, int nImage, int nSelectedImage, HTREEITEM hParent = TVI_ROOT,
                       HTREEITEM hInsertAfter = TVI_LAST);
  BOOL DeleteItem(HTREEITEM hItem);
  BOOL DeleteAllItems();
  UINT GetCount() const;
  UINT GetVisibleCount() const;

  // The one navigation primitive: the inline helpers below differ only in the code they pass.
  // Root, first visible, selected and drop-highlighted item need no starting point and pass null;
  // the others step from the given item.
  HTREEITEM GetNextItem(HTREEITEM hItem, UINT nCode) const;
  HTREEITEM GetRootItem() const { return GetNextItem(nullptr, TVGN_ROOT); }
  HTREEITEM GetChildItem(HTREEITEM h) const { return GetNextItem(h, TVGN_CHILD); }
  HTREEITEM GetNextSiblingItem(HTREEITEM h) const { return GetNextItem(h, TVGN_NEXT); }
  HTREEITEM GetPrevSiblingItem(HTREEITEM h) const { return GetNextItem(h, TVGN_PREVIOUS); }
  HTREEITEM GetParentItem(HTREEITEM h) const { return GetNextItem(h, TVGN_PARENT); }
  HTREEITEM GetFirstVisibleItem() const { return GetNextItem(nullptr, TVGN_FIRSTVISIBLE); }
  HTREEITEM GetNextVisibleItem(HTREEITEM h) const { return GetNextItem(h, TVGN_NEXTVISIBLE); }
  HTREEITEM GetPrevVisibleItem(HTREEITEM h) const { return GetNextItem(h, TVGN_PREVIOUSVISIBLE); }
  HTREEITEM GetSelectedItem() const { return GetNextItem(nullptr, TVGN_CARET); }
  HTREEITEM GetDropHilightItem() const { return GetNextItem(nullptr, TVGN_DROPHILITE); }
  BOOL ItemHasChildren(HTREEITEM hItem) const;

  BOOL GetItem(TVITEM* pItem) const;
  BOOL SetItem(TVITEM* pItem);
  BOOL SetItem(HTREEITEM hItem, UINT nMask, LPCTSTR lpszItem, int nImage, int nSelectedImage, UINT nState,
               UINT nStateMask, LPARAM lParam);
  CString GetItemText(HTREEITEM hItem) const;
  BOOL SetItemText(HTREEITEM hItem, LPCTSTR lpszItem);
  DWORD_PTR GetItemData(HTREEITEM hItem) const;
  BOOL SetItemData(HTREEITEM hItem, DWORD_PTR dwData);
  BOOL GetItemImage(HTREEITEM hItem, int& nImage, int& nSelectedImage) const;
  BOOL SetItemImage(HTREEITEM hItem, int nImage, int nSelectedImage);
  UINT GetItemState(HTREEITEM hItem, UINT nStateMask) const;
  // As in the list, only the bits in nStateMask change.
  BOOL SetItemState(HTREEITEM hItem, UINT nState, UINT nStateMask);
  BOOL GetCheck(HTREEITEM hItem) const;
  BOOL SetCheck(HTREEITEM hItem, BOOL fCheck = TRUE);

  // TVN_SELCHANGING and TVN_SELCHANGED are sent before SelectItem returns.
  BOOL SelectItem(HTREEITEM hItem);
  // The general form of the three calls around it: by the Win32 contract TVGN_CARET selects,
  // TVGN_DROPHILITE marks a drop target and TVGN_FIRSTVISIBLE scrolls the item to the top.
  BOOL Select(HTREEITEM hItem, UINT nCode);
  BOOL SelectDropTarget(HTREEITEM hItem);
  BOOL SelectSetFirstVisible(HTREEITEM hItem);
  BOOL Expand(HTREEITEM hItem, UINT nCode);
  BOOL EnsureVisible(HTREEITEM hItem);
  BOOL SortChildren(HTREEITEM hItem);
  // The structure names the parent, the callback and a value for it; by the Win32 contract the
  // callback compares the children's lParam values, so these must be set first.
  BOOL SortChildrenCB(LPTVSORTCB pSort);
  HTREEITEM HitTest(CPoint pt, UINT* pFlags = nullptr) const;
  HTREEITEM HitTest(TVHITTESTINFO* pHitTestInfo) const;
  BOOL GetItemRect(HTREEITEM hItem, LPRECT lpRect, BOOL bTextOnly) const;
  UINT GetIndent() const;
  void SetIndent(UINT nIndent);
  SHORT GetItemHeight() const;
  COLORREF SetBkColor(COLORREF clr);
  COLORREF SetTextColor(COLORREF clr);
  CEdit* EditLabel(HTREEITEM hItem);
  CEdit* GetEditControl() const;
  // TRUE discards what the user typed, FALSE keeps it.
  BOOL EndEditLabelNow(BOOL fCancelWithoutSave);
};

class CTabCtrl : public CWnd {
  DECLARE_DYNAMIC(CTabCtrl)
 public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  LONG InsertItem(int nItem, TCITEM* pTabCtrlItem);
  LONG InsertItem(int nItem, LPCTSTR lpszItem);
  BOOL DeleteItem(int nItem);
  BOOL DeleteAllItems();
  int GetItemCount() const;
  BOOL GetItem(int nItem, TCITEM* pTabCtrlItem) const;
  BOOL SetItem(int nItem, TCITEM* pTabCtrlItem);
  int GetCurSel() const;
  // By the Win32 contract this returns the previously selected index, or -1, and sends no
  // selection-change notification, so the caller updates the page itself.
  int SetCurSel(int nItem);
  BOOL GetItemRect(int nItem, LPRECT lpRect) const;
  // Changes the rectangle in place. TRUE turns a display area into the tab window needed around
  // it, FALSE turns a window rectangle into the area left for the page.
  void AdjustRect(BOOL bLarger, LPRECT lpRect);
  CImageList* SetImageList(CImageList* pImageList);
  int HitTest(POINT pt) const;
};

class CSpinButtonCtrl : public CWnd {
  DECLARE_DYNAMIC(CSpinButtonCtrl)
 public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  void SetRange(short nLower, short nUpper);
  // For limits beyond the short range of -32768 to 32767, which is all SetRange can express.
  void SetRange32(int nLower, int nUpper);
  void GetRange32(int& lower, int& upper) const;
  int SetPos(int nPos);
  int GetPos() const;
  int SetPos32(int nPos);
  // The error flag is optional; pass a pointer to tell a real 0 from a position that could not be
  // read.
  int GetPos32(LPBOOL lpbError = nullptr) const;
  CWnd* SetBuddy(CWnd* pWndBuddy);
  CWnd* GetBuddy() const;
  // The base is 10 or 16 by the Win32 contract and affects how the number is shown in the buddy
  // window.
  int SetBase(int nBase);
};

class CProgressCtrl : public CWnd {
  DECLARE_DYNAMIC(CProgressCtrl)
 public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  void SetRange(short nLower, short nUpper);
  void SetRange32(int nLower, int nUpper);
  // Returns the limits through int references, so a range set with SetRange32 fits too.
  void GetRange(int& nLower, int& nUpper) const;
  int GetPos() const;
  int SetPos(int nPos);
  // Moves relative to the current position, whereas SetPos is absolute and StepIt moves by the
  // amount given to SetStep.
  int OffsetPos(int nPos);
  int SetStep(int nStep);
  int StepIt();
  COLORREF SetBarColor(COLORREF clrBar);
};

// The rich edit control where the code needs one: a multi-line edit with its messages.
class CRichEditCtrl : public CEdit {
  DECLARE_DYNAMIC(CRichEditCtrl)
 public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  // With bSysColor TRUE the system's window colour is used and cr is ignored.
  void SetBackgroundColor(BOOL bSysColor, COLORREF cr);
};

void InitCommonControls();
// The untyped pointer accepts the address of any structure, so callers can pass their
// INITCOMMONCONTROLSEX without a cast.
BOOL InitCommonControlsEx(const void* p);

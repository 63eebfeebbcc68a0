// The process-wide element icons of every tree: two image lists with the same 136 icons, the
// icon-id to image-index map and the element class to image lookup.
#pragma once

#include "platform/mfc/afxcmn.h"
#include "platform/orvadb/types.h"

// Builds both lists when they do not exist yet.
CImageList* getElementImageList();
CImageList* getElementStateImageList();
void loadElementImageLists();
// At exit: deletes both lists (the icon map stays).
void freeElementImageLists();
// The image index of an icon id; an id never loaded is entered with index 0.
int getIconImageIndex(int iconId);
// The image of an element class (0, the image of icon 100, for classes without an icon).
int getElementImageIndex(DbObjectClass classId);
// The icon id of an element class, 0 when it has none.
int elementIconId(DbObjectClass classId);
// A sorted insertion record for a database object: its short name, its class image, param.
void makeTreeInsertItem(TVINSERTSTRUCT& record, ODBObjectPtr object, LPARAM param, HTREEITEM parent);

// The icons in the order of the lists.
extern const int kElementIconIds[136];

// Names and texts of elements: short names, IDs, text contents, TIs, in text edits.
#pragma once

#include "editors/TextEdit.h"

KELMOT_EDITOR_ATTRIBUTE(ShortName)
KELMOT_EDITOR_ATTRIBUTE(OdxId)
KELMOT_EDITOR_ATTRIBUTE(Content)
KELMOT_EDITOR_ATTRIBUTE(Ti)

template <class T> using CShortNameStringEdit = CStringEditT<T, AttrShortName>;
template <class T> using CXmlIdStringEdit = CStringEditT<T, AttrOdxId>;
template <class T> using CContentStringEdit = CStringEditT<T, AttrContent>;
template <class T> using CTiStringEdit = CStringEditT<T, AttrTi>;

// Names and texts of elements: short names, IDs, text contents, TIs, in text edits.
#pragma once

#include "editors/Attributes.h"
#include "editors/TextEdit.h"


template <class T> using CShortNameStringEdit = CStringEditT<T, AttrShortName>;
template <class T> using CXmlIdStringEdit = CStringEditT<T, AttrOdxId>;
template <class T> using CContentStringEdit = CStringEditT<T, AttrContent>;
template <class T> using CTiStringEdit = CStringEditT<T, AttrTi>;

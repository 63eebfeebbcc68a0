// What the flash pages' grids share: the four name columns of a row class and the number edits
// that start hexadecimal.
#pragma once

#include "appconfig/settings.h"
#include "editors/DescriptionEditDlg.h"
#include "editors/text/AttributeFamilies.h"
#include "editors/text/NameFamilies.h"
#include "panels/PanelListColumns.h"
#include "platform/pavlet/jqvvalue.h"

namespace flashgrids {

// "ShortName", "LongName", "TI (LongName)" (hidden under the rule set Ravelle), "Description".
template <class Row>
void addNameColumns(CEditListControl& list, bool readOnly, DbManager* manager) {
    addEditorColumn(list, u"ShortName", new CShortNameStringEdit<Row>);
    addEditorColumn(list, u"LongName", new CContentStringEdit<OmxText>);
    addEditorColumn(list, u"TI (LongName)", new CTiStringEdit<OmxText>, kColSupplied, false, isRavelleRuleSet());
    addEditorColumn(list, u"Description", new CDescriptionEditDlg(&list, 3, readOnly, manager));
}

// The edit with the user's presentation switching on, starting in presentation.
template <class Edit>
CWnd* switchable(Edit* edit, int presentation = e_JQVHex) {
    edit->SetPresentationHandling(true, presentation);
    return edit;
}

}  // namespace flashgrids

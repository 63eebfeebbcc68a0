/*
 * Builds and runs the page on which an A-block's names, update status, category and file list are
 * edited. Setting up the page lays down the arrangement rules, then hosts the name panel, attaches
 * the two editors and fills the file grid from the A-block. Creating and removing files acts on
 * the database object, not on the grid's rows. The insertion notice is where a new file receives
 * its creation date, so that step is separate from the command that appends the file.
 */
#include "dialogs/admin/ABlockDialog.h"

#include "appconfig/settings.h"
#include "dialogs/admin/DocumentationPages.h"
#include "dialogs/admin/resources/resource.h"
#include "editors/reference/SpecialRefs.h"
#include "hub/DbManager.h"
#include "panels/PanelListColumns.h"
#include "panels/SnLnDescSubDlg.h"
#include "panels/resources/panel_resource.h"
#include "platform/orvadb/file_proxy.h"
#include "platform/orvadb/odb.h"

IMPLEMENT_DYNAMIC(CABlockDialog, CElementPage)

CABlockDialog::CABlockDialog(const PropertyPageArgs& args)
    : CElementPage(args.element, eOmxClass_Ablock, args.manager, args.readOnly, args.doc, nullptr, kHelpTopic) {
  linkElementPageResources();
}

// Null as long as initPage has not hosted the panel, or if the frame holds some other dialog.
CSnLnDescSubDlg* CABlockDialog::namePanel() const { return dynamic_cast<CSnLnDescSubDlg*>(m_nameFrame.getSubDialog()); }

// Arrangement rules name an item, the item it is measured against (0 for the page), the kind, and
// two numbers. For the edge rules the first number is the offset; for WidthPercent the first is
// the percentage and the second is added to the result.
void CABlockDialog::initPage() {
  const int nameHeight = namingFrameHeight(*this);
  layout.AddItem(IDC_ABLOCK_NAME_FRAME, 0, AlignKind::LeftAtLeft, 0, 0);
  layout.AddItem(IDC_ABLOCK_NAME_FRAME, 0, AlignKind::TopAtTop, 0, 0);
  layout.AddItem(IDC_ABLOCK_NAME_FRAME, 0, AlignKind::RightAtRight, 0, 0);
  layout.AddItem(IDC_ABLOCK_NAME_FRAME, 0, AlignKind::HeightFixed, 0, nameHeight);
  layout.AddItem(IDC_ABLOCK_UPD_GROUP, 0, AlignKind::LeftAtLeft, 8, 0);
  layout.AddItem(IDC_ABLOCK_UPD_GROUP, IDC_ABLOCK_NAME_FRAME, AlignKind::TopAtBottom, 8, 0);
  // On a page 1000 wide the status group gets 350 - 16 = 334 and spans 8 to 342. The category
  // group starts 8 further on at 350 and gets 650 - 8 = 642, ending at 992, level with the files
  // group below. Changing one percentage or correction means changing the other.
  layout.AddItem(IDC_ABLOCK_UPD_GROUP, 0, AlignKind::WidthPercent, 35, -16);
  layout.AddItem(IDC_ABLOCK_UPD_GROUP, IDC_ABLOCK_UPD_GROUP, AlignKind::HeightFixed, 0, 52);
  layout.AddItem(IDC_ABLOCK_UPD, IDC_ABLOCK_UPD_GROUP, AlignKind::LeftAtLeft, 8, 0);
  layout.AddItem(IDC_ABLOCK_UPD, IDC_ABLOCK_UPD_GROUP, AlignKind::TopAtTop, 20, 0);
  layout.AddItem(IDC_ABLOCK_UPD, IDC_ABLOCK_UPD_GROUP, AlignKind::RightAtRight, -8, 0);
  layout.AddItem(IDC_ABLOCK_CATEGORY_GROUP, IDC_ABLOCK_UPD_GROUP, AlignKind::LeftAtRight, 8, 0);
  layout.AddItem(IDC_ABLOCK_CATEGORY_GROUP, IDC_ABLOCK_UPD_GROUP, AlignKind::TopAtTop, 0, 0);
  layout.AddItem(IDC_ABLOCK_CATEGORY_GROUP, IDC_ABLOCK_UPD_GROUP, AlignKind::HeightOf, 0, 0);
  layout.AddItem(IDC_ABLOCK_CATEGORY_GROUP, 0, AlignKind::WidthPercent, 65, -8);
  layout.AddItem(IDC_ABLOCK_CATEGORY_GROUP, IDC_ABLOCK_CATEGORY_GROUP, AlignKind::HeightFixed, 0, 52);
  layout.AddItem(IDC_ABLOCK_CATEGORY, IDC_ABLOCK_CATEGORY_GROUP, AlignKind::LeftAtLeft, 8, 0);
  layout.AddItem(IDC_ABLOCK_CATEGORY, IDC_ABLOCK_CATEGORY_GROUP, AlignKind::TopAtTop, 20, 0);
  layout.AddItem(IDC_ABLOCK_CATEGORY, IDC_ABLOCK_CATEGORY_GROUP, AlignKind::RightAtRight, -8, 0);
  layout.AddItem(IDC_ABLOCK_CATEGORY, IDC_ABLOCK_CATEGORY_GROUP, AlignKind::BottomAtBottom, -10, 0);
  layout.AddItem(IDC_ABLOCK_FILES_GROUP, 0, AlignKind::LeftAtLeft, 8, 0);
  // Tied to the status group at the top and to the page at the bottom, so the file list takes all
  // the height that the fixed frames above leave over.
  layout.AddItem(IDC_ABLOCK_FILES_GROUP, IDC_ABLOCK_UPD_GROUP, AlignKind::TopAtBottom, 16, 0);
  layout.AddItem(IDC_ABLOCK_FILES_GROUP, 0, AlignKind::RightAtRight, -8, 0);
  layout.AddItem(IDC_ABLOCK_FILES_GROUP, 0, AlignKind::BottomAtBottom, -8, 0);
  layout.AddItem(IDC_ABLOCK_FILES, IDC_ABLOCK_FILES_GROUP, AlignKind::LeftAtLeft, 8, 0);
  layout.AddItem(IDC_ABLOCK_FILES, IDC_ABLOCK_FILES_GROUP, AlignKind::TopAtTop, 20, 0);
  layout.AddItem(IDC_ABLOCK_FILES, IDC_ABLOCK_FILES_GROUP, AlignKind::RightAtRight, -8, 0);
  layout.AddItem(IDC_ABLOCK_FILES, IDC_ABLOCK_FILES_GROUP, AlignKind::BottomAtBottom, -10, 0);

  DbManager* manager = getDbManager();
  hostPanel(m_nameFrame, IDC_ABLOCK_NAME_FRAME,
            new CSnLnDescSubDlg(m_element.get(), m_readOnly, manager, false, false, false), IDD_SNLNDESC_SUBDLG);
  auto* aBlock = omxCast<OmxAblock>(m_element.get());
  // Each editor is attached to its dialog item first and bound to the A-block afterwards.
  m_category.SubclassDlgItem(IDC_ABLOCK_CATEGORY, this);
  m_category.bindTyped(aBlock, nullptr, m_readOnly);
  m_updStatus.SubclassDlgItem(IDC_ABLOCK_UPD, this);
  m_updStatus.bindTyped(aBlock, nullptr, m_readOnly);

  // The file list: white cells, black text; the reference column edits the file's link.
  m_files.SubclassDlgItem(IDC_ABLOCK_FILES, this);
  // The order matters to the grid: init, then the columns, then finishColumnSetup, and only then
  // the rows. The read-only state is set once the rows are in.
  m_files.init(manager, u"IDX_FILESS_CTRL", eOmxClass_File);
  addEditorColumn(m_files, u"Mime-Type", new CMimeTypeStringEdit<OmxFile>);
  addEditorColumn(m_files, u"Creator", new CCreatorStringEdit<OmxFile>);
  addEditorColumn(m_files, u"Creation-Date", new CCreationDateStringEdit<OmxFile>);
  addEditorColumn(m_files, u"Content", new CContentStringEdit<OmxFile>);
  addEditorColumn(m_files, u"Reference", new CABlockFileReference<OmxFileProxy>);
  m_files.finishColumnSetup();
  m_files.fillFromParent(OmxAblockPtr(m_element));
  m_files.setReadOnly(m_readOnly);
}

// Appends to the A-block only; neither a row nor a date is written here. The list argument is not
// needed because the page has a single list.
void CABlockDialog::newInList(CEditListControl&) {
  if (auto* aBlock = omxCast<OmxAblock>(m_element.get())) aBlock->appendFiles();
}

void CABlockDialog::removeRowObject(CEditListControl&, ODBObject* object) {
  auto* aBlock = omxCast<OmxAblock>(m_element.get());
  OmxFilePtr file{ODBObjectPtr(object)};
  if (!aBlock || !file) return;
  // The reference is cleared while the file still belongs to the A-block; removal comes last.
  clearFileReference(*file);
  aBlock->removeFiles(object);
}

// Notices about objects of other classes are ignored, and a page that is not writable leaves the
// new file untouched.
void CABlockDialog::onObjectInserted(ODBObject* object) {
  if (!object || object->getClassId() != eOmxClass_File || !isWritable()) return;
  // A file that undo or redo brings back keeps its date: outside an open step nothing is written.
  DbManager* manager = getDbManager() ? getDbManager() : m_manager;
  ODB* db = manager ? manager->getDatabase() : nullptr;
  OmxFilePtr file{ODBObjectPtr(object)};
  if (!db || !db->hasPendingChanges() || !file) return;
  file->setCreationDate(localTimeStamp().GetString());
}

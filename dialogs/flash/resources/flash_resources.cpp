// Templates of the ECU memory, flash data and physical memory pages.
#include "dialogs/flash/resources/flash_resource.h"

#include "platform/mfc/afxres.h"
#include "platform/win32/commctrl.h"

// The body is empty on purpose: a call from another unit gives the linker a reference to this
// object file, so the template block below is linked in even when the file sits in a static
// library, where an unreferenced object would be dropped.
void linkFlashResources() {}

namespace {
// WS_CHILD makes the pages embedded windows without a caption, and DS_CONTROL lets such a dialog
// work as a control inside another one. DS_SETFONT is what makes the font name and size in the
// templates take effect.
constexpr DWORD kPage = DS_SETFONT | DS_CONTROL | WS_CHILD;
// Lets keyboard navigation in the host dialog step into the controls of the page; without it Tab
// would treat the page as one control.
constexpr DWORD kPageEx = WS_EX_CONTROLPARENT;
// Positions and sizes below are dialog units, which scale with this font at size 8. Changing
// either one resizes all the pages in pixels, even though no coordinate changes.
constexpr LPCTSTR kFont = u"MS Sans Serif";
// ES_AUTOHSCROLL lets a field take text longer than its box; without it typing would stop at the
// right edge.
constexpr DWORD kField = ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
// With LVS_OWNERDRAWFIXED the rows are painted by program code and not by the control, so a list
// made from this style needs a draw handler to show its text. LVS_SHOWSELALWAYS keeps the selected
// row marked after focus moves to another control.
constexpr DWORD kList = LVS_REPORT | LVS_OWNERDRAWFIXED | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP;

// The frame is a disabled placeholder at the top left, as wide as its page. It ends at y 60, and
// the pages that use it start their own controls at y 66, so a taller frame would mean moving the
// controls beneath it.
constexpr AFX_DLGITEM namingFrame(short cx) {
    return RcGroupBox(u"", IDC_FLASH_NAMING_FRAME, 0, 0, cx, 60, WS_DISABLED);
}
// Position and size are the only things a caller chooses; a list that needs a further style, such
// as single selection, spells out RcControl with kList instead.
constexpr AFX_DLGITEM list(int id, short x, short y, short cx, short cy) {
    return RcControl(u"", id, u"SysListView32", kList, x, y, cx, cy);
}
// The frame of a panel inside a captioned box: it draws nothing, so the box shows through the
// panel, whose own groups stand clear of the box's caption.
constexpr AFX_DLGITEM panelFrame(int id, short x, short y, short cx, short cy) { return RcLText(u"", id, x, y, cx, cy); }
}  // namespace

// Each template is built in two steps: a constant array of controls, then a registration that ties
// the array to a dialog id and an overall size. Control ids have to be unique just within one
// dialog, so the same number may appear in several templates; 2834, for example, is a list on the
// configuration data page and the tab control on the configuration record page.
AFX_RESOURCES(flash_resources) {
    // Array order is creation order, and thereby the Tab order and the stacking order of the
    // controls. The tab strip ends at y 66 + 14 = 80, where the four lists begin; they share one
    // rectangle, so the page has to show one at a time.
    static const AFX_DLGITEM ecuMemItems[] = {
        namingFrame(480),
        RcControl(u"", IDC_ECUMEM_TABS, u"SysTabControl32", WS_TABSTOP, 5, 66, 470, 14),
        list(IDC_ECUMEM_SESSIONS, 5, 80, 470, 160),
        list(IDC_ECUMEM_DATABLOCKS, 5, 80, 470, 160),
        list(IDC_ECUMEM_FLASHDATAS, 5, 80, 470, 160),
        list(IDC_ECUMEM_PHYSMEMS, 5, 80, 470, 160),
    };
    // The item count is taken from the array, so a control can be added without touching this
    // call. The array is static and therefore outlives the block, however the registration keeps
    // hold of it.
    AfxRegisterDialogTemplate({IDD_ECU_MEM, u"", 0, 0, 480, 250, kPage, kPageEx, kFont, 8, ecuMemItems,
                               AFX_DIALOG_ITEMS_COUNT(ecuMemItems)});

    // A panel frame is inset by 1 unit at the left, right and bottom and by 11 at the top, to
    // clear the caption: the box at 5, 66 sized 160 by 64 holds a frame at 6, 77 sized 158 by 52.
    // The extern and intern boxes occupy the same rectangle and are alternatives. The combo box
    // height of 100 includes its dropped list, and CBS_SORT means an item's index need not match
    // the order of insertion.
    static const AFX_DLGITEM flashdataItems[] = {
        namingFrame(480),
        RcGroupBox(u"DataFormat", IDC_FD_DATAFORMAT_GROUP, 5, 66, 160, 64),
        panelFrame(IDC_FD_DATAFORMAT_FRAME, 6, 77, 158, 52),
        RcGroupBox(u"EncryptCompressMethod", IDC_FD_ENCRYPT_GROUP, 170, 66, 305, 64),
        panelFrame(IDC_FD_ENCRYPT_FRAME, 171, 77, 303, 52),
        RcGroupBox(u"FlashDataType", IDC_FD_TYPE_GROUP, 5, 136, 160, 32),
        RcComboBox(IDC_FD_TYPE, 10, 148, 150, 100, CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP),
        RcGroupBox(u"ExternFlashData", IDC_FD_EXTERN_GROUP, 5, 174, 470, 70),
        panelFrame(IDC_FD_EXTERN_FRAME, 6, 185, 468, 58),
        RcGroupBox(u"InternFlashData", IDC_FD_INTERN_GROUP, 5, 174, 470, 70),
        RcEditText(IDC_FD_DATA, 10, 186, 400, 52,
                   ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_WANTRETURN | WS_VSCROLL | WS_HSCROLL | WS_BORDER |
                       WS_TABSTOP),
        RcPushButton(u"Import...", IDC_FD_IMPORT, 418, 186, 50, 14),
        RcPushButton(u"Export...", IDC_FD_EXPORT, 418, 204, 50, 14),
    };
    AfxRegisterDialogTemplate({IDD_FLASHDATA, u"", 0, 0, 480, 250, kPage, kPageEx, kFont, 8, flashdataItems,
                               AFX_DIALOG_ITEMS_COUNT(flashdataItems)});

    // The list lies 5 units inside its box at the sides and 12 below the top, leaving room for the
    // caption; it ends at y 238, within the box's end at 244.
    static const AFX_DLGITEM physMemItems[] = {
        namingFrame(480),
        RcGroupBox(u"PhysSegments", IDC_PHYSMEM_GROUP, 5, 66, 470, 178),
        list(IDC_PHYSMEM_SEGMENTS, 10, 78, 460, 160),
    };
    AfxRegisterDialogTemplate({IDD_PHYS_MEM, u"", 0, 0, 480, 250, kPage, kPageEx, kFont, 8, physMemItems,
                               AFX_DIALOG_ITEMS_COUNT(physMemItems)});

    // Everything from y 198 to 306 is tab content stacked in one area: the segment frame and the
    // lists for the other tabs. The filter tab splits its width of 502 into a spin control of 10
    // and a list of 492 beginning at x 15, so a change to one width has to be made up in the
    // other. The spin control has no buddy style, so it serves as a pair of arrows and writes no
    // number into a neighbouring field.
    static const AFX_DLGITEM datablockItems[] = {
        namingFrame(512),
        RcGroupBox(u"Flashdata Ref", IDC_DB_FLASHDATA_GROUP, 5, 66, 200, 32),
        RcEditText(IDC_DB_FLASHDATA_REF, 10, 78, 190, 14, kField),
        RcGroupBox(u"Type", IDC_DB_TYPE_GROUP, 5, 102, 200, 32),
        RcEditText(IDC_DB_TYPE, 10, 114, 190, 14, kField),
        RcGroupBox(u"TargetAddressOffset", IDC_DB_OFFSET_FRAME, 5, 138, 200, 40, WS_DISABLED),
        RcGroupBox(u"Audience", IDC_DB_AUDIENCE_GROUP, 210, 66, 120, 68),
        RcAutoCheckBox(u"IsSupplier", IDC_DB_IS_SUPPLIER, 215, 76, 100, 10),
        RcAutoCheckBox(u"IsDevelopement", IDC_DB_IS_DEVELOPMENT, 215, 87, 100, 10),
        RcAutoCheckBox(u"IsManufacturing", IDC_DB_IS_MANUFACTURING, 215, 98, 100, 10),
        RcAutoCheckBox(u"IsAftersales", IDC_DB_IS_AFTERSALES, 215, 109, 100, 10),
        RcAutoCheckBox(u"IsAftermarket", IDC_DB_IS_AFTERMARKET, 215, 120, 100, 10),
        RcGroupBox(u"LogicalBlockIndex", IDC_DB_BLOCK_INDEX_GROUP, 210, 138, 120, 32, WS_DISABLED),
        RcEditText(IDC_DB_BLOCK_INDEX, 215, 150, 110, 14, kField),
        RcControl(u"", IDC_DB_TABS, u"SysTabControl32", WS_TABSTOP, 5, 184, 502, 14),
        RcGroupBox(u"", IDC_DB_SEGMENT_FRAME, 5, 198, 502, 108, WS_DISABLED),
        list(IDC_DB_OWNIDENTS, 5, 198, 502, 108),
        list(IDC_DB_SECURITIES, 5, 198, 502, 108),
        RcControl(u"", IDC_DB_FILTER_SPIN, u"msctls_updown32", UDS_ARROWKEYS, 5, 198, 10, 108),
        list(IDC_DB_FILTERS, 15, 198, 492, 108),
    };
    AfxRegisterDialogTemplate({IDD_DATABLOCK, u"", 0, 0, 512, 313, kPage, kPageEx, kFont, 8, datablockItems,
                               AFX_DIALOG_ITEMS_COUNT(datablockItems)});

    // The expected and ident value lists stand side by side and together fill the tab width: 200 +
    // 5 + 238 = 443. The securities and checksums lists take the full width over the same area, so
    // they cannot be visible together with that pair.
    static const AFX_DLGITEM sessionItems[] = {
        namingFrame(453),
        RcControl(u"", IDC_SESSION_TABS, u"SysTabControl32", WS_TABSTOP, 5, 66, 443, 14),
        RcGroupBox(u"", IDC_SESSION_DATABLOCK_FRAME, 5, 80, 443, 190, WS_DISABLED),
        list(IDC_SESSION_EXPECTED, 5, 80, 200, 190),
        list(IDC_SESSION_IDENT_VALUES, 210, 80, 238, 190),
        list(IDC_SESSION_SECURITIES, 5, 80, 443, 190),
        list(IDC_SESSION_CHECKSUMS, 5, 80, 443, 190),
    };
    AfxRegisterDialogTemplate({IDD_SESSION, u"", 0, 0, 453, 278, kPage, kPageEx, kFont, 8, sessionItems,
                               AFX_DIALOG_ITEMS_COUNT(sessionItems)});

    // The session list ends at x 295, leaving a right column from x 300 for the flash class
    // references above the audience box. The other three lists are 443 wide and would overlap that
    // column, so its controls must be hidden while one of them is shown. The audience box and its
    // check boxes have the same ids as on the datablock page, so renumbering them affects both.
    static const AFX_DLGITEM connectorItems[] = {
        namingFrame(453),
        RcGroupBox(u"EcuMem Ref", IDC_EMC_ECUMEM_GROUP, 5, 66, 150, 32),
        RcEditText(IDC_EMC_ECUMEM_REF, 10, 78, 140, 14, kField),
        RcControl(u"Tab1", IDC_EMC_TABS, u"SysTabControl32", WS_TABSTOP, 5, 104, 443, 14),
        RcGroupBox(u"Audience", IDC_EMC_AUDIENCE_GROUP, 300, 160, 148, 70),
        RcAutoCheckBox(u"IsSupplier", IDC_DB_IS_SUPPLIER, 310, 176, 60, 10),
        RcAutoCheckBox(u"IsDevelopement", IDC_DB_IS_DEVELOPMENT, 372, 176, 70, 10),
        RcAutoCheckBox(u"IsManufacturing", IDC_DB_IS_MANUFACTURING, 310, 190, 70, 10),
        RcAutoCheckBox(u"IsAftersales", IDC_DB_IS_AFTERSALES, 310, 204, 60, 10),
        RcAutoCheckBox(u"IsAftermarket", IDC_DB_IS_AFTERMARKET, 372, 204, 70, 10),
        list(IDC_EMC_FLASHCLASS_REFS, 300, 118, 148, 40),
        list(IDC_EMC_LAYER_REFS, 5, 118, 443, 112),
        list(IDC_EMC_SESSION_DESCS, 5, 118, 290, 112),
        list(IDC_EMC_FLASH_CLASSES, 5, 118, 443, 112),
        list(IDC_EMC_IDENT_DESCS, 5, 118, 443, 112),
        list(IDC_EMC_ALL_VARIANT_REFS, 5, 118, 443, 112),
    };
    AfxRegisterDialogTemplate({IDD_ECU_MEM_CONNECTOR, u"", 0, 0, 453, 238, kPage, kPageEx, kFont, 8, connectorItems,
                               AFX_DIALOG_ITEMS_COUNT(connectorItems)});

    // Base variants and variant references share one tab area side by side, 215 + 5 + 223 = 443,
    // while the record list spans the full width over both of them.
    static const AFX_DLGITEM configDataItems[] = {
        namingFrame(453),
        RcControl(u"", IDC_CD_TABS, u"SysTabControl32", WS_TABSTOP, 5, 66, 443, 14),
        list(IDC_CD_VALID_BASE_VARIANTS, 5, 80, 215, 150),
        list(IDC_CD_CONFIG_RECORDS, 5, 80, 443, 150),
        list(IDC_CD_ECU_VARIANT_REFS, 225, 80, 223, 150),
    };
    AfxRegisterDialogTemplate({IDD_CONFIG_DATA, u"", 0, 0, 453, 238, kPage, kPageEx, kFont, 8, configDataItems,
                               AFX_DIALOG_ITEMS_COUNT(configDataItems)});

    // The style is just WS_DISABLED: it keeps the frames from taking input but does not hide them,
    // so visibility has to be controlled elsewhere.
    constexpr DWORD kHiddenFrame = WS_DISABLED;
    // The Type and Content boxes are nested in the ConfigID box, which spans x 5 to 295, and the
    // default record box stands to its right. The seven frames at the end share one rectangle
    // starting at y 148, 4 units below the tab strip, so a new tab panel should reuse the same
    // coordinates.
    static const AFX_DLGITEM configRecordItems[] = {
        namingFrame(453),
        RcGroupBox(u"ConfigID", IDC_CR_CONFIG_ID_GROUP, 5, 66, 290, 40),
        RcGroupBox(u"Type", IDC_CR_TYPE_GROUP, 10, 74, 130, 30),
        RcComboBox(IDC_CR_TYPE, 15, 86, 120, 100, CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP),
        RcGroupBox(u"Content", IDC_CR_CONTENT_GROUP, 145, 74, 145, 30),
        RcEditText(IDC_CR_CONTENT, 150, 86, 135, 14, kField),
        RcGroupBox(u"DefaultDataRecord", IDC_CR_DEFAULT_GROUP, 300, 74, 148, 30),
        RcEditText(IDC_CR_DEFAULT_REF, 305, 86, 138, 14, kField),
        // The item buttons have a row of their own: beside them the seven tabs would not show.
        RcPushButton(u"ConfigIDItem", IDC_CR_CONFIG_ID_ITEM_BUTTON, 312, 112, 66, 14),
        RcPushButton(u"DataIDItem", IDC_CR_DATA_ID_ITEM_BUTTON, 382, 112, 66, 14),
        RcControl(u"", IDC_CR_TABS, u"SysTabControl32", WS_TABSTOP, 5, 130, 443, 14),
        RcGroupBox(u"", IDC_CR_OPTION_ITEMS_FRAME, 5, 148, 443, 100, kHiddenFrame),
        RcGroupBox(u"", IDC_CR_CONFIG_ID_ITEM_FRAME, 5, 148, 443, 100, kHiddenFrame),
        RcGroupBox(u"", IDC_CR_DATA_ID_ITEM_FRAME, 5, 148, 443, 100, kHiddenFrame),
        RcGroupBox(u"", IDC_CR_SYSTEM_ITEMS_FRAME, 5, 148, 443, 100, kHiddenFrame),
        RcGroupBox(u"", IDC_CR_DATA_RECORDS_FRAME, 5, 148, 443, 100, kHiddenFrame),
        RcGroupBox(u"", IDC_CR_CONNECTORS_FRAME, 5, 148, 443, 100, kHiddenFrame),
        RcGroupBox(u"", IDC_CR_AUDIENCE_FRAME, 5, 148, 443, 100, kHiddenFrame),
    };
    AfxRegisterDialogTemplate({IDD_CONFIG_RECORD, u"", 0, 0, 453, 256, kPage, kPageEx, kFont, 8, configRecordItems,
                               AFX_DIALOG_ITEMS_COUNT(configRecordItems)});

// Expands to a braced list, so it can be used only to initialise an array. Rows repeat every 34
// units (66, 100, 134, 168), with each edit 12 below the top of its box. The ids come from the
// struct and not from an offset, because the two sets are numbered differently: the semantic box
// and edit are 2867 and 2866 in one, 2874 and 2875 in the other.
#define KELMOT_ID_ITEM_PANEL(NAME, IDS)                                                   \
    {RcGroupBox(u"", IDC_FLASH_NAMING_FRAME, 0, 0, 440, 60, WS_DISABLED),                 \
     RcGroupBox(u"BytePosition", IDS.byteGroup, 5, 66, 170, 30),                          \
     RcEditText(IDS.byteEdit, 10, 78, 160, 14, kField),                                   \
     RcGroupBox(u"BitPosition", IDS.bitGroup, 5, 100, 170, 30),                           \
     RcEditText(IDS.bitEdit, 10, 112, 160, 14, kField),                                   \
     RcGroupBox(u"Semantic", IDS.semanticGroup, 5, 134, 170, 30),                         \
     RcEditText(IDS.semanticEdit, 10, 146, 160, 14, kField),                              \
     RcGroupBox(u"DataObjectProp Ref", IDS.dopGroup, 5, 168, 170, 30),                    \
     RcEditText(IDS.dopEdit, 10, 180, 160, 14, kField)}
    // Both arrays have the same geometry and captions and differ in their control ids alone, so a
    // layout change in the macro reaches both panels.
    static const AFX_DLGITEM configIdItemItems[] = KELMOT_ID_ITEM_PANEL(configIdItemItems, kConfigIdItemIds);
    static const AFX_DLGITEM dataIdItemItems[] = KELMOT_ID_ITEM_PANEL(dataIdItemItems, kDataIdItemIds);
#undef KELMOT_ID_ITEM_PANEL
    // The size of 440 by 205 matches the macro's coordinates: the naming frame is 440 wide and the
    // last box ends at y 198. Both registrations have to follow if the macro grows.
    AfxRegisterDialogTemplate({IDD_CONFIG_ID_ITEM, u"", 0, 0, 440, 205, kPage, kPageEx, kFont, 8, configIdItemItems,
                               AFX_DIALOG_ITEMS_COUNT(configIdItemItems)});
    AfxRegisterDialogTemplate({IDD_DATA_ID_ITEM, u"", 0, 0, 440, 205, kPage, kPageEx, kFont, 8, dataIdItemItems,
                               AFX_DIALOG_ITEMS_COUNT(dataIdItemItems)});

    // The list leaves a margin of 5 on all sides: 5 + 430 + 5 = 440 and 5 + 195 + 5 = 205.
    static const AFX_DLGITEM systemItemsItems[] = {list(IDC_SYSTEM_ITEMS_LIST, 5, 5, 430, 195)};
    AfxRegisterDialogTemplate({IDD_SYSTEM_ITEMS, u"", 0, 0, 440, 205, kPage, kPageEx, kFont, 8, systemItemsItems,
                               AFX_DIALOG_ITEMS_COUNT(systemItemsItems)});

    // The list stays visible above the tabs, which end at y 114. The three frames below share the
    // rectangle from there to y 200 and are alternatives, one for each kind of tab content.
    static const AFX_DLGITEM optionItemsItems[] = {
        list(IDC_OI_LIST, 5, 5, 430, 90),
        RcControl(u"", IDC_OI_TABS, u"SysTabControl32", WS_TABSTOP, 5, 100, 430, 14),
        RcGroupBox(u"", IDC_OI_READ_AUDIENCE_FRAME, 5, 114, 430, 86, WS_DISABLED),
        RcGroupBox(u"", IDC_OI_WRITE_AUDIENCE_FRAME, 5, 114, 430, 86, WS_DISABLED),
        RcGroupBox(u"", IDC_OI_ITEM_VALUES_FRAME, 5, 114, 430, 86, WS_DISABLED),
    };
    AfxRegisterDialogTemplate({IDD_OPTION_ITEMS, u"", 0, 0, 440, 205, kPage, kPageEx, kFont, 8, optionItemsItems,
                               AFX_DIALOG_ITEMS_COUNT(optionItemsItems)});

    // List and audience frame are shown together here, not on tabs: the list ends at x 220 and the
    // frame runs from 225 to 435.
    static const AFX_DLGITEM itemValuesItems[] = {
        list(IDC_IV_LIST, 5, 5, 215, 195),
        RcGroupBox(u"", IDC_IV_AUDIENCE_FRAME, 225, 5, 210, 195, WS_DISABLED),
    };
    AfxRegisterDialogTemplate({IDD_ITEM_VALUES, u"", 0, 0, 440, 205, kPage, kPageEx, kFont, 8, itemValuesItems,
                               AFX_DIALOG_ITEMS_COUNT(itemValuesItems)});

    // Same scheme as the option items panel, with a shorter list: the tabs end at y 104, and both
    // frames fill the 96 units from there to y 200.
    static const AFX_DLGITEM dataRecordsItems[] = {
        list(IDC_DR_LIST, 5, 5, 430, 80),
        RcControl(u"", IDC_DR_TABS, u"SysTabControl32", WS_TABSTOP, 5, 90, 430, 14),
        RcGroupBox(u"", IDC_DR_GENERAL_FRAME, 5, 104, 430, 96, WS_DISABLED),
        RcGroupBox(u"", IDC_DR_AUDIENCE_FRAME, 5, 104, 430, 96, WS_DISABLED),
    };
    AfxRegisterDialogTemplate({IDD_DATA_RECORDS, u"", 0, 0, 440, 205, kPage, kPageEx, kFont, 8, dataRecordsItems,
                               AFX_DIALOG_ITEMS_COUNT(dataRecordsItems)});

    // The Data and DataFile frames overlap completely and are alternatives; their 425 by 150 is
    // exactly the size of the intern data template. The data type combo box lacks CBS_SORT, unlike
    // the type combo box, so its entries keep the order in which they are added.
    static const AFX_DLGITEM dataRecordGeneralItems[] = {
        RcGroupBox(u"DataID ", IDC_DRG_DATA_ID_GROUP, 0, 0, 300, 40),
        RcGroupBox(u"Type", IDC_DRG_TYPE_GROUP, 5, 10, 130, 28),
        RcComboBox(IDC_DRG_TYPE, 10, 20, 120, 100, CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP),
        RcGroupBox(u"Content", IDC_DRG_CONTENT_GROUP, 140, 10, 155, 28),
        RcEditText(IDC_DRG_CONTENT, 145, 20, 145, 14, kField),
        RcGroupBox(u"DataType", IDC_DRG_DATA_TYPE_GROUP, 305, 10, 120, 28),
        RcComboBox(IDC_DRG_DATA_TYPE, 310, 20, 110, 100, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
        RcGroupBox(u"Data", IDC_DRG_DATA_FRAME, 0, 45, 425, 150, WS_DISABLED),
        RcGroupBox(u"DataFile", IDC_DRG_DATAFILE_FRAME, 0, 45, 425, 150, WS_DISABLED),
    };
    AfxRegisterDialogTemplate({IDD_DATA_RECORD_GENERAL, u"", 0, 0, 430, 200, kPage, kPageEx, kFont, 8,
                               dataRecordGeneralItems, AFX_DIALOG_ITEMS_COUNT(dataRecordGeneralItems)});

    // The edit and both buttons carry the ids of the flash data page, so one set of ids addresses
    // the intern data controls in either dialog. ES_WANTRETURN makes Enter start a new line
    // instead of pressing the default button, and horizontal scrolling keeps long lines from
    // wrapping.
    static const AFX_DLGITEM internDataItems[] = {
        RcEditText(IDC_FD_DATA, 5, 5, 360, 140,
                   ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_WANTRETURN | WS_VSCROLL | WS_HSCROLL | WS_BORDER |
                       WS_TABSTOP),
        RcPushButton(u"Import...", IDC_FD_IMPORT, 370, 5, 50, 14),
        RcPushButton(u"Export...", IDC_FD_EXPORT, 370, 23, 50, 14),
    };
    AfxRegisterDialogTemplate({IDD_INTERN_DATA, u"", 0, 0, 425, 150, kPage, kPageEx, kFont, 8, internDataItems,
                               AFX_DIALOG_ITEMS_COUNT(internDataItems)});

    // The spin control stands flush against the list, 5 + 10 = 15, and has the same height.
    // LVS_SINGLESEL limits the list to one selected row, so a spin click has one unambiguous
    // target. Read and write frames share one rectangle that ends level with the list at y 193.
    static const AFX_DLGITEM connectorsItems[] = {
        RcControl(u"", IDC_DCC_SPIN, u"msctls_updown32", UDS_ARROWKEYS, 5, 5, 10, 188),
        RcControl(u"", IDC_DCC_LIST, u"SysListView32", kList | LVS_SINGLESEL, 15, 5, 95, 188),
        RcControl(u"", IDC_DCC_TABS, u"SysTabControl32", WS_TABSTOP, 115, 5, 295, 14),
        RcGroupBox(u"", IDC_DCC_READ_FRAME, 115, 22, 295, 171, WS_DISABLED),
        RcGroupBox(u"", IDC_DCC_WRITE_FRAME, 115, 22, 295, 171, WS_DISABLED),
    };
    AfxRegisterDialogTemplate({IDD_DIAG_COMM_CONNECTORS, u"", 0, 0, 415, 198, kPage, kPageEx, kFont, 8,
                               connectorsItems, AFX_DIALOG_ITEMS_COUNT(connectorsItems)});

// The communication reference has the same ids in both panels, while the caption, data reference
// and list ids come from the struct. Code handling either panel must therefore look up the shared
// ids in that panel's own window.
#define KELMOT_CONNECTOR_PANEL(IDS)                                                                  \
    {RcGroupBox(u"DiagCommRef", IDC_CONN_DIAG_COMM_GROUP, 5, 0, 155, 34),                            \
     RcEditText(IDC_CONN_DIAG_COMM_REF, 10, 12, 145, 14, kField),                                    \
     RcGroupBox(IDS.dataCaption, IDS.dataGroup, 165, 0, 155, 34),                                    \
     RcEditText(IDS.dataRef, 170, 12, 145, 14, kField),                                              \
     RcControl(u"", IDS.list, u"SysListView32", kList | LVS_SINGLESEL, 5, 40, 315, 230)}
    // The dataCaption member supplies the one visible difference: OutParamIF for the read panel
    // here and InParamIF for the write panel.
    static const AFX_DLGITEM readConnectorItems[] = KELMOT_CONNECTOR_PANEL(kReadConnectorIds);
    static const AFX_DLGITEM writeConnectorItems[] = KELMOT_CONNECTOR_PANEL(kWriteConnectorIds);
#undef KELMOT_CONNECTOR_PANEL
    AfxRegisterDialogTemplate({IDD_READ_CONNECTOR, u"", 0, 0, 324, 274, kPage, kPageEx, kFont, 8, readConnectorItems,
                               AFX_DIALOG_ITEMS_COUNT(readConnectorItems)});
    AfxRegisterDialogTemplate({IDD_WRITE_CONNECTOR, u"", 0, 0, 324, 274, kPage, kPageEx, kFont, 8,
                               writeConnectorItems, AFX_DIALOG_ITEMS_COUNT(writeConnectorItems)});
}

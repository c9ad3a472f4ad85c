/*
 * Builds and runs a modal dialog in which the library's field definitions are edited on a draft
 * copy. Data moves in three stages: LoadField copies the selected draft field into m_spEdited and
 * the controls, StoreField reads the controls back into that copy and, when asked, into the draft,
 * and OnOK applies the draft to the library. Anything that changes the selection, the filter or
 * the draft's contents must first store the current field or deliberately drop it, because
 * LoadField replaces m_spEdited without saving it. An edited copy with an empty name stands for
 * "no field selected".
 */
#include "ui/main/editors/ManageFieldsDlg.h"

#include <algorithm>

#include "core/TextFormat.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/root/HVDB.h"
#include "platform/controls/Button.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/Edit.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/Static.h"
#include "platform/dialogs/Dialog.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Text.h"
#include "platform/window/Monitors.h"
#include "platform/window/Window.h"
#include "platform/window/WindowDC.h"
#include "system/log/LogScope.h"
#include "system/tools/Dialogs.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"
#include "ui/framework/controls/ComboBox.h"
#include "ui/framework/kit/KitChildren.h"
#include "ui/main/editors/ExpressionEdit.h"
#include "ui/main/editors/FieldTableDraft.h"
#include "ui/main/editors/SmartlistRuleRows.h"

namespace {

// Sizes in pixels, used by LayoutFrame. A property row takes kRowHeight + kRowGap = 28, so row 11
// (RowExpression) starts 308 below the top of the area and the last one, row 14, ends at 14 * 28 +
// 24 = 416.
constexpr int kDialogWidth = 700;
constexpr int kDialogHeight = 545;
constexpr int kRowHeight = 24;
constexpr int kRowGap = 4;
constexpr int kLabelWidth = 120;
constexpr int kButtonHeight = 24;
constexpr int kMinListWidth = 150;
constexpr int kListTextMargin = 12;
constexpr int kGap = 8;
// Labels sit a little lower, level with the text of their boxes.
constexpr int kLabelDrop = 4;
constexpr char16_t kExpressionRecentName[] = u"Library Field Expression";

// Rows of the property column.
enum EPropertyRow : int {
    // The values are multiplied by the row pitch in LayoutFrame, so their order is the order on
    // screen. Inserting a row moves the ones below it down without further changes.
    RowNameHeading,
    RowName,
    RowDisplay,
    RowPlural,
    RowFlags,
    RowDataHeading,
    RowDataKind,
    RowDataType,
    RowEditType,
    RowAcceptable,
    RowInTags,
    RowExpression,
    RowSearchHeading,
    RowKeywords,
    RowDefaultSearch,
};

// The position of a text is the filter's number: the box's selected index goes unchanged into
// m_nFilter and from there to ListNames. Reordering the texts alone would make the box apply a
// different filter than it shows.
constexpr const char16_t* kFilterTexts[FieldFilterCount] = {
    u"Show all fields",
    u"Show all fields (including hidden fields)",
    u"Show only user fields",
    u"Show only audio fields",
    u"Show only image fields",
    u"Show only video fields",
    u"Show only data fields",
    u"Show only TV fields",
    u"Show only fields saved in tags",
    u"Show only fields not saved in tags",
    u"Show only fields searched by default",
};
// Runs parallel to kManagedDataTypes: "Percentage" at index 3 belongs to code 7, the list at index
// 4 to code 11. StoreField uses an index into these texts to read that table, so both need the
// same length and order.
constexpr const char16_t* kDataTypeTexts[] = {u"String", u"Integer", u"Decimal", u"Percentage",
                                              u"List (semicolon delimited)"};
// Unlike the data types there is no table of codes here: the index in the box is itself the value
// kept in m_nEditType.
constexpr const char16_t* kEditTypeTexts[] = {u"Standard",         u"Clear Only", u"Large Value",
                                              u"Cannot be edited", u"Filename",   u"Five stars"};

struct SFlagItem {
    uint32_t nFlag;
    const char16_t* pszText;
};
// One table serves the filling of the box, the ticking in LoadField and the reading in StoreField,
// so a flag added here is handled in all three.
constexpr SFlagItem kFlagItems[] = {
    {FlagAudio, u"Audio"}, {FlagImage, u"Image"}, {FlagVideo, u"Video"}, {FlagData, u"Data"}, {FlagTV, u"TV"},
};

// A check item's value: its flag bit in decimal.
CWString FlagValue(uint32_t nFlag)
{
    // This string is the key that ties a check item to its bit. InitDialog registers it, LoadField
    // ticks by it and StoreField looks it up, so all of them must go through this function. A bit
    // of 4, for instance, gives "4".
    return CWString::FormatNew(u"%u", nFlag);
}

// Gives the selected item's text, or an empty string when nothing is selected (CB_GETCURSEL then
// answers -1).
CWString ComboText(HWND hCombo)
{
    const auto nIndex = static_cast<int>(::SendMessageW(hCombo, CB_GETCURSEL, 0, 0));
    if (nIndex < 0)
        return CWString();
    const auto nLength = static_cast<int>(::SendMessageW(hCombo, CB_GETLBTEXTLEN, WPARAM(nIndex), 0));
    // CB_GETLBTEXT writes a terminating null after the text, so the buffer has one character more
    // than the length and is cut back afterwards. A failed length query (-1) counts as 0.
    std::u16string strText(static_cast<size_t>(std::max(nLength, 0)) + 1, u'\0');
    ::SendMessageW(hCombo, CB_GETLBTEXT, WPARAM(nIndex), reinterpret_cast<LPARAM>(strText.data()));
    strText.resize(static_cast<size_t>(std::max(nLength, 0)));
    return CWString(strText);
}

// Resetting the content also clears the selection, so a caller that wants an item shown has to set
// it after the call.
void FillCombo(HWND hCombo, const CWStringArray& aTexts)
{
    ::SendMessageW(hCombo, CB_RESETCONTENT, 0, 0);
    for (const CWString& strText : aTexts)
        ::SendMessageW(hCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(strText.GetString()));
}

CWStringArray TranslatedTexts(const char16_t* const* ppszTexts, size_t nCount)
{
    CWStringArray aTexts;
    for (size_t i = 0; i < nCount; ++i)
        aTexts.Add(Translate(ppszTexts[i]));
    return aTexts;
}

} // namespace

// The draft is built from the library's field array, which therefore has to exist already.
// m_spEdited gets an object here and is only ever replaced by another, so the methods use it
// without a null test.
CManageFieldsDlg::CManageFieldsDlg(HVDB& library)
    : m_library(library),
      m_spDraft(std::make_unique<CFieldTableDraft>(*library.GetFieldArray())),
      m_spEdited(std::make_unique<CLibraryField>(nullptr)),
      m_aFilterTexts(TranslatedTexts(kFilterTexts, std::size(kFilterTexts))),
      m_aDataTypeTexts(TranslatedTexts(kDataTypeTexts, std::size(kDataTypeTexts))),
      m_aEditTypeTexts(TranslatedTexts(kEditTypeTexts, std::size(kEditTypeTexts)))
{
    buttonTexts[c_nLeftId] = Translate(u"Revert All Changes To Stock Fields");
}

CManageFieldsDlg::~CManageFieldsDlg()
{
    // Virtual calls made while the window is destroyed still reach this class's overrides here.
    // Once the base destructor runs they no longer would, and the members would be gone.
    if (IsWindow())
        Destroy();
}

int CManageFieldsDlg::DoModal(const VXWndRef& refOwner)
{
    return VXPopupWnd::DoModal(refOwner, VXSize(kDialogWidth, kDialogHeight));
}

CWString CManageFieldsDlg::GetTitle()
{
    return Translate(u"Manage Library Fields");
}

HWND CManageFieldsDlg::AddControl(const char16_t* pszClass, const CWString& strText, DWORD dwStyle, int nId)
{
    return MakeRowControl(GetHwnd(), pszClass, strText, dwStyle, nId);
}

// Headings and plain labels are kept in separate lists because LayoutFrame places them
// differently: headings start at the column's left edge and span it, labels are indented and end
// where the boxes begin.
void CManageFieldsDlg::AddLabel(const CWString& strText, int nRow, bool bHeading)
{
    if (bHeading) {
        m_aHeadings.emplace_back(VXKitAddLabel(*this, strText, true).GetHwnd(), nRow);
        return;
    }
    m_aLabels.emplace_back(AddControl(u"Static", strText, SS_LEFT, -1), nRow);
}

// Gives null before the window exists or for an id without a control. A message sent to a null
// window does nothing and returns 0, so IsChecked then reads as false.
HWND CManageFieldsDlg::Control(int nId) const
{
    return GetHwnd() ? ::GetDlgItem(GetHwnd(), nId) : nullptr;
}

void CManageFieldsDlg::InitDialog()
{
    const HWND hFilter = AddControl(u"ComboBox", CWString(), WS_TABSTOP | CBS_DROPDOWNLIST, kFieldsFilterId);
    FillCombo(hFilter, m_aFilterTexts);
    ::SendMessageW(hFilter, CB_SETCURSEL, 0, 0);
    // LBS_NOTIFY is what makes the list report selection changes. LBS_SORT is not asked for, since
    // FillList relies on a row's index being its index in the names it added.
    AddControl(u"ListBox", CWString(), WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY, kFieldsListId);
    AddControl(u"Button", Translate(u"Add New Field"), WS_TABSTOP, kFieldsAddId);
    AddControl(u"Button", Translate(u"Delete Field"), WS_TABSTOP, kFieldsDeleteId);

    AddLabel(Translate(u"Name"), RowNameHeading, true);
    AddLabel(Translate(u"Name:"), RowName, false);
    AddControl(u"Edit", CWString(), WS_BORDER | ES_AUTOHSCROLL, kFieldsNameId);
    AddLabel(Translate(u"Display:"), RowDisplay, false);
    AddControl(u"Edit", CWString(), WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, kFieldsDisplayId);
    AddLabel(Translate(u"Display (plural):"), RowPlural, false);
    AddControl(u"Edit", CWString(), WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, kFieldsPluralId);
    AddLabel(Translate(u"Flags:"), RowFlags, false);
    m_refFlags = AddMultiSelectComboBox();
    // The framework creates this box without taking an id, so the id is set on its window
    // afterwards.
    if (const HWND hFlags = m_refFlags.GetHwnd())
        ::SetWindowLongPtrW(hFlags, GWLP_ID, kFieldsFlagsId);
    if (VXComboBox* pFlags = FlagsBox()) {
        CWStringArray aTexts;
        CWStringArray aValues;
        for (const SFlagItem& item : kFlagItems) {
            aTexts.Add(Translate(item.pszText));
            aValues.Add(FlagValue(item.nFlag));
        }
        pFlags->SetSelectionText(CWString(), &aTexts, &aValues);
    }

    AddLabel(Translate(u"Data"), RowDataHeading, true);
    AddControl(u"Button", Translate(u"User data"), WS_TABSTOP | BS_AUTORADIOBUTTON, kFieldsUserDataId);
    AddControl(u"Button", Translate(u"Calculated data"), BS_AUTORADIOBUTTON, kFieldsCalculatedId);
    AddLabel(Translate(u"Data Type:"), RowDataType, false);
    AddControl(u"ComboBox", CWString(), WS_TABSTOP | CBS_DROPDOWNLIST, kFieldsDataTypeId);
    FillCombo(Control(kFieldsDataTypeId), m_aDataTypeTexts);
    AddLabel(Translate(u"Edit Type:"), RowEditType, false);
    AddControl(u"ComboBox", CWString(), WS_TABSTOP | CBS_DROPDOWNLIST, kFieldsEditTypeId);
    FillCombo(Control(kFieldsEditTypeId), m_aEditTypeTexts);
    AddLabel(Translate(u"Acceptable Values:"), RowAcceptable, false);
    AddControl(u"Edit", CWString(), WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, kFieldsAcceptableId);
    AddControl(u"Button", Translate(u"Store in file tags (when possible)"), WS_TABSTOP | BS_AUTOCHECKBOX,
               kFieldsInTagsId);
    AddLabel(Translate(u"Expression:"), RowExpression, false);
    // The edit is kept only if its window could be created. Otherwise m_spExpression stays null,
    // which is why each later use tests it.
    auto spEdit = MakeVXWnd<CExpressionEdit>();
    if (spEdit->Create(VXWndRef::FromWnd(this), kFieldsExpressionId, CWString(), kExpressionRecentName))
        m_spExpression = std::move(spEdit);

    AddLabel(Translate(u"Search"), RowSearchHeading, true);
    AddLabel(Translate(u"Search keywords:"), RowKeywords, false);
    AddControl(u"Edit", CWString(), WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, kFieldsKeywordsId);
    AddControl(u"Button", Translate(u"Default search field"), WS_TABSTOP | BS_AUTOCHECKBOX, kFieldsDefaultSearchId);

    // The measuring needs the list's window and font, so it comes after the list was created.
    m_nListWidth = PreferredListWidth();
    VXFrameDlg::InitDialog();
    // FillList selects a row by message, and Windows sends no selection notice for that. LoadField
    // must therefore be called explicitly here and after each other refill.
    FillList(CWString(), false);
    LoadField();
}

// Adds the scroll bar and a margin to the widest name: 170 pixels of text with a 17 pixel bar give
// 170 + 17 + 12 = 199. Without a list or device context the current value, at first 220, is kept.
int CManageFieldsDlg::PreferredListWidth() const
{
    // The widest name of any field, hidden ones too, beside the list's scroll bar.
    const HWND hList = Control(kFieldsListId);
    const HDC hDC = hList ? ::GetDC(hList) : nullptr;
    if (!hDC)
        return m_nListWidth;
    // Text extents depend on the font selected into the device context, so the list's own font is
    // used for measuring. The old one is put back before the context is released.
    const HGDIOBJ hOldFont = ::SelectObject(hDC, reinterpret_cast<HGDIOBJ>(::SendMessageW(hList, WM_GETFONT, 0, 0)));
    int nWidest = 0;
    for (const CWString& strName : m_spDraft->ListNames(FieldFilterAll, CWString(), false)) {
        SIZE size{};
        if (::GetTextExtentPoint32W(hDC, strName.GetString(), strName.GetLength(), &size))
            nWidest = std::max(nWidest, static_cast<int>(size.cx));
    }
    ::SelectObject(hDC, hOldFont);
    ::ReleaseDC(hList, hDC);
    return nWidest + ::GetSystemMetrics(SM_CXVSCROLL) + kListTextMargin;
}

void CManageFieldsDlg::LayoutFrame(VXLayoutRect& area)
{
    VXFrameDlg::LayoutFrame(area);
    const VXRect rc = area.GetArea(1);
    // The list gets its preferred width but at most two fifths of the area, and never less than
    // 150. In an area 680 wide the cap is 272, so a wish for 300 becomes 272; in one 300 wide the
    // cap of 120 is raised to 150.
    const int nListWidth = std::max(std::min(m_nListWidth, rc.Width() * 2 / 5), kMinListWidth);
    const int xList = rc.left;
    PlaceControl(Control(kFieldsFilterId), xList, rc.top, nListWidth, kRowHeight);
    const int yButtons = rc.bottom - kButtonHeight;
    // Two buttons and the gap between them fill the list's width: for 272 each is (272 - 4) / 2 =
    // 134.
    const int nButtonWidth = (nListWidth - kRowGap) / 2;
    PlaceControl(Control(kFieldsListId), xList, rc.top + kRowHeight + kRowGap, nListWidth,
                 yButtons - kRowGap - (rc.top + kRowHeight + kRowGap));
    PlaceControl(Control(kFieldsAddId), xList, yButtons, nButtonWidth, kButtonHeight);
    PlaceControl(Control(kFieldsDeleteId), xList + nButtonWidth + kRowGap, yButtons, nButtonWidth, kButtonHeight);

    const int xLeft = xList + nListWidth + kGap;
    const int xBox = xLeft + kLabelWidth;
    // In a very narrow window the boxes would start beyond the right edge; the limit keeps their
    // width from going negative.
    const int cxBox = std::max(rc.right - xBox, 0);
    auto rowTop = [&](int nRow) { return rc.top + nRow * (kRowHeight + kRowGap); };
    for (const auto& [hLabel, nRow] : m_aHeadings)
        PlaceControl(hLabel, xLeft, rowTop(nRow), rc.right - xLeft, kRowHeight);
    for (const auto& [hLabel, nRow] : m_aLabels)
        PlaceControl(hLabel, xLeft + kGap, rowTop(nRow) + kLabelDrop, kLabelWidth - kGap, kRowHeight - kLabelDrop);
    const std::pair<int, int> aBoxes[] = {
        {kFieldsNameId, RowName},         {kFieldsDisplayId, RowDisplay},   {kFieldsPluralId, RowPlural},
        {kFieldsDataTypeId, RowDataType}, {kFieldsEditTypeId, RowEditType}, {kFieldsAcceptableId, RowAcceptable},
        {kFieldsInTagsId, RowInTags},     {kFieldsKeywordsId, RowKeywords}, {kFieldsDefaultSearchId, RowDefaultSearch},
    };
    // The two check boxes carry their own text, so they start at the labels' indent instead of in
    // the box column.
    for (const auto& [nId, nRow] : aBoxes)
        PlaceControl(Control(nId), nId == kFieldsInTagsId || nId == kFieldsDefaultSearchId ? xLeft + kGap : xBox,
                     rowTop(nRow), nId == kFieldsInTagsId || nId == kFieldsDefaultSearchId ? rc.right - xLeft : cxBox,
                     kRowHeight);
    MoveChild(m_refFlags, VXRect(xBox, rowTop(RowFlags), xBox + cxBox, rowTop(RowFlags) + kRowHeight));
    PlaceControl(Control(kFieldsUserDataId), xLeft + kGap, rowTop(RowDataKind), cxBox / 2, kRowHeight);
    PlaceControl(Control(kFieldsCalculatedId), xBox + cxBox / 2, rowTop(RowDataKind), cxBox / 2, kRowHeight);
    if (m_spExpression)
        MoveChild(VXWndRef::FromWnd(m_spExpression.get()),
                  VXRect(xBox, rowTop(RowExpression), rc.right, rowTop(RowExpression) + kRowHeight));
}

// ---- The list

CWStringArray CManageFieldsDlg::GetListedNames() const
{
    CWStringArray aNames;
    const HWND hList = Control(kFieldsListId);
    const auto nCount = static_cast<int>(::SendMessageW(hList, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < nCount; ++i) {
        const auto nLength = static_cast<int>(::SendMessageW(hList, LB_GETTEXTLEN, WPARAM(i), 0));
        std::u16string strText(static_cast<size_t>(std::max(nLength, 0)) + 1, u'\0');
        ::SendMessageW(hList, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(strText.data()));
        strText.resize(static_cast<size_t>(std::max(nLength, 0)));
        aNames.Add(CWString(strText));
    }
    return aNames;
}

// Without a selection the index is -1 and the result is an empty name, which LoadField treats as
// "no field".
CWString CManageFieldsDlg::SelectedName() const
{
    const auto nIndex = static_cast<int>(::SendMessageW(Control(kFieldsListId), LB_GETCURSEL, 0, 0));
    const CWStringArray aNames = GetListedNames();
    return nIndex >= 0 && nIndex < aNames.GetCount() ? aNames[nIndex] : CWString();
}

// Rebuilds the rows from the draft and selects strSelect, compared without case. If that name is
// empty or not among the rows, the first row is selected; an empty list gets -1, which means no
// selection. The controls beside the list are not touched, so a LoadField has to follow.
void CManageFieldsDlg::FillList(const CWString& strSelect, bool bForce)
{
    const HWND hList = Control(kFieldsListId);
    // While this is set OnSelChangeCommand ignores the list, so a half-filled list can't trigger a
    // store and load.
    m_bFilling = true;
    ::SendMessageW(hList, LB_RESETCONTENT, 0, 0);
    const CWStringArray aNames = m_spDraft->ListNames(m_nFilter, strSelect, bForce);
    int nSelect = aNames.IsEmpty() ? -1 : 0;
    for (int i = 0; i < aNames.GetCount(); ++i) {
        ::SendMessageW(hList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(aNames[i].GetString()));
        if (strSelect.IsNotEmpty() && aNames[i].CompareNoCase(strSelect.View()) == 0)
            nSelect = i;
    }
    ::SendMessageW(hList, LB_SETCURSEL, WPARAM(nSelect), 0);
    m_bFilling = false;
}

// Stores the current field, then keeps it selected if it passes the new filter; otherwise the
// first row takes its place. An index of -1 from a box without a selection is clamped to 0.
void CManageFieldsDlg::SelectFilter(int nFilter)
{
    StoreField(true);
    m_nFilter = std::clamp(nFilter, 0, FieldFilterCount - 1);
    ::SendMessageW(Control(kFieldsFilterId), CB_SETCURSEL, WPARAM(m_nFilter), 0);
    const CWString strCurrent = m_spEdited->m_strName;
    FillList(strCurrent, false);
    LoadField();
}

// A name that is not listed leaves the selection where it was, and the current field is simply
// loaded again from the draft.
void CManageFieldsDlg::SelectField(const CWString& strName)
{
    StoreField(true);
    const CWStringArray aNames = GetListedNames();
    for (int i = 0; i < aNames.GetCount(); ++i) {
        if (aNames[i].CompareNoCase(strName.View()) == 0)
            ::SendMessageW(Control(kFieldsListId), LB_SETCURSEL, WPARAM(i), 0);
    }
    LoadField();
}

// ---- One field

bool CManageFieldsDlg::IsChecked(int nId) const
{
    return ::SendMessageW(Control(nId), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void CManageFieldsDlg::SetChecked(int nId, bool bChecked)
{
    ::SendMessageW(Control(nId), BM_SETCHECK, bChecked ? BST_CHECKED : BST_UNCHECKED, 0);
}

CWString CManageFieldsDlg::ControlText(int nId) const
{
    return GetControlText(Control(nId));
}

void CManageFieldsDlg::EnableControl(int nId, bool bEnable)
{
    if (const HWND hWnd = Control(nId))
        ::EnableWindow(hWnd, bEnable);
}

// Null when the box was not created or its window is of another type; the callers then leave the
// flags alone.
VXComboBox* CManageFieldsDlg::FlagsBox() const
{
    return dynamic_cast<VXComboBox*>(m_refFlags.GetRegisteredWnd());
}

void CManageFieldsDlg::LoadField()
{
    // Starts from a blank field with its name emptied, so that with nothing selected StoreField
    // returns at once and UpdateEnabling disables the property controls. A found field is copied,
    // which keeps edits out of the draft until StoreField(true).
    m_spEdited = std::make_unique<CLibraryField>(nullptr);
    m_spEdited->m_strName.Empty();
    if (const CLibraryField* pField = m_spDraft->FindField(SelectedName()); pField && SelectedName().IsNotEmpty())
        m_spEdited = std::make_unique<CLibraryField>(*pField);
    const CLibraryField& field = *m_spEdited;
    ::SetWindowTextW(Control(kFieldsNameId), field.m_strName.GetString());
    ::SetWindowTextW(Control(kFieldsDisplayId), field.GetDisplayName(false).GetString());
    ::SetWindowTextW(Control(kFieldsPluralId), field.GetPluralDisplayName(false).GetString());
    if (VXComboBox* pFlags = FlagsBox()) {
        CWStringArray aTicked;
        for (const SFlagItem& item : kFlagItems)
            if (field.HasFlag(item.nFlag))
                aTicked.Add(FlagValue(item.nFlag));
        pFlags->SelectValues(aTicked);
    }
    SetChecked(kFieldsUserDataId, !field.m_bCalculated);
    SetChecked(kFieldsCalculatedId, field.m_bCalculated);
    const HWND hDataType = Control(kFieldsDataTypeId);
    // Turns the field's code into a box index by its place in the table: code 7 is found at
    // position 3. The box is refilled on each load, which also removes an "(Unknown)" item added
    // for an earlier field.
    const auto* pType = std::find(std::begin(kManagedDataTypes), std::end(kManagedDataTypes), field.m_nDataType);
    // A type the box does not offer shows as "(Unknown)" and stays unless another is picked.
    FillCombo(hDataType, m_aDataTypeTexts);
    // The extra item lands after the five known ones, at index 5. StoreField compares by text and
    // finds no match for it, so the field's original code survives.
    if (pType == std::end(kManagedDataTypes)) {
        const CWString strUnknown = Translate(u"(Unknown)");
        ::SendMessageW(hDataType, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(strUnknown.GetString()));
        ::SendMessageW(hDataType, CB_SETCURSEL, WPARAM(m_aDataTypeTexts.GetCount()), 0);
    } else {
        ::SendMessageW(hDataType, CB_SETCURSEL, WPARAM(pType - std::begin(kManagedDataTypes)), 0);
    }
    ::SendMessageW(Control(kFieldsEditTypeId), CB_SETCURSEL, WPARAM(field.m_nEditType), 0);
    ::SetWindowTextW(Control(kFieldsAcceptableId), field.m_strAcceptableValues.GetString());
    SetChecked(kFieldsInTagsId, field.m_bSavedInTag);
    if (m_spExpression)
        m_spExpression->SetText(field.m_strExpression, kVXEditNotifyNone);
    ::SetWindowTextW(Control(kFieldsKeywordsId), field.m_aSearchKeywords.Join(u";").GetString());
    SetChecked(kFieldsDefaultSearchId, field.m_bDefaultSearch);
    UpdateEnabling();
}

// Takes over only what the current kind of field lets the user change; the rest of m_spEdited
// keeps its values. With bWriteBack false the draft stays as it is and only the working copy is
// updated.
void CManageFieldsDlg::StoreField(bool bWriteBack)
{
    CLibraryField& field = *m_spEdited;
    if (field.m_strName.IsEmpty())
        return;
    field.SetDisplayNames(ControlText(kFieldsDisplayId), ControlText(kFieldsPluralId));
    // A stock field keeps its flags, its kind, its types, its acceptable values and its
    // expression. Its display names, tag storage and search settings are still stored.
    if (!field.m_bStock) {
        if (const VXComboBox* pFlags = FlagsBox()) {
            CWStringArray aTicked;
            pFlags->GetSelectedValues(aTicked);
            // Only the bits listed in kFlagItems are set or cleared; other bits in m_nFlags pass
            // through unchanged.
            for (const SFlagItem& item : kFlagItems)
                field.m_nFlags = aTicked.ContainsNoCase(FlagValue(item.nFlag).View()) ? (field.m_nFlags | item.nFlag)
                                                                                      : (field.m_nFlags & ~item.nFlag);
        }
        field.m_bCalculated = IsChecked(kFieldsCalculatedId);
    }
    // Uses the kind just read from the radio buttons. A calculated field takes only its expression
    // here and a user field only its data settings, so the stored values of the other kind are not
    // overwritten from disabled controls.
    if (field.m_bCalculated) {
        if (!field.m_bStock && m_spExpression)
            field.m_strExpression = m_spExpression->GetText(0);
    } else {
        if (!field.m_bStock) {
            // Matching by text rather than index keeps the table access in range: "Percentage" is
            // found at 3 and gives code 7, while "(Unknown)" or no selection changes nothing.
            const CWString strType = ComboText(Control(kFieldsDataTypeId));
            for (int i = 0; i < m_aDataTypeTexts.GetCount(); ++i) {
                if (m_aDataTypeTexts[i] == strType)
                    field.m_nDataType = kManagedDataTypes[i];
            }
            const auto nEditType = static_cast<int>(::SendMessageW(Control(kFieldsEditTypeId), CB_GETCURSEL, 0, 0));
            // A box without a selection answers -1, which is stored as 0, the first edit type.
            field.m_nEditType = std::max(nEditType, 0);
            field.m_strAcceptableValues = ControlText(kFieldsAcceptableId);
        }
        field.m_bSavedInTag = IsChecked(kFieldsInTagsId);
    }
    // The reverse of the Join in LoadField. Empty parts are dropped, so "a;;b" gives two keywords
    // and an empty box gives none.
    field.m_aSearchKeywords.RemoveAll();
    field.m_aSearchKeywords.Split(ControlText(kFieldsKeywordsId).View(), u";", true, ESplitEmpty::DropAll);
    field.m_bDefaultSearch = IsChecked(kFieldsDefaultSearchId);
    if (bWriteBack)
        m_spDraft->StoreField(field);
}

// The kind is read from the radio button, not from the field, so the buttons must be set before
// this is called. A named user field that is calculated gets the expression but not the type
// boxes; a stock field gets neither.
void CManageFieldsDlg::UpdateEnabling()
{
    const bool bNamed = m_spEdited->m_strName.IsNotEmpty();
    const bool bStock = m_spEdited->m_bStock;
    const bool bCalc = IsChecked(kFieldsCalculatedId);
    EnableControl(kFieldsAddId, bNamed);
    EnableControl(kFieldsDeleteId, bNamed && !bStock);
    EnableControl(kFieldsNameId, false);
    for (const int nId : {kFieldsDisplayId, kFieldsPluralId, kFieldsKeywordsId, kFieldsDefaultSearchId})
        EnableControl(nId, bNamed);
    if (const HWND hFlags = m_refFlags.GetHwnd())
        ::EnableWindow(hFlags, bNamed && !bStock);
    EnableControl(kFieldsUserDataId, bNamed && !bStock);
    EnableControl(kFieldsCalculatedId, bNamed && !bStock);
    for (const int nId : {kFieldsDataTypeId, kFieldsEditTypeId, kFieldsAcceptableId})
        EnableControl(nId, bNamed && !bStock && !bCalc);
    EnableControl(kFieldsInTagsId, bNamed && !bCalc);
    EnableControl(kFieldsExpressionId, bNamed && !bStock && bCalc);
}

// ---- Commands

void CManageFieldsDlg::AddNewField()
{
    CWString strName;
    const CWString strPrompt = Translate(u"Please enter a name for the new field.\r\n\r\n") +
                               Translate(u"The field name must be unique, and can not be changed later.\r\n");
    if (AskForText(strName, strPrompt, Translate(u"Field Name"), Translate(u"My Field")) != IDOK)
        return;
    // Done only once the prompt was accepted, and before the new field is loaded over the current
    // one. A cancelled prompt leaves everything as it was.
    StoreField(true);
    // An empty result means the draft refused the name. The refill below then has nothing to
    // select and falls back to the first row.
    const CWString strAdded = m_spDraft->AddField(strName);
    if (strAdded.IsEmpty() && strName.IsNotEmpty())
        ShowMessageBox(
            CWString::FormatNew(Translate(u"The name '%s' can not be used for a field.").GetString(), strName),
            Translate(u"Field Name"));
    LogLine(eLogGeneral, u"CManageFieldsDlg::AddNewField", u"%s", strAdded);
    FillList(strAdded, strAdded.IsNotEmpty());
    LoadField();
}

// There is no StoreField here on purpose: pending edits go with the field. The draft is asked
// again whether the field exists and is not a stock one, so the method doesn't depend on the
// button being disabled.
void CManageFieldsDlg::DeleteField()
{
    const CWString strName = m_spEdited->m_strName;
    const CLibraryField* pField = m_spDraft->FindField(strName);
    if (strName.IsEmpty() || !pField || pField->m_bStock)
        return;
    const CWString strText =
        CWString::FormatNew(Translate(u"Are you sure you want to delete the field '%s'?\r\n\r\n").GetString(),
                            strName) +
        Translate(u"(this will result in the permanent loss of any values that you have entered for this field)");
    if (AskMessageBox(strText, Translate(u"Confirm Delete Field"), MB_YESNO, IDNO) != IDYES)
        return;
    m_spDraft->DeleteField(strName);
    // Drops the deleted field's copy before the list is rebuilt, so no later store can write it
    // back to the draft.
    m_spEdited = std::make_unique<CLibraryField>(nullptr);
    FillList(CWString(), false);
    LoadField();
}

void CManageFieldsDlg::OnLeftButton()
{
    if (AskMessageBox(Translate(u"Are you sure you want to revert all changes you have made to stock fields?"),
                      Translate(u"Confirm Revert"), MB_YESNO, IDNO) != IDYES)
        return;
    // Stored before the revert so that edits to a user field are kept. Edits to a stock field
    // reach the draft too and are reverted there; LoadField then replaces the old copy, which must
    // not be stored again.
    StoreField(true);
    m_spDraft->RevertStockFields();
    FillList(m_spEdited->m_strName, false);
    LoadField();
}

void CManageFieldsDlg::OnOK()
{
    // The field on display may hold edits the draft has not seen, so it is stored before the draft
    // is applied. On any other way out the library is not written, and the draft ends with the
    // dialog.
    StoreField(true);
    m_spDraft->ApplyTo(*m_library.GetFieldArray());
    LogLine(eLogGeneral, u"CManageFieldsDlg::OnOK", u"%d fields", m_library.GetFieldArray()->GetCount());
    VXFrameDlg::OnOK();
}

void CManageFieldsDlg::OnDestroy()
{
    // The expression edit goes with its window, before the dialog's children are released.
    m_spExpression.reset();
    VXFrameDlg::OnDestroy();
}

void CManageFieldsDlg::OnCommand(UINT nId)
{
    switch (nId) {
    case kFieldsAddId:
        AddNewField();
        return;
    case kFieldsDeleteId:
        DeleteField();
        return;
    // Both buttons are set by hand so that exactly one is checked. The new kind goes into the
    // working copy only; it reaches the draft with the next StoreField(true).
    case kFieldsUserDataId:
    case kFieldsCalculatedId:
        SetChecked(kFieldsUserDataId, nId == kFieldsUserDataId);
        SetChecked(kFieldsCalculatedId, nId == kFieldsCalculatedId);
        StoreField(false);
        UpdateEnabling();
        return;
    default:
        VXFrameDlg::OnCommand(nId);
    }
}

// When the notice arrives the list already shows the new row, but m_spEdited still holds the
// previous field. StoreField therefore writes the old field under its own name, and LoadField then
// reads the new selection.
void CManageFieldsDlg::OnSelChangeCommand(UINT nId)
{
    if (nId == kFieldsListId && !m_bFilling) {
        StoreField(true);
        LoadField();
    } else if (nId == kFieldsFilterId) {
        SelectFilter(static_cast<int>(::SendMessageW(Control(kFieldsFilterId), CB_GETCURSEL, 0, 0)));
    }
}

// The result says that the dialog ended with OK, even if no field was altered. The dialog holds a
// reference to the library, which must outlive the call.
bool RunManageLibraryFields(HVDB& library, const VXWndRef& refOwner)
{
    auto spDialog = MakeVXWnd<CManageLibraryFieldsDlg>(library);
    return spDialog->DoModal(refOwner) == IDOK;
}

/*
 * Shows and edits the acquisition settings that apply to the kind of the current source.
 * InitDialog builds a list of rows from the helper's values, LayoutContent places those rows from
 * top to bottom, and OnOK reads the controls back into the helper and saves. Controls are found by
 * id, and the kind fixed at construction decides both which are made and which are read, so the
 * tests in InitDialog and OnOK must stay in step. Typed or browsed values stay in the controls
 * until OK.
 */
#include "tools/acquire/AcquireImagesOptionsDlg.h"

#include "platform/base/Time.h"
#include "platform/controls/Button.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/Edit.h"
#include "platform/controls/Static.h"
#include "platform/dialogs/Dialog.h"
#include "platform/window/Window.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"
#include "system/tools/Dialogs.h"
#include "system/tools/Translation.h"
#include "tools/acquire/AcquireImagesHelper.h"
#include "tools/acquire/ScannerChoice.h"
#include "ui/framework/LayoutRect.h"
#include "ui/main/editors/SmartlistRuleRows.h"

namespace {

constexpr int kOptionsRowGap = 6;
constexpr int kOptionsLabelWidth = 120;
constexpr int kOptionsBrowseWidth = 75;
constexpr int kOptionsHelpHeight = 48;

// The position of a text is the value kept in the helper: quality 1, its default, is "Normal
// (recommended)". Reordering the texts or inserting one would change what saved settings mean.
const char16_t* const kOptionsQualityTexts[] = {u"Low", u"Normal (recommended)", u"High"};
// Index 0, the helper's default, leaves the size alone; this order is part of the saved setting
// too.
const char16_t* const kOptionsSizeTexts[] = {u"Keep the original size", u"Small (fits in a 640 by 480 window)",
                                             u"Medium (fits in a 800 by 600 window)",
                                             u"Large (fits in a 1024 by 768 window)"};

// InitDialog and OnOK both ask here, so the type, delete and skip controls are read for just those
// kinds that got them.
bool HasFileOptions(int nKind)
{
    return nKind == kAcquireKindWia || nKind == kAcquireKindCamera;
}

bool HasImageOptions(int nKind)
{
    return nKind == kAcquireKindScanner || nKind == kAcquireKindClipboard;
}

} // namespace

// The kind is read once, so a later change of the helper's source does not alter which rows are
// made and read. The helper is held by reference and must outlive the dialog.
CAcquireImagesOptionsDlg::CAcquireImagesOptionsDlg(CAcquireImagesHelper& helper)
    : m_helper(helper), m_nKind(helper.GetCurrentDeviceKind())
{
}

int CAcquireImagesOptionsDlg::DoModal(const VXWndRef& refOwner)
{
    return VXPopupWnd::DoModal(refOwner);
}

CWString CAcquireImagesOptionsDlg::GetTitle()
{
    return Translate(u"Acquire Images Options");
}

CWString CAcquireImagesOptionsDlg::FormatHelpText(int nYear, int nMonth, int nDay)
{
    // The year goes in as text because its pattern holds %s, while the date's pattern takes three
    // numbers; translations must keep these placeholders. For 2025, 3 and 7 the examples read 2025
    // and 2025-03-07.
    const CWString strYear = CWString::FormatNew(u"%d", nYear);
    return Translate(u"    You can use the keywords [Year] and [Date] to automatically name folders.\r\n") +
           CWString::FormatNew(Translate(u"    [Year] will be replaced by the current year (i.e. %s)\r\n").GetString(),
                               strYear) +
           CWString::FormatNew(
               Translate(u"    [Date] will be replaced by the current date (i.e. %04d-%02d-%02d)").GetString(), nYear,
               nMonth, nDay);
}

HWND CAcquireImagesOptionsDlg::Add(const char16_t* pszClass, const CWString& strText, DWORD dwStyle, int nId)
{
    return MakeRowControl(GetHwnd(), pszClass, strText, dwStyle, nId);
}

// The control and the button are made in the caller's arguments, the label here. An empty label
// leaves hLabel null, and LayoutContent then starts the control at the left edge.
void CAcquireImagesOptionsDlg::AddRow(const CWString& strLabel, HWND hControl, HWND hButton, int nHeight)
{
    SRow row;
    row.hLabel = strLabel.IsEmpty() ? nullptr : Add(u"Static", strLabel, SS_LEFT, -1);
    row.hControl = hControl;
    row.hButton = hButton;
    row.nHeight = nHeight;
    m_aRows.push_back(row);
}

void CAcquireImagesOptionsDlg::InitDialog()
{
    AddRow(Translate(u"Destination path"),
           Add(u"Edit", m_helper.GetFolder(), WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, kAcquireOptionsFolderId),
           Add(u"Button", Translate(u"Browse..."), WS_TABSTOP, kAcquireOptionsBrowseId));
    SYSTEMTIME now{};
    GetLocalTime(&now);
    AddRow(CWString(), Add(u"Static", FormatHelpText(now.wYear, now.wMonth, now.wDay), SS_LEFT, kAcquireOptionsHelpId),
           nullptr, kOptionsHelpHeight);
    if (m_nKind == kAcquireKindCamera)
        AddRow(
            Translate(u"Source path"),
            Add(u"Edit", m_helper.GetSourceFolder(), WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, kAcquireOptionsSourceId),
            Add(u"Button", Translate(u"Browse..."), WS_TABSTOP, kAcquireOptionsSourceBrowseId));
    // This range test relies on the numeric order of the kinds; a new kind numbered between these
    // two would get the heading as well.
    if (m_nKind >= kAcquireKindWia && m_nKind <= kAcquireKindClipboard)
        AddRow(CWString(), Add(u"Static", Translate(u"Options"), SS_LEFT, -1));
    if (HasFileOptions(m_nKind)) {
        AddRow(Translate(u"Types to acquire:"),
               Add(u"Edit", m_helper.m_strFileTypes, WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, kAcquireOptionsTypesId));
        AddRow(CWString(), Add(u"Button", Translate(u"Delete file from the source"), WS_TABSTOP | BS_AUTOCHECKBOX,
                               kAcquireOptionsDeleteId));
        AddRow(CWString(), Add(u"Button", Translate(u"Skip file if already in library"), WS_TABSTOP | BS_AUTOCHECKBOX,
                               kAcquireOptionsSkipId));
        ::SendMessageW(Control(kAcquireOptionsDeleteId), BM_SETCHECK, m_helper.m_nDeleteSource ? BST_CHECKED : 0, 0);
        ::SendMessageW(Control(kAcquireOptionsSkipId), BM_SETCHECK, m_helper.m_nSkipAlreadyImported ? BST_CHECKED : 0,
                       0);
    }
    if (HasImageOptions(m_nKind)) {
        AddRow(Translate(u"Image name:"),
               Add(u"Edit", m_helper.m_strFileName, WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, kAcquireOptionsNameId));
        // One loop fills both lists; the id then picks the matching index and label.
        const std::pair<int, std::pair<const char16_t* const*, size_t>> aLists[] = {
            {kAcquireOptionsQualityId, {kOptionsQualityTexts, std::size(kOptionsQualityTexts)}},
            {kAcquireOptionsSizeId, {kOptionsSizeTexts, std::size(kOptionsSizeTexts)}},
        };
        for (const auto& [nId, texts] : aLists) {
            const HWND hList = Add(u"ComboBox", CWString(), WS_TABSTOP | CBS_DROPDOWNLIST, nId);
            // The texts go in before CB_SETCURSEL, since an entry can be selected only once it
            // exists.
            for (size_t i = 0; i < texts.second; ++i)
                ::SendMessageW(hList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Translate(texts.first[i]).GetString()));
            const int nIndex = nId == kAcquireOptionsQualityId ? m_helper.m_nQualityIndex : m_helper.m_nSizeIndex;
            ::SendMessageW(hList, CB_SETCURSEL, static_cast<WPARAM>(nIndex), 0);
            AddRow(Translate(nId == kAcquireOptionsQualityId ? u"Image quality:" : u"Image size:"), hList);
        }
    }
    if (m_nKind == kAcquireKindScanner)
        AddRow(CWString(), Add(u"Button", Translate(u"Select Scanner"), WS_TABSTOP, kAcquireOptionsScannerId));
    VXSimpleFrameDlg::InitDialog();
}

void CAcquireImagesOptionsDlg::LayoutContent(VXLayoutRect& area)
{
    // This is a copy of the area; the last line of the method calls GetArea again to change the
    // original.
    const VXRect rc = area.GetArea(1);
    int y = rc.top;
    for (const SRow& row : m_aRows) {
        int x = rc.left;
        if (row.hLabel) {
            // The label starts 3 pixels lower to line up with the text inside the control, and is
            // 3 shorter so that it ends with the row.
            PlaceControl(row.hLabel, x, y + 3, kOptionsLabelWidth, row.nHeight - 3);
            x += kOptionsLabelWidth;
        }
        // In an area from 0 to 460, a row with a button ends its control at 460 - 75 - 6 = 379 and
        // puts the button at 385; a labelled control is then 379 - 120 = 259 wide.
        const int nRight = row.hButton ? rc.right - kOptionsBrowseWidth - kOptionsRowGap : rc.right;
        // Control gives null when there is no scanner button, so the first test keeps a row
        // without a control from matching it.
        const bool bButtonOnly = row.hControl && row.hControl == Control(kAcquireOptionsScannerId);
        PlaceControl(row.hControl, x, y, bButtonOnly ? 140 : nRight - x, row.nHeight);
        if (row.hButton)
            PlaceControl(row.hButton, rc.right - kOptionsBrowseWidth, y, kOptionsBrowseWidth, row.nHeight);
        y += row.nHeight + kOptionsRowGap;
    }
    // Moves the top of the area below the rows, so that what is laid out next does not cover them.
    area.GetArea(1).top = y;
}

HWND CAcquireImagesOptionsDlg::Control(int nId) const
{
    // Before the window exists there is nothing to search, so the answer is null then too.
    return GetHwnd() ? ::GetDlgItem(GetHwnd(), nId) : nullptr;
}

CWString CAcquireImagesOptionsDlg::Text(int nId) const
{
    return GetControlText(Control(nId));
}

bool CAcquireImagesOptionsDlg::IsChecked(int nId) const
{
    return ::SendMessageW(Control(nId), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

int CAcquireImagesOptionsDlg::Selection(int nId) const
{
    // CB_GETCURSEL gives -1 when nothing is selected; OnOK turns that into 0.
    return static_cast<int>(::SendMessageW(Control(nId), CB_GETCURSEL, 0, 0));
}

void CAcquireImagesOptionsDlg::OnCommand(UINT nId)
{
    if (nId == kAcquireOptionsBrowseId || nId == kAcquireOptionsSourceBrowseId) {
        const int nEdit = nId == kAcquireOptionsBrowseId ? kAcquireOptionsFolderId : kAcquireOptionsSourceId;
        // An empty result leaves the edit as it was. A chosen folder goes into the edit alone and
        // reaches the helper with OK.
        const CWString strFolder = BrowseForFolder(GetHwnd(), Translate(u"Select folder"), Text(nEdit));
        if (strFolder.IsNotEmpty())
            ::SetWindowTextW(Control(nEdit), strFolder.GetString());
        return;
    }
    // OnOK stores nothing about the scanner, so this choice does not wait for OK.
    if (nId == kAcquireOptionsScannerId) {
        (void)ChooseScanner(VXWndRef::FromWnd(this));
        return;
    }
    VXSimpleFrameDlg::OnCommand(nId);
}

void CAcquireImagesOptionsDlg::OnOK()
{
    // The text is stored as typed, so the [Year] and [Date] keywords survive for later
    // acquisitions.
    m_helper.SetFolder(Text(kAcquireOptionsFolderId));
    if (m_nKind == kAcquireKindCamera)
        m_helper.SetSourceFolder(Text(kAcquireOptionsSourceId));
    if (HasFileOptions(m_nKind)) {
        m_helper.m_strFileTypes = Text(kAcquireOptionsTypesId);
        m_helper.m_nDeleteSource = IsChecked(kAcquireOptionsDeleteId) ? 1 : 0;
        m_helper.m_nSkipAlreadyImported = IsChecked(kAcquireOptionsSkipId) ? 1 : 0;
    }
    if (HasImageOptions(m_nKind)) {
        m_helper.m_strFileName = Text(kAcquireOptionsNameId);
        // A list without a selection gives -1, which is no valid index; it becomes 0, the first
        // entry.
        m_helper.m_nSizeIndex = std::max(Selection(kAcquireOptionsSizeId), 0);
        m_helper.m_nQualityIndex = std::max(Selection(kAcquireOptionsQualityId), 0);
    }
    // Saving comes after all the assignments, since it is the helper's fields that are written,
    // and before the base class ends the dialog.
    m_helper.SaveSettings();
    LogLine(eLogGeneral, u"CAcquireImagesOptionsDlg::OnOK", u"Acquire options saved for source kind %d", m_nKind);
    VXSimpleFrameDlg::OnOK();
}

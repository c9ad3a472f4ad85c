/*
 * Runs the dialog in which the user picks, adds, edits and deletes libraries, with helpers that
 * select a library by name or clone its files. While the dialog is open the list view's rows are
 * the working copy: FillList loads them, OnAdd, OnEdit and OnDelete change them, and SaveList
 * reads them all back and replaces the stored list. Those changes are written at once, so Cancel
 * does not undo them. m_strCurrentFolder is the library in use; it marks its row, blocks its
 * deletion and goes to the preferences in OnOK and SelectLibrary.
 */
#include "tools/library/LibraryManagerDlg.h"

#include "app/startup/AppCommandLineActions.h"
#include "core/TextFormat.h"
#include "platform/controls/Button.h"
#include "platform/controls/ListView.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/ImageList.h"
#include "platform/window/Message.h"
#include "platform/window/Monitors.h"
#include "platform/window/Window.h"
#include "platform/window/WindowDC.h"
#include "system/files/FileCopy.h"
#include "system/files/FileOps.h"
#include "system/files/FindFile.h"
#include "system/files/PathText.h"
#include "system/files/TextFile.h"
#include "system/folders/Folders.h"
#include "system/log/LogScope.h"
#include "system/settings/Preferences.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"
#include "tools/library/LibraryList.h"
#include "tools/library/LibraryPropertiesDlg.h"
#include "ui/framework/SkinDrawing.h"

namespace {

constexpr int kNameColumnWidth = 100;
constexpr int kImageCurrent = 0;
constexpr int kImageOther = 1;

// The replacement prompt, empty until SetLibraryPropertiesPrompt sets one; while it is empty the
// real dialog runs. A static inside the function is built on first use, so it is ready even during
// static initialization.
LibraryPropertiesPrompt& PropertiesPrompt()
{
    static LibraryPropertiesPrompt s_fnPrompt;
    return s_fnPrompt;
}

bool PromptForProperties(HWND hOwner, SLibraryProperties& properties)
{
    const LibraryPropertiesPrompt& fnPrompt = PropertiesPrompt();
    return fnPrompt ? fnPrompt(hOwner, properties) : RunLibraryPropertiesDialog(hOwner, properties);
}

// A folder is usable when it exists or can be made, and takes files; a server address always is.
bool IsUsableLocation(const CWString& strLocation)
{
    return IsLibraryServerLocation(strLocation) || IsFolderWritable(strLocation) != 0;
}

// Two 16 x 16 pictures of a stack of disks: the current library in colour, the others grey.
HIMAGELIST MakeLibraryImages()
{
    constexpr int kSize = 16;
    return MakeDrawnImageList(kSize, 2, [](HDC hDC) {
        const COLORREF acrFill[] = {RGB(64, 160, 64), RGB(150, 150, 150)};
        for (int nImage = 0; nImage < 2; ++nImage) {
            const int x = nImage * kSize;
            for (int nDisk = 0; nDisk < 3; ++nDisk) {
                // Each disk takes four rows, three of fill and one dark edge: y is 2, 6 and 10, so
                // the stack covers rows 2 to 13 of 16.
                const int y = 2 + nDisk * 4;
                FillSolidRect(hDC, VXRect(x + 2, y, x + 14, y + 3), acrFill[nImage]);
                FillSolidRect(hDC, VXRect(x + 2, y + 3, x + 14, y + 4), RGB(40, 40, 40));
            }
        }
    });
}

} // namespace

LibraryPropertiesPrompt SetLibraryPropertiesPrompt(LibraryPropertiesPrompt fnPrompt)
{
    LibraryPropertiesPrompt fnPrevious = std::move(PropertiesPrompt());
    PropertiesPrompt() = std::move(fnPrompt);
    return fnPrevious;
}

// Copies the zrd and xml files found in the source folder into the target, each under its bare
// file name, overwriting a file already there. A failed copy is logged and the rest go on. The
// target folder has to exist already; OnAdd sees to that.
void CloneLibraryFiles(const CWString& strSourceFolder, const CWString& strTargetFolder)
{
    CLogScope scope(eLogDatabase, u"CloneLibraryFiles");
    const CWString strTarget = EnsureTrailingBackslash(strTargetFolder, u'/');
    CFileFinder finder(strSourceFolder, u"zrd");
    finder.AddType(u"xml");
    finder.FindAll();
    for (int i = 0; i < finder.GetCount(); ++i) {
        const CWString strSource = finder.GetAt(i);
        if (!CopyFileW(strSource, strTarget + GetPathFileName(strSource), FALSE))
            scope.Log(u"Could not copy %s", strSource);
    }
    // The flag file holds the source folder's path and is written after the copies, even when some
    // of them failed.
    if (!SaveTextFile(strSourceFolder, strTarget + kCloneFlagFile, eTextFileUtf8))
        scope.Log(u"Could not write %s", strTarget + kCloneFlagFile);
}

// Returns 1 when the exact name has a location, which then goes to the preferences, else 0 with
// the preferences unchanged. The location is not tested here; the dialog's constructor does that
// when it reads the setting.
int SelectLibraryByName(const CWString& strName)
{
    const CWString strLocation = CLibraryList().GetPath(strName);
    if (strLocation.IsEmpty())
        return 0;
    (void)g_PreferencesKey.WriteString(kLibraryDirectorySetting, StoredLibraryLocation(strLocation));
    return 1;
}

CLibraryManagerDlg::CLibraryManagerDlg(CWnd* pParentWnd) : CDialog(kLibraryManagerDlgId, pParentWnd)
{
    m_strCurrentFolder = NormalizeLibraryAddress(g_PreferencesKey.ReadString(kLibraryDirectorySetting));
    // The test can make the folder, so a deleted library folder may come back empty. When it
    // fails, the default folder replaces the unusable location in the preferences too.
    if (m_strCurrentFolder.IsEmpty() || !IsUsableLocation(m_strCurrentFolder)) {
        m_strCurrentFolder = GetDefaultLibraryFolder();
        (void)g_PreferencesKey.WriteString(kLibraryDirectorySetting, StoredLibraryLocation(m_strCurrentFolder));
    }
}

// An empty name stands for the current library. An unknown name gives an empty text, since GetPath
// finds nothing and normalizing keeps it empty; SelectLibrary depends on that to tell a failure.
CWString CLibraryManagerDlg::GetLibraryLocation(const CWString& strName) const
{
    if (strName.IsEmpty())
        return m_strCurrentFolder;
    return NormalizeLibraryAddress(CLibraryList().GetPath(strName));
}

// Returns the folder in use afterwards: the library's own on success, the former one when the
// location is unknown or unusable. With bSave false only this object switches and the preferences
// stay as they are.
CWString CLibraryManagerDlg::SelectLibrary(const CWString& strName, bool bSave)
{
    const CWString strLocation = GetLibraryLocation(strName);
    // The default name need not be in the list; it then means the current folder and raises no
    // error message.
    if (strLocation.IsEmpty() && strName == kDefaultLibraryName)
        return m_strCurrentFolder;
    if (!strLocation.IsEmpty() && IsUsableLocation(strLocation)) {
        m_strCurrentFolder = strLocation;
        if (bSave) {
            (void)g_PreferencesKey.WriteString(kLibraryNameSetting, strName);
            (void)g_PreferencesKey.WriteString(kLibraryDirectorySetting, StoredLibraryLocation(strLocation));
        }
    } else {
        ShowMessageBox(CWString::FormatNew(
                           Translate(u"Failed to load library '%s'. (couldn't find or create path '%s')").GetString(),
                           strName, strLocation),
                       Translate(u"Error"));
    }
    return m_strCurrentFolder;
}

CWString CLibraryManagerDlg::GetLibraryName(const CWString& strLocation, bool bCreate)
{
    CLibraryList list;
    const CWString strName = list.FindNameForPath(strLocation);
    if (strName.IsNotEmpty() || !bCreate)
        return strName;
    CWString strNew = kDefaultLibraryName;
    // A non-empty path means the name is taken. Stopping at a free one matters because SetLibrary
    // would replace the location of a library that already has the name.
    while (list.GetPath(strNew).IsNotEmpty())
        strNew = MakeNextNumberedName(strNew);
    list.SetLibrary(strNew, NormalizeLibraryAddress(strLocation));
    return strNew;
}

BOOL CLibraryManagerDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(Translate(GetWindowText()).GetString());
    for (int nId : {kLibraryManagerAddId, kLibraryManagerEditId, kLibraryManagerDeleteId, IDOK, IDCANCEL})
        SetDlgItemText(nId, Translate(GetDlgItemText(nId)).GetString());
    CWnd* pList = GetDlgItem(kLibraryManagerListId);
    RECT rcClient{};
    ::GetClientRect(pList->m_hWnd, &rcClient);
    const CWString astrTitles[] = {Translate(u"Name"), Translate(u"Location")};
    // The location column takes what the name column and a scroll bar leave: in a client width of
    // 400 with a bar of 17, 400 - 17 - 100 - 2 = 281.
    const int anWidths[] = {kNameColumnWidth,
                            rcClient.right - rcClient.left - GetSystemMetrics(SM_CXVSCROLL) - kNameColumnWidth - 2};
    for (int i = 0; i < 2; ++i) {
        LVCOLUMNW column{};
        column.mask = LVCF_WIDTH | LVCF_TEXT;
        column.cx = anWidths[i];
        column.pszText = const_cast<LPWSTR>(astrTitles[i].GetString());
        pList->SendMessage(LVM_INSERTCOLUMNW, WPARAM(i), reinterpret_cast<LPARAM>(&column));
    }
    pList->SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    m_hImages = MakeLibraryImages();
    if (m_hImages)
        pList->SendMessage(LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(m_hImages));
    FillList();
    return TRUE;
}

BOOL CLibraryManagerDlg::OnCmdMsg(UINT nID, int nCode)
{
    if (nCode == BN_CLICKED) {
        switch (nID) {
        case kLibraryManagerAddId:
            OnAdd();
            return TRUE;
        case kLibraryManagerEditId:
            OnEdit();
            return TRUE;
        case kLibraryManagerDeleteId:
            OnDelete();
            return TRUE;
        default:
            break;
        }
    }
    return CDialog::OnCmdMsg(nID, nCode);
}

BOOL CLibraryManagerDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* pHeader = reinterpret_cast<const NMHDR*>(lParam);
    if (pHeader->idFrom == UINT_PTR(kLibraryManagerListId) && pHeader->code == NM_DBLCLK) {
        // iItem is -1 for a double-click on empty space, which must not load a row that happens to
        // be selected.
        if (reinterpret_cast<const NMITEMACTIVATE*>(lParam)->iItem >= 0)
            OnOK();
        return TRUE;
    }
    return CDialog::OnNotify(wParam, lParam, pResult);
}

// Loads nothing itself: it records the selected library's name and folder in the preferences and
// closes the dialog. Without a selection it shows a message and stays open.
void CLibraryManagerDlg::OnOK()
{
    const int nRow = GetSelectedRow();
    if (nRow < 0) {
        ShowMessageBox(Translate(u"Please select library you want to load."), Translate(u"Information"));
        return;
    }
    m_strCurrentFolder = GetRowLocation(nRow);
    (void)g_PreferencesKey.WriteString(kLibraryNameSetting, GetRowText(nRow, 0));
    (void)g_PreferencesKey.WriteString(kLibraryDirectorySetting, StoredLibraryLocation(m_strCurrentFolder));
    CDialog::OnOK();
}

CLibraryManagerDlg::~CLibraryManagerDlg()
{
    if (m_hImages)
        ImageList_Destroy(m_hImages);
}

// Reads the stored list afresh and shows it in the same order. Locations are normalized first,
// because AppendRow compares them with m_strCurrentFolder as plain text.
void CLibraryManagerDlg::FillList()
{
    CWnd* pList = GetDlgItem(kLibraryManagerListId);
    pList->SendMessage(LVM_DELETEALLITEMS);
    CLibraryList list;
    for (int i = 0; i < list.GetCount(); ++i)
        AppendRow(list.IsServerSearch(i) ? Translate(list.GetName(i)) : list.GetName(i),
                  NormalizeLibraryAddress(list.GetLocation(i)));
}

void CLibraryManagerDlg::AppendRow(const CWString& strName, const CWString& strLocation)
{
    CWnd* pList = GetDlgItem(kLibraryManagerListId);
    const bool bCurrent = strLocation == m_strCurrentFolder;
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    item.iItem = int(pList->SendMessage(LVM_GETITEMCOUNT));
    item.iImage = bCurrent ? kImageCurrent : kImageOther;
    item.pszText = const_cast<LPWSTR>(strName.GetString());
    const int nRow = int(pList->SendMessage(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    SetRowTexts(nRow, strName, strLocation);
    if (bCurrent) {
        LVITEMW state{};
        state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        state.state = LVIS_SELECTED | LVIS_FOCUSED;
        pList->SendMessage(LVM_SETITEMSTATE, WPARAM(nRow), reinterpret_cast<LPARAM>(&state));
    }
}

// The row keeps the shown form and no other copy: "/home/u/Music/" is held as "/home/u/Music", and
// GetRowLocation puts the "/" back. The row's picture is left as it is.
void CLibraryManagerDlg::SetRowTexts(int nRow, const CWString& strName, const CWString& strLocation)
{
    CWnd* pList = GetDlgItem(kLibraryManagerListId);
    const CWString astrTexts[] = {strName, GetLibraryLocationDisplayForm(strLocation)};
    for (int nColumn = 0; nColumn < 2; ++nColumn) {
        LVITEMW item{};
        item.iSubItem = nColumn;
        item.pszText = const_cast<LPWSTR>(astrTexts[nColumn].GetString());
        pList->SendMessage(LVM_SETITEMTEXTW, WPARAM(nRow), reinterpret_cast<LPARAM>(&item));
    }
}

int CLibraryManagerDlg::GetSelectedRow() const
{
    CWnd* pList = GetDlgItem(kLibraryManagerListId);
    return pList ? int(pList->SendMessage(LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED)) : -1;
}

CWString CLibraryManagerDlg::GetRowText(int nRow, int nColumn) const
{
    char16_t szText[1024] = {};
    LVITEMW item{};
    item.iSubItem = nColumn;
    item.pszText = szText;
    item.cchTextMax = int(std::size(szText));
    GetDlgItem(kLibraryManagerListId)->SendMessage(LVM_GETITEMTEXTW, WPARAM(nRow), reinterpret_cast<LPARAM>(&item));
    return CWString(szText);
}

CWString CLibraryManagerDlg::GetRowLocation(int nRow) const
{
    return NormalizeLibraryAddress(GetRowText(nRow, 1));
}

// Rewrites the stored list from the rows, in row order, so FillList must have run before. A
// library without a row here leaves the settings.
void CLibraryManagerDlg::SaveList()
{
    CWnd* pList = GetDlgItem(kLibraryManagerListId);
    const int nCount = int(pList->SendMessage(LVM_GETITEMCOUNT));
    CWStringArray astrNames;
    CWStringArray astrLocations;
    for (int i = 0; i < nCount; ++i) {
        astrNames.Add(GetRowText(i, 0));
        astrLocations.Add(GetRowLocation(i));
    }
    CLibraryList().Replace(astrNames, astrLocations);
}

void CLibraryManagerDlg::OnAdd()
{
    SLibraryProperties properties;
    CWnd* pList = GetDlgItem(kLibraryManagerListId);
    const int nCount = int(pList->SendMessage(LVM_GETITEMCOUNT));
    for (int i = 0; i < nCount; ++i)
        if (!IsLibraryServerLocation(GetRowLocation(i)))
            properties.astrCloneChoices.Add(GetRowText(i, 0));
    properties.strLocation = GetSharedDataFolder();
    if (!PromptForProperties(m_hWnd, properties))
        return;
    const CWString strLocation = NormalizeLibraryAddress(properties.strLocation);
    AppendRow(properties.strName, strLocation);
    // Called for its effect: it makes the folder if needed, which the copying below relies on.
    if (!IsLibraryServerLocation(strLocation))
        (void)IsFolderWritable(strLocation);
    for (int i = 0; i < nCount && properties.strCloneFrom.IsNotEmpty(); ++i) {
        if (GetRowText(i, 0) == properties.strCloneFrom) {
            CloneLibraryFiles(GetRowLocation(i), strLocation);
            break;
        }
    }
    SaveList();
}

void CLibraryManagerDlg::OnEdit()
{
    const int nRow = GetSelectedRow();
    if (nRow < 0) {
        ShowMessageBox(Translate(u"Please select library you want to edit."), Translate(u"Information"));
        return;
    }
    SLibraryProperties properties;
    properties.strName = GetRowText(nRow, 0);
    properties.strLocation = GetRowLocation(nRow);
    properties.bRemote = IsLibraryServerLocation(NormalizeLibraryAddress(properties.strLocation));
    // Asks the prompt to lock a folder's path, so that such a library is only renamed; a server's
    // address stays open to change.
    properties.bLocationEditable = properties.bRemote;
    if (!PromptForProperties(m_hWnd, properties))
        return;
    SetRowTexts(nRow, properties.strName, NormalizeLibraryAddress(properties.strLocation));
    // Replacing the whole list drops the old name after a rename; SetLibrary would have kept it as
    // a second entry.
    SaveList();
}

void CLibraryManagerDlg::OnDelete()
{
    const int nRow = GetSelectedRow();
    if (nRow < 0) {
        ShowMessageBox(Translate(u"Please select library you want to delete."), Translate(u"Information"));
        return;
    }
    // Compares locations, not names, so a second entry for the current folder cannot be deleted
    // either.
    if (GetRowLocation(nRow) == m_strCurrentFolder) {
        ShowMessageBox(Translate(u"Cannot delete current library."), Translate(u"Information"));
        return;
    }
    const CWString strQuestion = CWString::FormatNew(
        Translate(u"Are you sure you want to delete the library '%s'?").GetString(), GetRowText(nRow, 0));
    if (AskMessageBox(strQuestion, Translate(u"Confirm Deletion"), MB_YESNO, IDYES) != IDYES)
        return;
    // Removes the row and, through SaveList, the settings entry; the library's files stay on disk.
    GetDlgItem(kLibraryManagerListId)->SendMessage(LVM_DELETEITEM, WPARAM(nRow));
    SaveList();
}

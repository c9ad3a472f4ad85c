/*
 * Carries a drop from the mouse point to a filled transfer. PrepareDrop runs the steps in order:
 * hit test, choice of an action, the host's confirmation, and then the reading of paths that came
 * from another program. Until the last step m_bQuery stays 1, which marks the host calls as
 * questions. Foreign paths are walked by AddForeignPaths, which sorts them into DVD folders,
 * ordinary folders and single files and adds what it finds to both the media database and the
 * caller's list. The clipboard's paste uses that same walk.
 */
#include "ui/main/transfer/DropMachinery.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "platform/base/GlobalMemory.h"
#include "platform/controls/ListView.h"
#include "platform/controls/TreeView.h"
#include "platform/shell/DragDrop.h"
#include "platform/shell/DragDropFiles.h"
#include "platform/window/Clipboard.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Monitors.h"
#include "platform/window/Window.h"
#include "system/files/DVDPaths.h"
#include "system/log/LogScope.h"
#include "system/modules/IToolsMessageBox.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"
#include "ui/framework/HandleMap.h"
#include "ui/framework/ItemViewLayout.h"
#include "ui/framework/kit/Menu.h"
#include "ui/framework/lists/ReportCtrl.h"
#include "ui/framework/WndRef.h"

namespace fs = std::filesystem;

namespace {

constexpr int kDropMenuChoice = 1000;
constexpr int kDropMenuCancel = -1;
// Tree hit-test flags that put the point on an item.
constexpr UINT kTreeItemHitMask = 0x66;

bool IsKeyDown(int nKey)
{
    // The high bit of GetKeyState means the key is down; the low bit is the toggle state and must
    // be masked out.
    return (GetKeyState(nKey) & 0x8000) != 0;
}

CWString ClassOf(HWND hWnd)
{
    char16_t szClass[65] = {};
    return hWnd && GetClassNameW(hWnd, szClass, 64) > 0 ? CWString(szClass) : CWString();
}

bool SameTextNoCase(const CWString& strText, const char16_t* pszOther)
{
    return strText.CompareNoCase(pszOther) == 0;
}

HTREEITEM HitTestTree(HWND hTree, POINT ptClient)
{
    TVHITTESTINFO info{};
    info.pt = ptClient;
    SendMessageW(hTree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info));
    return (info.flags & kTreeItemHitMask) ? info.hItem : nullptr;
}

void HitTestReport(CTransferData& transfer, HWND hWnd, POINT ptClient)
{
    // A window that is no report view leaves the transfer as HitTestDropPoint preset it: no item
    // and no insertion index.
    auto* pView = dynamic_cast<VXListItemView*>(KitObjectFromHandle(hWnd));
    if (!pView)
        return;
    int nPart = 0;
    VXViewItem* pItem = pView->HitTest(ptClient.x, ptClient.y, &nPart, 0);
    transfer.m_nHitItem = reinterpret_cast<intptr_t>(pItem);
    // A point on no item means the end of the list, so a view of 12 items gives index 12.
    transfer.m_nInsertionIndex = pItem ? pView->GetItemIndex(pItem) : pView->GetItemCount();
}

STransferAction AskForDropAction(const std::vector<STransferAction>& aCandidates, HWND hWnd, POINT ptScreen)
{
    LogLine(eLogGeneral, u"ChooseDropAction", u"Asking which of %d actions to take",
            static_cast<int>(aCandidates.size()));
    if (hWnd)
        SetForegroundWindow(hWnd);
    VXMenu menu;
    VXMenuLevel* pRoot = menu.SetOwner(VXWndRef::FromHwnd(hWnd), nullptr);
    // The choices share one id and differ in the index passed as the last argument, which
    // identifies the action picked.
    for (size_t i = 0; i < aCandidates.size(); ++i) {
        const STransferAction& action = aCandidates[i];
        pRoot->AddItem(kDropMenuChoice, action.strLabel.IsNotEmpty() ? action.strLabel : Translate(action.strText), 0,
                       static_cast<int>(i));
    }
    pRoot->AddSeparator();
    pRoot->AddItem(kDropMenuCancel, Translate(u"Cancel"));
    VXMenuResult result;
    menu.TrackAt(result, ptScreen.x, ptScreen.y);
    const int nPicked = result.m_anValues.GetCount() > 0 ? result.m_anValues[result.m_anValues.GetCount() - 1] : -1;
    // Cancel, a dismissed menu and an index out of range all end in an empty action, which
    // PrepareDrop takes as a refusal.
    if (result.m_nId != kDropMenuChoice || nPicked < 0 || nPicked >= static_cast<int>(aCandidates.size()))
        return STransferAction{};
    return aCandidates[static_cast<size_t>(nPicked)];
}

// After true the caller holds the medium and must call ReleaseStgMedium, as ReadDroppedPaths does.
bool ReadGlobalFormat(IDataObject* pData, CLIPFORMAT cfFormat, STGMEDIUM& medium)
{
    FORMATETC format = MakeFormatEtc(cfFormat);
    medium = STGMEDIUM{};
    return SUCCEEDED(pData->GetData(&format, &medium)) && medium.tymed == TYMED_HGLOBAL && medium.hGlobal;
}

// The last component of the path and "\"; empty for a root such as "/".
CWString RelativeFolderOf(const CWString& strPath)
{
    // A trailing slash leaves the path without a file name, so the parent is taken first:
    // "/music/Album/" becomes "/music/Album" and gives "Album\".
    fs::path folder = fs::path(strPath.ToUtf8()).lexically_normal();
    if (!folder.has_filename())
        folder = folder.parent_path();
    const std::string strName = folder.filename().string();
    if (strName.empty() || folder == folder.root_path())
        return {};
    return CWString::FromUtf8(strName) + u"\\";
}

void AddOneFile(CMediaDatabase& database, const CWString& strPath, CMediaInfoArray& files, int nAddOption,
                int nAddToLibrary)
{
    database.AddFile(strPath, &files, nAddToLibrary ? kSavedInLibrary : 0, kListModeAppend, true,
                     nAddOption != kDropFilesMedia, kAnalyzeNew, 0, 0, 0, false);
}

bool IsFolder(const CWString& strPath)
{
    std::error_code error;
    return fs::is_directory(fs::path(strPath.ToUtf8()), error);
}

// A static inside the function exists from the first call on, whatever the start-up order. The
// reference lets SetDroppedDVDEntryMaker replace the maker; until then it is empty and
// AddDVDFolder refuses every folder.
std::function<void(CMediaFile& record)>& DVDEntryMaker()
{
    static std::function<void(CMediaFile & record)> s_fnMaker;
    return s_fnMaker;
}

// A VIDEO_TS folder that holds its VIDEO_TS.IFO goes into the list as one DVD entry, as an
// import makes it, and is found again once in the library; false for any other folder, or when
// nothing makes DVD entries.
bool AddDVDFolder(CMediaDatabase& database, const CWString& strFolder, CMediaInfoArray& files, int nAddToLibrary)
{
    const fs::path folder = fs::path(strFolder.ToUtf8()).lexically_normal();
    const std::string strName = (folder.has_filename() ? folder : folder.parent_path()).filename().string();
    if (!DVDEntryMaker() || CWString::FromUtf8(strName).CompareNoCase(u"VIDEO_TS") != 0)
        return false;
    const CWString strIfo = GetDVDIfoFilename(CWString::FromUtf8(folder.string()) + u"/", 0);
    if (strIfo.IsEmpty())
        return false;
    constexpr uint32_t kNotOwnedElsewhere = ~(kSavedBurnOrUpload | kSavedDevice | kSavedListOwn);
    // A DVD already in the database is reused: its key goes into the list and no second record is
    // made. It joins the library only when the caller asked for that.
    if (CMediaFile* pEntry = database.FindFile(DVDEntryNameOfIfo(strIfo), kNotOwnedElsewhere)) {
        if (nAddToLibrary)
            database.EnsureInLibrary(nullptr, pEntry, kSavedInLibrary, kListModeAppend);
        files.Append(pEntry->GetKey());
        return true;
    }
    const int nBefore = files.GetCount();
    database.AddFile(strIfo, &files, nAddToLibrary ? kSavedInLibrary : 0, kListModeAppend, true, true, kAnalyzeNew, 0,
                     0, 0, false);
    // Only the entries appended by this call go through the maker; those from nBefore down belong
    // to earlier paths.
    for (int i = nBefore; i < files.GetCount(); ++i)
        if (CMediaFile* pRecord = files.GetFileAt(i))
            DVDEntryMaker()(*pRecord);
    return true;
}

// The files another program drops go into the library and the payload; a target that takes
// the paths (kDropFilesPaths) gets them unread.
void ReadForeignDrop(CTransferData& transfer, HWND hWnd, std::vector<CWString> aPaths, int nAddOption)
{
    if (nAddOption == kDropFilesPaths) {
        transfer.SetDroppedPaths(std::move(aPaths));
        return;
    }
    // aPaths is a copy, so it survives this clearing even when PrepareDrop took it from the
    // transfer's own list.
    transfer.SetDroppedPaths({});
    CLogScope scope(eLogGeneral, u"PrepareDrop");
    CMediaInfoArray files(GetHVDB());
    transfer.ShowBusy(hWnd, Translate(u"Analyzing files..."));
    CWStringArray astrFolders;
    AddForeignPaths(aPaths, files, nAddOption, transfer.m_nAddToLibrary, astrFolders, [&transfer](int nCount) {
        // The busy display can be absent, and the reading then goes on without progress text.
        CBusyDisplay* pBusy = transfer.GetBusyDisplay();
        if (!pBusy)
            return;
        CWString strText;
        strText.Format(Translate(u"Analyzing files (%d analyzed)").GetString(), nCount);
        pBusy->SetText(strText.View());
    });
    transfer.CopyFilesFrom(files);
    transfer.m_astrNames = astrFolders;
    transfer.Reset(0);
    scope.Log(u"Read %d dropped files", files.GetCount());
}

} // namespace

void HitTestDropPoint(CTransferData& transfer, HWND hWnd, POINT ptClient)
{
    // The flag is set but not cleared here. By the time of the drop the button is up, and
    // ChooseDropAction still has to know that the right button did the dragging.
    if (IsKeyDown(VK_RBUTTON))
        transfer.m_bRightButtonDrag = 1;
    transfer.m_bQuery = 1;
    // Presetting both values keeps the last window's hit from leaking into this one; a window of
    // any other class keeps these defaults.
    transfer.m_nHitItem = 0;
    transfer.m_nInsertionIndex = kTransferNoInsertion;
    const CWString strClass = ClassOf(hWnd);
    if (SameTextNoCase(strClass, WC_LISTVIEWW)) {
        transfer.m_nInsertionIndex = HitTestListView(hWnd, ptClient);
    } else if (SameTextNoCase(strClass, WC_TREEVIEWW)) {
        transfer.m_nHitItem = reinterpret_cast<intptr_t>(HitTestTree(hWnd, ptClient));
    } else if (SameTextNoCase(strClass, kVXReportClassName)) {
        HitTestReport(transfer, hWnd, ptClient);
    }
    POINT ptScreen = ptClient;
    if (hWnd)
        ClientToScreen(hWnd, &ptScreen);
    // The point is kept in screen coordinates because the action menu opens there.
    transfer.m_ptDrop = ptScreen;
}

int HitTestListView(HWND hList, POINT ptClient)
{
    // Returns the row to insert at. Icon view gives the item hit or the count, details view works
    // it out from the visible rows, and other views give the count. In details view -1 means a
    // point on no row and not below the last one.
    const int nCount = static_cast<int>(SendMessageW(hList, LVM_GETITEMCOUNT, 0, 0));
    LVHITTESTINFO info{};
    info.pt = ptClient;
    const int nHit = static_cast<int>(SendMessageW(hList, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)));
    const DWORD nView = static_cast<DWORD>(SendMessageW(hList, LVM_GETVIEW, 0, 0));
    if (nView == LV_VIEW_ICON)
        return nHit >= 0 ? nHit : nCount;
    if (nView != LV_VIEW_DETAILS)
        return nCount;
    if (nHit >= 0)
        return nHit;
    if (nCount == 0)
        return 0;
    const int nTop = static_cast<int>(SendMessageW(hList, LVM_GETTOPINDEX, 0, 0));
    const int nPerPage = static_cast<int>(SendMessageW(hList, LVM_GETCOUNTPERPAGE, 0, 0));
    // With 100 rows, the top row 20 and 10 per page, this is min(99, 29) = 29. With 5 rows from
    // the top it is min(4, 9) = 4, and a point below then gives 5, the end of the list.
    const int nLastVisible = std::min(nCount - 1, nTop + nPerPage - 1);
    RECT rc{};
    // LVM_GETITEMRECT reads from rc.left which rectangle is wanted, so it must be set before the
    // message is sent.
    rc.left = LVIR_BOUNDS;
    SendMessageW(hList, LVM_GETITEMRECT, static_cast<WPARAM>(nLastVisible), reinterpret_cast<LPARAM>(&rc));
    return ptClient.y >= rc.bottom - kDropBelowLastRowPixels ? nLastVisible + 1 : -1;
}

// Tries the transfer's actions in order and keeps those the host accepts. A match with the preset
// action or the Ctrl key settles the choice at once. Without bInteractive the first accepted
// action is taken and no menu appears.
STransferAction ChooseDropAction(CTransferData& transfer, HWND hWnd, IDropActionHost& host, bool bInteractive)
{
    std::vector<STransferAction> aCandidates;
    bool bStop = false;
    const std::vector<STransferAction> aActions = transfer.GetActions();
    for (size_t i = 0; i < aActions.size() && !bStop; ++i) {
        const STransferAction& action = aActions[i];
        // The host judges the action set in the transfer, so it must be set before
        // ExecuteTransfer. HitTestDropPoint has set m_bQuery by then when the call comes from
        // PrepareDrop.
        transfer.SetDropAction(action);
        if (!host.ExecuteTransfer(transfer))
            continue;
        // The preset action ends the search: the list is cleared and this action is added below,
        // so it is the only candidate.
        if (action.strText == transfer.GetPresetAction().strText) {
            bStop = true;
            aCandidates.clear();
        } else if (transfer.m_bModifier && transfer.m_bFromDrag && !transfer.m_bRightButtonDrag) {
            // In a left-button drag from inside the program Ctrl means Copy and no Ctrl means
            // Move. If the host rejects the matching action, the others stay as candidates.
            const bool bCtrl = IsKeyDown(VK_CONTROL);
            if ((bCtrl && action.strText == u"Copy") || (!bCtrl && action.strText == u"Move")) {
                bStop = true;
                aCandidates.clear();
            }
        }
        aCandidates.push_back(action);
    }
    STransferAction chosen;
    if (bInteractive) {
        // A right-button drag shows the menu even for a single action.
        if (aCandidates.size() == 1 && !transfer.m_bRightButtonDrag)
            chosen = aCandidates.front();
        else if (!aCandidates.empty())
            chosen = AskForDropAction(aCandidates, hWnd, transfer.m_ptDrop);
    } else if (!aCandidates.empty()) {
        chosen = aCandidates.front();
    }
    transfer.m_bSeveralActions = aCandidates.size() > 1 ? 1 : 0;
    // The loop left the last action tried in the transfer, so the chosen one has to be put back.
    // An empty one is stored when nothing was accepted or the user cancelled.
    transfer.SetDropAction(chosen);
    return chosen;
}

bool PrepareDrop(IDropActionHost& host, CTransferData& transfer, HWND hWnd, IDataObject* pData, POINT ptClient)
{
    HitTestDropPoint(transfer, hWnd, ptClient);
    if (ChooseDropAction(transfer, hWnd, host, true).strText.IsEmpty())
        return false;
    if (!host.ConfirmTransfer(transfer))
        return false;
    // A drag from inside the program has filled the transfer already, so only foreign data is
    // read. This waits for the confirmation because reading can add files to the database.
    if (!transfer.m_bFilled && (pData || !transfer.GetDroppedPaths().empty()))
        ReadForeignDrop(transfer, hWnd, pData ? ReadDroppedPaths(pData) : transfer.GetDroppedPaths(),
                        host.GetDropFileMode(transfer));
    transfer.m_bFilled = 1;
    transfer.m_bQuery = 0;
    return true;
}

std::vector<CWString> ReadDroppedPaths(IDataObject* pData)
{
    std::vector<CWString> aPaths;
    STGMEDIUM medium{};
    if (!pData)
        return aPaths;
    // A file-drop block is preferred. Text is the fallback and counts as one path as a whole,
    // trimmed at both ends; blank text gives no path.
    if (ReadGlobalFormat(pData, CF_HDROP, medium)) {
        ReadDropFiles(medium.hGlobal, aPaths);
        ReleaseStgMedium(&medium);
    } else if (ReadGlobalFormat(pData, CF_UNICODETEXT, medium)) {
        CWString strPath = ReadBlockText(medium.hGlobal);
        strPath.Trim();
        if (strPath.IsNotEmpty())
            aPaths.push_back(strPath);
        ReleaseStgMedium(&medium);
    }
    return aPaths;
}

void SetDroppedDVDEntryMaker(std::function<void(CMediaFile& record)> fnMaker)
{
    DVDEntryMaker() = std::move(fnMaker);
}

void AddForeignPaths(const std::vector<CWString>& aPaths, CMediaInfoArray& files, int nAddOption, int nAddToLibrary,
                     CWStringArray& astrFolders, const std::function<void(int)>& fnProgress)
{
    // The list's own database comes first and the main one second; with neither, nothing is added.
    HVDB* pDatabase = files.GetDatabase() ? files.GetDatabase() : GetHVDB();
    CMediaDatabase* pMediaDatabase = pDatabase ? pDatabase->GetMFDB() : nullptr;
    if (!pMediaDatabase)
        return;
    for (const CWString& strPath : aPaths) {
        // The DVD test must precede the plain folder branch, which would otherwise walk into the
        // folder and add its files one by one.
        if (IsFolder(strPath) && AddDVDFolder(*pMediaDatabase, strPath, files, nAddToLibrary)) {
            // A DVD folder is one entry, never its IFOs and VOBs.
        } else if (IsFolder(strPath)) {
            const CWString strRelative = RelativeFolderOf(strPath);
            astrFolders.Add(strRelative);
            AddDroppedFolder(strPath, files, nAddOption, nAddToLibrary, strRelative, astrFolders);
        } else {
            AddOneFile(*pMediaDatabase, strPath, files, nAddOption, nAddToLibrary);
        }
        // Reported once per dropped path, not per file: a folder of 200 files moves the count in
        // one step, after the whole folder is read.
        if (fnProgress)
            fnProgress(files.GetCount());
    }
}

// Walks one folder level and calls itself for subfolders. strRelative is the folder's place below
// the dropped one, ending in "\"; files added straight from a folder are tagged with it, so their
// place in the tree can be told later.
void AddDroppedFolder(const CWString& strFolder, CMediaInfoArray& files, int nAddOption, int nAddToLibrary,
                      const CWString& strRelative, CWStringArray& astrFolders)
{
    HVDB* pDatabase = files.GetDatabase() ? files.GetDatabase() : GetHVDB();
    CMediaDatabase* pMediaDatabase = pDatabase ? pDatabase->GetMFDB() : nullptr;
    std::error_code error;
    fs::directory_iterator it(fs::path(strFolder.ToUtf8()), error);
    if (!pMediaDatabase || error)
        return;
    // The entries are gathered first and then sorted, because a directory iterator promises no
    // order. If reading fails part way, the entries found so far are still used.
    std::vector<fs::directory_entry> aEntries;
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error)
            break;
        aEntries.push_back(*it);
    }
    std::sort(aEntries.begin(), aEntries.end(),
              [](const fs::directory_entry& a, const fs::directory_entry& b) { return a.path() < b.path(); });
    for (const fs::directory_entry& entry : aEntries) {
        const CWString strPath = CWString::FromUtf8(entry.path().string());
        // Links to folders are skipped, since one that points back up the tree would make the
        // recursion endless. Links to files are added like files.
        if (entry.is_symlink(error) && entry.is_directory(error))
            continue;
        if (entry.is_directory(error) && AddDVDFolder(*pMediaDatabase, strPath, files, nAddToLibrary)) {
            files.SetFilePropertyAt(files.GetCount() - 1, kDropPathField, strRelative);
            continue;
        }
        if (entry.is_directory(error)) {
            // In "Album\" the subfolder "CD1" becomes "Album\CD1\". It is listed before the
            // recursion, so a parent always precedes its subfolders in astrFolders.
            const CWString strSub = strRelative + CWString::FromUtf8(entry.path().filename().string()) + u"\\";
            astrFolders.Add(strSub);
            AddDroppedFolder(strPath, files, nAddOption, nAddToLibrary, strSub, astrFolders);
            continue;
        }
        const int nBefore = files.GetCount();
        AddOneFile(*pMediaDatabase, strPath, files, nAddOption, nAddToLibrary);
        // The loop tags whatever AddOneFile appended, be it one entry, several or none.
        for (int i = nBefore; i < files.GetCount(); ++i)
            files.SetFilePropertyAt(i, kDropPathField, strRelative);
    }
}

CWString ReadBlockText(HGLOBAL hBlock)
{
    const auto* pszText = static_cast<const char16_t*>(GlobalLock(hBlock));
    if (!pszText)
        return {};
    const size_t nUnits = GlobalSize(hBlock) / sizeof(char16_t);
    size_t nLength = 0;
    // The block's size bounds the search, so text without a terminator is not read past its end,
    // and anything after the first null is ignored. A block of 8 bytes is 4 units; with a null in
    // the third, the length is 2.
    while (nLength < nUnits && pszText[nLength])
        ++nLength;
    CWString strText(std::u16string_view(pszText, nLength));
    GlobalUnlock(hBlock);
    return strText;
}

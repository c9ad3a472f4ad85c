/*
 * Takes a drop from the first note of its position to the point where the host may act on it.
 * PerformDrop sets the order: mark the transfer query-only, let the host fill in choices, try each
 * against the host, ask for confirmation, and only then read outside files, so a cancelled menu or
 * a veto adds nothing to the library. The query-only flag in the transfer is the state the steps
 * share; it is cleared last, which turns the host's next ExecuteTransfer from a question into an
 * action.
 */
#include "ui/main/drop/DropMachinery.h"

#include <vector>

#include "app/startup/CommandLineFiles.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "platform/base/GlobalMemory.h"
#include "platform/shell/DragDrop.h"
#include "platform/shell/DragDropFiles.h"
#include "platform/window/Clipboard.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Monitors.h"
#include "system/log/LogScope.h"
#include "system/tools/Translation.h"
#include "ui/framework/kit/Menu.h"
#include "ui/framework/WndRef.h"
#include "ui/main/drop/DropTargetHost.h"

namespace {

// Every candidate shares this one id; the item's value, its index in the list, tells them apart.
constexpr int kDropMenuChoice = 1000;
constexpr int kDropMenuCancel = -1;

// The user's pick among the candidates; None when the menu was cancelled.
SDropChoice AskForDropChoice(const std::vector<SDropChoice>& aCandidates, HWND hWnd, POINT ptScreen)
{
    LogLine(eLogGeneral, u"ChooseDropAction", u"Asking which of %d actions to take",
            static_cast<int>(aCandidates.size()));
    // A drag from another program can leave that program in the foreground, so the target window
    // is brought forward before the menu opens.
    if (hWnd)
        SetForegroundWindow(hWnd);
    VXMenu menu;
    VXMenuLevel* pRoot = menu.SetOwner(VXWndRef::FromHwnd(hWnd), nullptr);
    for (size_t i = 0; i < aCandidates.size(); ++i)
        pRoot->AddItem(kDropMenuChoice, Translate(aCandidates[i].strText), 0, static_cast<int>(i));
    pRoot->AddSeparator();
    pRoot->AddItem(kDropMenuCancel, Translate(u"Cancel"));
    VXMenuResult result;
    menu.TrackAt(result, ptScreen.x, ptScreen.y);
    const int nPicked = result.m_anValues.GetCount() > 0 ? result.m_anValues[result.m_anValues.GetCount() - 1] : -1;
    // Both id and index must fit: with three candidates only 0 to 2 pass, while Cancel fails on
    // its id and an empty result on its -1.
    if (result.m_nId != kDropMenuChoice || nPicked < 0 || nPicked >= static_cast<int>(aCandidates.size()))
        return SDropChoice{};
    return aCandidates[static_cast<size_t>(nPicked)];
}

// On true the medium holds a global memory handle that the caller must free with ReleaseStgMedium.
bool ReadGlobalFormat(IDataObject* pData, CLIPFORMAT cfFormat, STGMEDIUM& medium)
{
    FORMATETC format = MakeFormatEtc(cfFormat);
    medium = STGMEDIUM{};
    return SUCCEEDED(pData->GetData(&format, &medium)) && medium.tymed == TYMED_HGLOBAL && medium.hGlobal;
}

// A file list wins over text: once CF_HDROP is delivered the text is not tried, even if the list
// yields no path.
std::vector<CWString> DroppedPaths(IDataObject* pData)
{
    std::vector<CWString> aPaths;
    STGMEDIUM medium{};
    if (ReadGlobalFormat(pData, CF_HDROP, medium)) {
        ReadDropFiles(medium.hGlobal, aPaths);
        ReleaseStgMedium(&medium);
        return aPaths;
    }
    if (ReadGlobalFormat(pData, CF_UNICODETEXT, medium)) {
        const auto* pszText = static_cast<const char16_t*>(GlobalLock(medium.hGlobal));
        // The block's size bounds the scan, since the text may lack a terminator, and the first
        // zero ends it, since the block may be larger than the text. A 16-byte block gives 8
        // units; a zero at index 4 leaves a path of 4 characters.
        const size_t nUnits = GlobalSize(medium.hGlobal) / sizeof(char16_t);
        if (pszText) {
            size_t nLength = 0;
            while (nLength < nUnits && pszText[nLength])
                ++nLength;
            CWString strPath(std::u16string_view(pszText, nLength));
            strPath.Trim();
            if (strPath.IsNotEmpty())
                aPaths.push_back(strPath);
            GlobalUnlock(medium.hGlobal);
        }
        ReleaseStgMedium(&medium);
    }
    return aPaths;
}

void AddDroppedFile(CMediaDatabase& database, const CWString& strPath, int nFileMode, CMediaInfoArray& files)
{
    database.AddFile(strPath, &files, kSavedInLibrary, kListModeAppend, true, nFileMode != kDropFilesMedia, kAnalyzeNew,
                     0, 0, 0, false);
}

} // namespace

void PrepareDropTarget(CDropTransfer& transfer, HWND hWnd, POINT ptClient)
{
    transfer.SetQueryOnly(true);
    transfer.SetChosen(SDropChoice{});
    // The flag is only ever set here, not cleared: the button may already be up when the drop
    // arrives, so what an earlier call noted during the drag must survive.
    if (GetKeyState(VK_RBUTTON) & 0x8000)
        transfer.SetRightButtonDrag(true);
    if (hWnd)
        ClientToScreen(hWnd, &ptClient);
    transfer.SetDropPoint(ptClient);
}

SDropChoice ChooseDropAction(CDropTransfer& transfer, HWND hWnd, CDropTargetHost& host, bool bMenu)
{
    const bool bWasQueryOnly = transfer.IsQueryOnly();
    transfer.SetQueryOnly(true);
    std::vector<SDropChoice> aCandidates;
    // Runs over a copy, because the host receives the transfer by non-const reference and could
    // alter its choices meanwhile.
    for (const SDropChoice& choice : std::vector<SDropChoice>(transfer.GetChoices())) {
        transfer.SetChosen(choice);
        if (host.ExecuteTransfer(transfer))
            aCandidates.push_back(choice);
    }
    transfer.SetQueryOnly(bWasQueryOnly);
    SDropChoice chosen;
    if (!aCandidates.empty()) {
        // A single accepted action runs without a menu on a left-button drag, but a right-button
        // drag still gets the menu.
        if (!bMenu || (aCandidates.size() == 1 && !transfer.IsRightButtonDrag()))
            chosen = aCandidates.front();
        else
            chosen = AskForDropChoice(aCandidates, hWnd, transfer.GetDropPoint());
    }
    // Counts accepted actions, not offered ones: three offered with one accepted gives false.
    transfer.SetSeveralChoices(aCandidates.size() > 1);
    transfer.SetChosen(chosen);
    return chosen;
}

bool PerformDrop(CDropTargetHost& host, CDropTransfer& transfer, HWND hWnd, IDataObject* pData, POINT ptClient)
{
    PrepareDropTarget(transfer, hWnd, ptClient);
    host.FillTransferChoices(transfer);
    if (ChooseDropAction(transfer, hWnd, host, true).eAction == EDropAction::None)
        return false;
    if (!host.ConfirmTransfer(transfer))
        return false;
    // Files already in the transfer are kept; the data object is read only when there are none.
    if (pData && (!transfer.HasFiles() || transfer.GetFiles()->GetCount() == 0))
        ReadDroppedFiles(pData, host.GetDropFileMode(transfer), *transfer.GetFiles());
    transfer.SetQueryOnly(false);
    return true;
}

void ResetTransfer(CDropTransfer& transfer, bool bFull)
{
    transfer.Reset(bFull);
}

// Returns the growth of the list, not the number of paths: 5 entries before and 8 after give 3,
// even if they came from one folder. Without a data object or an open library it returns 0.
int ReadDroppedFiles(IDataObject* pData, int nFileMode, CMediaInfoArray& files)
{
    HVDB* pDatabase = GetHVDB();
    CMediaDatabase* pMediaDatabase = pDatabase ? pDatabase->GetMFDB() : nullptr;
    if (!pData || !pMediaDatabase)
        return 0;
    const int nBefore = files.GetCount();
    for (const CWString& strPath : DroppedPaths(pData)) {
        if (CheckCommandLineFile(strPath).eState == ECommandLineFile::Folder) {
            for (const CWString& strFile : ListFolderMediaFiles(strPath))
                AddDroppedFile(*pMediaDatabase, strFile, nFileMode, files);
        } else {
            AddDroppedFile(*pMediaDatabase, strPath, nFileMode, files);
        }
    }
    return files.GetCount() - nBefore;
}

// CZNFileListCtrl: removing and deleting rows, copying and moving disk files, importing, the
// location and stack commands, renaming and writing cell values.

#include <algorithm>

#include "library/root/HVDB.h"
#include "library/stacks/FileStackHelper.h"
#include "library/stacks/StackIndicator.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/window/Window.h"
#include "ui/framework/filelist/FileListCommandRules.h"
#include "ui/framework/filelist/FileListCtrl.h"
#include "ui/framework/filelist/FileListOpsServices.h"
#include "ui/framework/filelist/FileOperations.h"

namespace {

// Values for SendUpdateView: the first after rows were deleted, the second after a stack command
// changed something.
constexpr intptr_t kFileOpsUpdateAfterDelete = 0x16;
constexpr intptr_t kFileOpsUpdateReload = 0x10;

} // namespace

// Deletes through DeleteListFiles, then takes out of the list only those rows whose files were
// really removed.
int CZNFileListCtrl::DeleteSelected()
{
    if (!m_options.m_bRemovingAllowed)
        return 1;
    CMediaInfoArray files(m_pLibrary);
    std::vector<int> anRows;
    // The rows are collected beside the files, so that the result keys can be matched to rows
    // further down.
    if (CollectFiles(files, kCollectSelected, &anRows, true) == 0)
        return 1;
    IFileListOpsServices& services = GetFileListOpsServices();
    const SListDeleteResult result = DeleteListFiles(files, GetHwnd(), services.GetDeleteFilesDialog());
    // Errors are reported even when some files were removed, since a deletion can succeed in part.
    services.ReportErrors(u"Delete", result.m_aErrors);
    if (!result.m_anRemovedKeys.empty()) {
        // Rows whose file stayed (its disk file could not go) stay selected out of the removal.
        if (result.m_anRemovedKeys.size() != anRows.size()) {
            // With three rows selected and two keys removed, the row whose key is not found here
            // is deselected, leaving two for RemoveSelectedRows. This must happen before that
            // call, because it shifts the row numbers.
            CMediaInfoArray removed(m_pLibrary);
            for (int nKey : result.m_anRemovedKeys)
                removed.Append(nKey);
            VXItemViewUpdate update(*this);
            for (int nRow : anRows) {
                if (removed.FindKey(m_aFiles.GetKeyAt(nRow)) < 0)
                    SelectItem(GetFileItem(nRow), 1, 0, 0);
            }
        }
        RemoveSelectedRows();
        // An empty list under an active search only means that nothing matches any more, so the
        // emptied view is shown only when no search is set.
        const bool bNoSearch = !m_pViewInfo || m_pViewInfo->GetSearch().IsEmpty();
        if (m_aFiles.GetCount() == 0 && bNoSearch)
            services.ShowEmptiedView(GetHwnd());
        else
            SendUpdateView(kFileOpsUpdateAfterDelete);
    }
    if (GetHwnd())
        SetFocus(GetHwnd());
    return 1;
}

// Works on the current selection, takes entries out of the list only, and selects a neighbouring
// row afterwards.
void CZNFileListCtrl::RemoveSelectedRows()
{
    std::vector<int> anRows = GetSelectedRows();
    if (anRows.empty())
        return;
    // Taken before sorting, so it is the first row in the order GetSelectedRows gives.
    const int nFirst = anRows.front();
    std::sort(anRows.begin(), anRows.end());
    // One pass keeps the entries that stay, in order: no shifting per removed row.
    std::vector<int> anKeep;
    // The subtraction relies on the selected rows being distinct and within the list.
    anKeep.reserve(static_cast<size_t>(m_aFiles.GetCount()) - anRows.size());
    size_t nNext = 0;
    for (int nRow = 0; nRow < m_aFiles.GetCount(); ++nRow) {
        // Both sequences ascend, so one cursor is enough. With five files and rows 1 and 3
        // selected, anKeep becomes 0, 2, 4.
        if (nNext < anRows.size() && anRows[nNext] == nRow) {
            ++nNext;
            continue;
        }
        anKeep.push_back(nRow);
    }
    m_aFiles.ReorderEntries(anKeep);
    // The items are rebuilt after the entries move, because the item fetched below must belong to
    // the new order.
    RebuildItems();
    const int nCount = m_aFiles.GetCount();
    if (nCount == 0)
        return;
    // The selection stays at the same position where possible: removing row 1 selects the file
    // that moved up into it, while removing the last of five rows clamps 4 to 3.
    const int nFocus = std::max(std::min(nFirst, nCount - 1), 0);
    VXViewItem* pItem = GetFileItem(nFocus);
    SelectItem(pItem, 0, 1, 1);
    SetCaretItem(pItem, 1, 1);
}

int CZNFileListCtrl::CopyOrMoveSelected(bool bMove)
{
    CMediaInfoArray files(m_pLibrary);
    // With nothing selected, the whole list is taken.
    if (CollectFiles(files, kCollectSelectedOrAll, nullptr, true) == 0)
        return 1;
    IFileListOpsServices& services = GetFileListOpsServices();
    // The callbacks ask about replacing an existing target and add folders to the library. They
    // hold the services by reference.
    const SCopyOrMoveResult result = CopyOrMoveToChosenFolder(
        files, bMove ? EDiskTransferKind::Move : EDiskTransferKind::Copy, GetHwnd(),
        [&services](const CWString& strTarget) { return services.AskReplaceFile(strTarget); },
        [&services](const CWStringArray& aFolders) { services.AddLibraryFolders(aFolders); });
    // If the operation did not run, there is nothing to report or refresh.
    if (!result.m_bRan)
        return 1;
    services.ReportErrors(bMove ? u"Move Files" : u"Copy Files", result.m_aErrors);
    if (GetHwnd())
        ::PostMessageW(GetHwnd(), WM_HVCOMMAND, HVC_UPDATE_VIEW, 0);
    return 1;
}

int CZNFileListCtrl::ImportSelected()
{
    CMediaInfoArray files(m_pLibrary);
    if (CollectFiles(files, kCollectSelectedOrAll, nullptr, true) > 0)
        GetFileListOpsServices().ImportFiles(files);
    return 1;
}

int CZNFileListCtrl::ShowLocationOrTool(int nParam)
{
    int nFirst = -1;
    GetSelectionStart(&nFirst, nullptr);
    // nFirst stays negative when nothing is selected.
    if (nFirst < 0)
        return 1;
    CMediaInfoArray file(m_pLibrary);
    file.CopyEntry(m_aFiles, nFirst);
    // -1 and -2 select a location display, passed on as 1 and 0. Any other value is passed through
    // as the last argument, with -1 in the display's place.
    if (nParam == -1 || nParam == -2)
        GetFileListOpsServices().ShowFileLocation(GetHwnd(), file, nParam == -1 ? 1 : 0, -1);
    else
        GetFileListOpsServices().ShowFileLocation(GetHwnd(), file, -1, nParam);
    return 1;
}

CWString CZNFileListCtrl::GetFileStackText(int nRow)
{
    const int nFile = nRow >= 0 ? GetRowFileIndex(nRow) : -1;
    // A negative or out-of-range row passes null to GetStackDescription instead of indexing past
    // the shown files.
    const bool bShown = nFile >= 0 && nFile < GetShownFiles().GetCount();
    return CStackIndicator::GetStackDescription(bShown ? GetShownFiles().GetFileAt(nFile) : nullptr);
}

// A negative command is a query: -26020 asks whether 26020 is available and changes nothing, while
// 26020 runs it. Codes outside the range, or a missing library, return 0.
int CZNFileListCtrl::OnStackCommand(int nCommand, LPARAM nArgument)
{
    const bool bQuery = nCommand < 0;
    const int nCode = bQuery ? -nCommand : nCommand;
    if (nCode < 26014 || nCode > 26022 || !m_pLibrary)
        return 0;
    CMediaInfoArray files(m_pLibrary);
    // Only 26018 can fall back to the whole list; the other commands work on the selection.
    CollectFiles(files, nCode == 26018 ? kCollectSeveralOrAll : kCollectSelected, nullptr, true);
    CFileStackHelper stacks(m_pLibrary);
    int nFirst = -1;
    GetSelectionStart(&nFirst, nullptr);
    CMediaFile* pFirst = nFirst >= 0 ? m_aFiles.GetFileAt(nFirst) : nullptr;
    // A stack top of -1 marks a file that belongs to no stack.
    const auto fnInStack = [](CMediaFile* pFile) { return pFile && CFileStackHelper::ReadStackTop(pFile) != -1; };
    const auto fnAnyInStack = [&]() {
        for (int i = 0; i < files.GetCount(); ++i) {
            if (fnInStack(files.GetFileAt(i)))
                return true;
        }
        return false;
    };
    const auto fnAnswer = [](bool bAvailable) { return bAvailable ? kCommandAvailable : kCommandUnavailable; };
    // Set by the commands that alter stacks; it alone decides whether the view is reloaded at the
    // end.
    bool bChanged = false;
    switch (nCode) {
    case 26015:
        // Available only for a stacked file that is not already the top of its stack.
        if (bQuery)
            return fnAnswer(fnInStack(pFirst) && !CFileStackHelper::IsStackTop(pFirst));
        if (fnInStack(pFirst) && stacks.LoadStack(pFirst->GetKey(), false) == 1)
            bChanged = stacks.WriteStack(pFirst) != 0;
        break;
    case 26016:
    case 26017: {
        // Queries look for at least one file in the opposite state: 0 needs an expanded stack
        // file, 1 a collapsed one.
        const int nView = nCode == 26016 ? 0 : 1;
        if (bQuery) {
            bool bAvailable = false;
            for (int i = 0; i < files.GetCount() && !bAvailable; ++i) {
                CMediaFile* pFile = files.GetFileAt(i);
                bAvailable = fnInStack(pFile) &&
                             (nView == 0 ? CFileStackHelper::IsExpanded(pFile) : CFileStackHelper::IsCollapsed(pFile));
            }
            return fnAnswer(bAvailable);
        }
        bChanged = stacks.SetStacksView(&files, nView) != 0;
        break;
    }
    case 26018: {
        if (bQuery)
            return kCommandAvailable;
        CWStringArray aFields;
        // The argument narrows the grouping: 0 stacks by Name alone, 1 by Artist, Album and Name,
        // and 2 adds Track # before Name.
        if (nArgument >= 1) {
            aFields.Add(u"Artist");
            aFields.Add(u"Album");
        }
        if (nArgument == 2)
            aFields.Add(u"Track #");
        aFields.Add(u"Name");
        bChanged = stacks.StackByFields(aFields, files);
        break;
    }
    case 26019:
        if (bQuery)
            return kCommandAvailable;
        stacks.CheckStacks(files);
        return 1;
    case 26020: {
        if (bQuery)
            return fnAnswer(files.GetCount() >= 2);
        if (files.GetCount() < 2)
            return 1;
        // The argument is a row of the list and names the top file. If it is out of range, the
        // first collected file becomes the top.
        const int nTopKey = nArgument >= 0 && nArgument < m_aFiles.GetCount()
                                ? m_aFiles.GetKeyAt(static_cast<int>(nArgument))
                                : files.GetKeyAt(0);
        bChanged = stacks.StackFiles(files, nTopKey) != 0;
        break;
    }
    case 26021:
        if (bQuery)
            return fnAnswer(fnAnyInStack());
        bChanged = stacks.UnstackFiles(files) != 0;
        break;
    case 26022: {
        int nStacked = 0, nTops = 0, nStacks = 0, nUnstacked = 0;
        stacks.GetStackStatistics(&files, nStacked, nTops, nStacks, nUnstacked);
        // Needs exactly one stack plus something to add: three files of one stack and two loose
        // ones qualify, files from two stacks do not.
        if (bQuery)
            return fnAnswer(nStacks == 1 && nUnstacked > 0);
        if (!pFirst || pFirst->GetSourceKind() != kSourceLibrary)
            return 1;
        CMediaFile* pStacked = nullptr;
        // The first stacked file found identifies the stack that the loose files will join.
        for (int i = 0; i < files.GetCount() && !pStacked; ++i) {
            if (fnInStack(files.GetFileAt(i)))
                pStacked = files.GetFileAt(i);
        }
        if (!pStacked || stacks.LoadStack(pStacked->GetKey(), false) != 1)
            return 1;
        for (int i = 0; i < files.GetCount(); ++i) {
            // AddToStack stands left of the "or", so an earlier success does not skip the
            // remaining files.
            if (CMediaFile* pFile = files.GetFileAt(i); pFile && !fnInStack(pFile))
                bChanged = stacks.AddToStack(pFile) != 0 || bChanged;
        }
        break;
    }
    default: // 26014: the stacks are shown by the view tab.
        if (bQuery)
            return kCommandAvailable;
        GetFileListOpsServices().ShowFileLocation(GetHwnd(), files, 2, -1);
        return 1;
    }
    if (bChanged)
        SendUpdateView(kFileOpsUpdateReload);
    return 1;
}

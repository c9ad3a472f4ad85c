// CZNFileListCtrl: dragging files out, drops delegated to the view, the clipboard, and editing
// tag values in cells.

#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/fields/ValueChoices.h"
#include "library/organise/FileColumnFactory.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/shell/DragDrop.h"
#include "platform/window/Window.h"
#include "system/files/FileName.h"
#include "system/modules/FieldNames.h"
#include "system/tools/Skinning.h"
#include "ui/framework/controls/Edit.h"
#include "ui/framework/filelist/FileListCommandRules.h"
#include "ui/framework/filelist/FileListCtrl.h"
#include "ui/framework/filelist/FileListOpsServices.h"
#include "ui/framework/filelist/FileListTransfer.h"

namespace {

// Values DropFileList and PasteFromClipboard hand to SendUpdateView: the first follows a drop back
// onto the same list, the second a drop or paste that came from elsewhere.
constexpr intptr_t kDragUpdateNothing = 0;
constexpr intptr_t kDragUpdateReload = 0x10;
// Goes out as the parameter of the HVC_UPDATE_VIEW message that CommitEdit posts.
constexpr intptr_t kEditUpdatePresenters = 2;
// A view's DropFiles answer when it finished the drop itself.
constexpr int kDropFinished = 2;

// Confirms a change group that is still open, so a drag does not start in the middle of one. A
// null library or map, or no open group, makes this a no-op.
void DragEndChangeGroup(HVDB* pLibrary)
{
    CMediaFileMap* pMap = pLibrary ? pLibrary->GetFileMap() : nullptr;
    if (pMap && pMap->IsChangeGroupOpen())
        pMap->ConfirmChangeGroup(-1);
}

// Files that are null or have no local path are left out, so the result can be shorter than the
// file list and its positions must not be matched against the keys in DragTransferOf.
std::vector<CWString> DragPathsOf(const CMediaInfoArray& files)
{
    std::vector<CWString> aPaths;
    for (int i = 0; i < files.GetCount(); ++i) {
        if (CMediaFile* pFile = files.GetFileAt(i)) {
            const CWString strPath = CFileName(pFile->GetString(kFieldFilename)).GetLocalPath();
            if (strPath.IsNotEmpty())
                aPaths.push_back(strPath);
        }
    }
    return aPaths;
}

// Packs the files as keys, in list order. The window and library are stored as plain integers for
// identification, and the mode travels along so that a paste can tell copy (1) from cut (0).
SFileListTransfer DragTransferOf(HWND hList, HVDB* pLibrary, const CMediaInfoArray& files, int nMode)
{
    SFileListTransfer transfer;
    // DropFileList compares this with its own window to recognise a drop that started in the same
    // list.
    transfer.m_nSourceList = reinterpret_cast<uintptr_t>(hList);
    transfer.m_nLibrary = reinterpret_cast<uintptr_t>(pLibrary);
    transfer.m_nMode = nMode;
    for (int i = 0; i < files.GetCount(); ++i)
        transfer.m_anKeys.push_back(files.GetKeyAt(i));
    return transfer;
}

} // namespace

// ---- Dragging

int CZNFileListCtrl::BeginDrag(const VXItemList& items)
{
    DragEndChangeGroup(m_pLibrary);
    if (GetHwnd())
        SetFocus(GetHwnd());
    // With dragging not allowed, or with no data to drag, this whole block is skipped and only the
    // base class call below runs.
    if (IsDragAllowed()) {
        CMediaInfoArray files(m_pLibrary);
        std::vector<int> anRows;
        if (CComPtr<IDataObject> spData = MakeDragData(files, anRows)) {
            // A registered transfer service runs the drag itself and also gets the rows and drag
            // value. The plain OLE drag below is the fallback.
            if (IFileListTransfers* pTransfers = GetFileListTransfers()) {
                pTransfers->DragFiles(*this, files, anRows, GetDragValue(), spData.Get());
            } else {
                CComPtr<CDropSource> spSource = MakeRef<CDropSource>();
                DWORD nEffect = DROPEFFECT_NONE;
                // DoDragDrop blocks until the user drops or cancels. The effect it reports is not
                // read afterwards, so this method removes no rows after a move.
                DoDragDrop(spData.Get(), spSource.Get(), DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK, &nEffect);
            }
        }
    }
    return VXViewListCtrl::BeginDrag(items);
}

// Fills both output arguments for BeginDrag, which passes them on to the transfer service. A null
// result means there is nothing to drag.
CComPtr<IDataObject> CZNFileListCtrl::MakeDragData(CMediaInfoArray& files, std::vector<int>& anRows)
{
    if (CollectFiles(files, kCollectSelected, &anRows, true) <= 0)
        return {};
    // This step can change the list, both its contents and its database, so the count is tested
    // again and the database is taken from the files instead of from m_pLibrary.
    PrepareFilesToOpen(files);
    if (files.GetCount() <= 0)
        return {};
    // The keys are of the database the files now belong to, which a drop reads them in.
    return MakeFileListData(DragTransferOf(GetHwnd(), files.GetDatabase(), files, 1), DragPathsOf(files));
}

// ---- Dropping

DWORD CZNFileListCtrl::DecideDrop(IDataObject* pData, DWORD nKeys, POINT ptClient, int& nRow)
{
    UINT nFlags = 0;
    // The row is set before any return, so the caller has it even when the drop is refused.
    nRow = HitTestPoint(ptClient, &nFlags);
    if (!m_pViewInfo)
        return DROPEFFECT_COPY;
    SFileListTransfer transfer;
    // Data that carries no file list is refused, as is any drop while the view says it cannot take
    // one.
    if (!ReadFileListData(pData, transfer) || !m_pViewInfo->CanDrop())
        return DROPEFFECT_NONE;
    // The key state first picks one of the three effects, then the view turns that into the final
    // feedback.
    return m_pViewInfo->DragOverFeedback(
        StandardDropEffect(nKeys, DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK));
}

// The keys are ignored because the effect has already been chosen; only the row under the point is
// still to be found.
HRESULT CZNFileListCtrl::DropData(IDataObject* pData, DWORD /*nKeys*/, POINT ptClient, DWORD nEffect)
{
    UINT nFlags = 0;
    return DropFileList(pData, HitTestPoint(ptClient, &nFlags), nEffect);
}

// Shared end of a mouse drop and a paste. The view does the actual work, and its answer decides
// what follows: 0 gives S_FALSE, kDropFinished gives S_OK without touching the list, and other
// answers go on to the selection or refresh step.
HRESULT CZNFileListCtrl::DropFileList(IDataObject* pData, int nRow, DWORD nEffect)
{
    SFileListTransfer transfer;
    // Dropping needs a view, and the view is offered file lists only.
    if (!m_pViewInfo || !ReadFileListData(pData, transfer))
        return S_FALSE;
    CMediaInfoArray files(m_pLibrary);
    // Files are appended in transfer order, so the view receives them in the order they had in the
    // source.
    for (int nKey : transfer.m_anKeys)
        files.Append(nKey);
    const int nAnswer = m_pViewInfo->DropFiles(files, nRow, nEffect);
    if (nAnswer == 0)
        return S_FALSE;
    if (nAnswer == kDropFinished)
        return S_OK;
    // A drop within the same list moves the selection to the target row. A drop from another list,
    // or a paste, whose source is set to 0, asks for a reload instead, if the list wants one.
    if (transfer.m_nSourceList == reinterpret_cast<uintptr_t>(GetHwnd())) {
        // The old selection goes first; with a negative row, or one that has no item, nothing is
        // selected in its place.
        SelectAll(0);
        // A grouped list's rows include its headings.
        if (VXViewItem* pItem = nRow >= 0 ? GetItemByIndex(nRow) : nullptr) {
            SelectItem(pItem, 0, 1, 1);
            SetCaretItem(pItem, 1, 0);
        }
        SendUpdateView(kDragUpdateNothing);
    } else if (ShouldUpdateAfterDrop()) {
        SendUpdateView(kDragUpdateReload);
    }
    return S_OK;
}

// ---- Clipboard

int CZNFileListCtrl::PutOnClipboard(int nMode)
{
    // The answer is 1 here as well as after a successful copy, so callers cannot read from it
    // whether the clipboard changed.
    if (!m_options.m_bClipboardAllowed)
        return 1;
    // A transfer service takes over completely, and only learns whether this is a copy. The code
    // below runs only without one.
    if (IFileListTransfers* pTransfers = GetFileListTransfers())
        return pTransfers->CopyListItems(*this, nMode == 1);
    CMediaInfoArray files(m_pLibrary);
    // An empty selection leaves the clipboard as it was.
    if (CollectFiles(files, kCollectSelected, nullptr, true) > 0)
        PutFileListOnClipboard(GetHwnd(), DragTransferOf(GetHwnd(), m_pLibrary, files, nMode), DragPathsOf(files));
    return 1;
}

int CZNFileListCtrl::CopyToClipboard()
{
    // Mode 1 is what PasteFromClipboard reads back as a copy.
    return PutOnClipboard(1);
}

int CZNFileListCtrl::CutToClipboard()
{
    // PasteFromClipboard treats a mode other than 1 as a move. The rows stay in this list; cutting
    // only records the intent.
    return PutOnClipboard(0);
}

int CZNFileListCtrl::PasteFromClipboard()
{
    if (!m_options.m_bClipboardAllowed)
        return 1;
    if (IFileListTransfers* pTransfers = GetFileListTransfers()) {
        CMediaInfoArray files(m_pLibrary);
        bool bMove = false;
        // The order matters: without a view the service is not asked for files, and the reload
        // happens only when DropFiles answers exactly 1, so a view that finished the drop itself
        // is not refreshed again. Row -1 means there is no target row.
        if (m_pViewInfo && pTransfers->GetPasteFiles(files, bMove) &&
            m_pViewInfo->DropFiles(files, -1, bMove ? DROPEFFECT_MOVE : DROPEFFECT_COPY) == 1 &&
            ShouldUpdateAfterDrop())
            SendUpdateView(kDragUpdateReload);
        return 1;
    }
    SFileListTransfer transfer;
    if (!ReadFileListFromClipboard(GetHwnd(), transfer))
        return 1;
    // The pasted files reach the view as a drop; a paste is never a drop onto itself.
    transfer.m_nSourceList = 0;
    // DropFileList reads only the keys from the data, so no disk paths are needed.
    const std::vector<CWString> aNoPaths;
    CComPtr<IDataObject> spData = MakeFileListData(transfer, aNoPaths);
    DropFileList(spData.Get(), -1, transfer.m_nMode == 1 ? DROPEFFECT_COPY : DROPEFFECT_MOVE);
    return 1;
}

// ---- Editing

CFileColumn* CZNFileListCtrl::GetEditProvider(int nColumn)
{
    // Outside thumbnail mode the column index decides; in thumbnail mode it is ignored.
    if (m_nListMode != kFileListModeThumbnails)
        return GetColumnAt(nColumn);
    // Tiles show no columns: their caption edits the library's "Name" field.
    CFileColumnFactory* pFactory = m_pLibrary ? m_pLibrary->GetColumnFactory() : nullptr;
    // Created on first use and then reused. The member keeps ownership, so callers must not delete
    // the returned pointer, which is null when there is no library or factory.
    if (!m_spNameEditColumn && pFactory)
        m_spNameEditColumn = pFactory->CreateFieldColumn(u"Name");
    return m_spNameEditColumn.get();
}

// Answers 1 only if the column and the given files can take an edit. The rows are indexes into
// m_aFiles, not view rows, which may include headings.
int CZNFileListCtrl::IsCellEditable(const std::vector<int>& anRows, int nColumn)
{
    if (GetFileColumnCount() == 0 || nColumn < 0 || nColumn >= GetFileColumnCount() || !m_options.m_bEditingAllowed ||
        anRows.empty())
        return 0;
    CFileColumn* pColumn = GetEditProvider(nColumn);
    if (!pColumn)
        return 0;
    const CWString strKind = pColumn->GetKindName();
    // Columns of these kinds are refused before any file is looked at.
    if (strKind == u"File Property" || strKind == u"File Array Property" || strKind == u"Sequence")
        return 0;
    // One missing file, or one that is not a library file, refuses the edit for the whole set.
    for (int nRow : anRows) {
        CMediaFile* pFile = m_aFiles.GetFileAt(nRow);
        if (!pFile || pFile->GetSourceKind() != kSourceLibrary)
            return 0;
    }
    CLibraryField* pStarField = pColumn->GetField();
    // Skins that draw rating stars set them by a click on the stars, not through an editor.
    if (pStarField && pStarField->m_nEditType == EditFiveStars) {
        const CVXSkinning* pSkinning = GetSkinning(false);
        if (pSkinning && pSkinning->IsActive() && pSkinning->GetItem(u"List", u"Rating"))
            return 0;
    }
    CMediaFile* pFirst = m_aFiles.GetFileAt(anRows.front());
    // The first argument makes this a trial run: SetValue is asked about an empty text, whereas
    // SetCellValue passes false to write. Only the first file is tried.
    const bool bTestSays = pColumn->SetValue(true, CWString(), pFirst, m_aFiles.GetEntryAt(anRows.front())) != 0;
    CLibraryField* pField = pColumn->GetField();
    // The conditional covers the whole "or", so an integer field is editable even when the trial
    // with empty text fails.
    return bTestSays || (pField && pField->m_nDataType == TypeInteger) ? 1 : 0;
}

int CZNFileListCtrl::CanEdit(const VXItemList& items, int nColumn)
{
    // The base class can veto first; after that the items are translated into file indexes for
    // IsCellEditable.
    if (!VXViewListCtrl::CanEdit(items, nColumn))
        return 0;
    std::vector<int> anRows;
    for (VXViewItem* pItem : items) {
        // A group heading is no file to edit.
        const int nFile = GetItemFileIndex(pItem);
        if (nFile < 0)
            return 0;
        anRows.push_back(nFile);
    }
    return IsCellEditable(anRows, nColumn);
}

VXWndPtr<VXEditFrame> CZNFileListCtrl::CreateEditor(const VXItemList& items, int nColumn)
{
    CFileColumn* pColumn = GetEditProvider(nColumn);
    if (items.empty() || !pColumn)
        return VXViewListCtrl::CreateEditor(items, nColumn);
    // The editor service gets a separate list holding just the edited files, in item order.
    CMediaInfoArray files(m_pLibrary);
    for (VXViewItem* pItem : items)
        files.CopyEntry(m_aFiles, GetItemFileIndex(pItem));
    // The starting text comes from the first item alone. A heading would give a negative index
    // here, which is why CanEdit refuses headings.
    const int nFirst = GetItemFileIndex(items.front());
    CWStringArray aValues;
    pColumn->GetValues(aValues, m_aFiles.GetFileAt(nFirst), m_aFiles.GetEntryAt(nFirst), 0);
    const CWString strText = aValues.GetCount() ? aValues.GetAt(0) : CWString();
    // Looked up by the column's name, and null without a library; the service is called either
    // way.
    CLibraryField* pField = m_pLibrary ? m_pLibrary->GetFieldArray()->FindField(pColumn->GetNameText()) : nullptr;
    // The service has first choice of editor. If it returns none, a plain edit frame is created
    // with the same text.
    if (auto spEditor = GetFileListOpsServices().StartUniversalEdit(*this, files, pField, strText))
        return spEditor;
    auto spEditor = MakeVXWnd<VXEditFrame>(false);
    if (!spEditor->Create(VXWndRef::FromWnd(this), 0))
        return nullptr;
    spEditor->SetValueText(strText);
    return spEditor;
}

int CZNFileListCtrl::CommitEdit(const VXItemList& items, int nColumn, const CWString& strText)
{
    // The edited files differed and the user left it so: each keeps its own value.
    if (strText == GetVariesText())
        return 0;
    CMediaFileMap* pMap = m_pLibrary ? m_pLibrary->GetFileMap() : nullptr;
    // Writes to several files are bundled into one change group, and it is confirmed below only if
    // this call opened it.
    const bool bGroup = pMap && pMap->BeginChangeGroup();
    // Each item gets the same text. The individual results are dropped, so a file that refuses the
    // value does not stop the others.
    for (VXViewItem* pItem : items)
        SetCellValue(GetItemFileIndex(pItem), nColumn, strText);
    if (bGroup)
        pMap->ConfirmChangeGroup(100);
    // Posted instead of sent, so the update is handled after this method has returned.
    if (GetHwnd())
        ::PostMessageW(GetHwnd(), WM_HVCOMMAND, HVC_UPDATE_VIEW, kEditUpdatePresenters);
    return 1;
}

int CZNFileListCtrl::SetCellValue(int nRow, int nColumn, const CWString& strText)
{
    CMediaFile* pFile = m_aFiles.GetFileAt(nRow);
    // Goes through GetEditProvider, so in thumbnail mode the text lands in the "Name" field
    // whatever the column index is.
    CFileColumn* pColumn = GetEditProvider(nColumn);
    if (!pFile || !pColumn)
        return 0;
    return pColumn->SetValue(false, strText, pFile, m_aFiles.GetEntryAt(nRow));
}

int CZNFileListCtrl::SetColumnCellText(int nColumn, int nRow, const CWString& strText, bool bRedraw)
{
    CMediaFile* pFile = m_aFiles.GetFileAt(nRow);
    // Unlike SetCellValue, this takes the real column even in thumbnail mode.
    CFileColumn* pColumn = GetColumnAt(nColumn);
    if (!pFile || !pColumn)
        return 0;
    const int nResult = pColumn->SetValue(false, strText, pFile, m_aFiles.GetEntryAt(nRow));
    // The row is repainted only if the value was accepted and the caller wants it; a caller
    // writing many cells can pass false and redraw once.
    if (nResult && bRedraw)
        InvalidateRow(nRow);
    return nResult;
}

int CZNFileListCtrl::CanStartRename()
{
    VXItemList items;
    GetSelectedItems(items);
    // Applies the same test as opening an editor on the last clicked column, so one heading in the
    // selection is enough to refuse.
    return !items.empty() && CanEdit(items, m_nClickedColumn) ? 1 : 0;
}

int CZNFileListCtrl::RenameSelected()
{
    VXItemList items;
    GetSelectedItems(items);
    // The column last clicked, as a click-to-edit would open it.
    if (!items.empty())
        BeginEdit(-1, items, 0);
    return 1;
}

void CZNFileListCtrl::ToggleFindBar()
{
    findActive = findActive ? 0 : 1;
    // Closing the bar also ends its search, so the list is not left filtered by a hidden text.
    if (!findActive)
        ClearQuickSearch();
    // The layout is redone before the focus moves to the edit box; the bar and its edit are both
    // checked for null.
    RecalcLayout(1);
    if (findActive && GetFindBar() && GetFindBar()->GetEdit())
        ::SetFocus(GetFindBar()->GetEdit()->GetHwnd());
    if (GetHwnd())
        ::InvalidateRect(GetHwnd(), nullptr, FALSE);
}

void CZNFileListCtrl::AutosizeColumnsCommand(int nColumn)
{
    // -1 stands for all file columns. The widths are saved once, after the last column has been
    // sized.
    if (nColumn == -1) {
        for (int i = 0; i < GetFileColumnCount(); ++i)
            AutoSizeColumn(i);
    } else {
        AutoSizeColumn(nColumn);
    }
    SaveColumns();
}

int CZNFileListCtrl::ShowItemMenu(const VXItemList& /*items*/, POINT ptScreen)
{
    // The menu's commands see the selection as it is now, not 150 ms later.
    NotifySelectionChanged();
    return ShowMenuAt(ptScreen);
}

int CZNFileListCtrl::ShowMenuAt(POINT ptScreen)
{
    // The file-list menu section belongs to the commands subsystem; its services show it.
    return GetFileListOpsServices().ShowFileMenu(*this, ptScreen);
}

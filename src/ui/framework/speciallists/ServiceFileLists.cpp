/*
 * Loads the download, conversion and suggestion lists from their views and acts on the files
 * chosen in them. The base class does the shared work: LoadFiles rebuilds the columns and takes
 * the view's files, and ShowMenuAt collects the selection, shows the one-item menu and passes the
 * files to OnMenuItemChosen. The derived lists supply the status field, the menu text and the
 * action. Changes come back as commands on which the download and suggestion lists load again,
 * while the conversion list reloads itself directly after a removal.
 */
#include "ui/framework/speciallists/ServiceFileLists.h"

#include "core/TextCleanup.h"
#include "library/organise/FileColumnFactory.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "platform/window/Message.h"
#include "system/commands/HVCommand.h"
#include "system/files/PathText.h"
#include "system/tools/Translation.h"
#include "ui/framework/filelist/FileListCommandRules.h"
#include "ui/framework/filelist/FileListTransfer.h"
#include "ui/framework/KitMessages.h"
#include "ui/framework/speciallists/LinkColumns.h"
#include "ui/framework/speciallists/SpecialListServices.h"

namespace {

constexpr int kServiceListRefresh = 22007;

struct SServiceSuggestionColumn {
    const char16_t* szField; // null: a link column
    int nWidth;
    int nLockWidth;
};

} // namespace

// ---- The shared load and menu

void CZNServiceFileListCtrl::LoadFiles(int /*nValue*/)
{
    if (!m_options.m_bLoadingAllowed)
        return;
    // Columns and files are changed between this call and FinishFileInsertion, which also receives
    // the view's answer about the search.
    StartFileInsertion(true);
    ResetColumns(false);
    const CWString strStatusField = GetStatusField();
    CFileColumnFactory* pFactory = m_pLibrary ? m_pLibrary->GetColumnFactory() : nullptr;
    // The status column is added only when the reset columns do not have it already, so repeated
    // loads do not double it.
    if (strStatusField.IsNotEmpty() && pFactory && FindColumn(strStatusField) < 0) {
        std::unique_ptr<CFileColumn> spStatus = CreateFieldColumnSized(*pFactory, strStatusField, Translate(u"Status"),
                                                                       kServiceListStatusWidth, 0);
        // A library without the field has no status to show (and no name to find it by).
        if (spStatus && spStatus->GetNameText().IsNotEmpty())
            InsertColumnByName(std::move(spStatus), kServiceListStatusWidth, 0, -1, -1);
    }
    const bool bUseSearch = FillFromView();
    FinishFileInsertion(bUseSearch, -1, nullptr, nullptr, kFileListAutosizeDefault);
}

int CZNServiceFileListCtrl::ShowMenuAt(POINT ptScreen)
{
    CMediaInfoArray files(m_pLibrary);
    // The files are collected before the menu opens, so the action applies to what was selected
    // then, even if the selection changes meanwhile.
    if (CollectFiles(files, kCollectSelected, nullptr, true) == 0)
        return 1;
    // An empty text means the list has no menu at this moment, as with conversions while the queue
    // is busy.
    const CWString strText = GetMenuText();
    if (strText.IsEmpty())
        return 1;
    if (GetSpecialListServices().TrackSingleItemMenu(*this, Translate(strText), ptScreen) == kSpecialListMenuItem)
        OnMenuItemChosen(files);
    return 1;
}

// ---- Downloads

int CZNDownloadFileListCtrl::OnCommand(int nCommand, LPARAM nArgument)
{
    if (nCommand == kDownloadsChangedCommand || nCommand == kDownloadsStatusCommand) {
        // Both commands cause a full reload, so a mere status change also rebuilds the columns and
        // rows.
        LoadFiles(1);
        return 1;
    }
    return CZNServiceFileListCtrl::OnCommand(nCommand, nArgument);
}

void CZNDownloadFileListCtrl::OnMenuItemChosen(const CMediaInfoArray& files)
{
    ISpecialListServices& services = GetSpecialListServices();
    for (int i = files.GetCount() - 1; i >= 0; --i) {
        // A file that went while the menu was open is skipped.
        if (files.GetFileAt(i))
            services.CancelDownload(files.GetKeyAt(i));
    }
}

bool CZNDownloadFileListCtrl::IsDownloadSource(CMediaFile* pFile)
{
    if (!pFile)
        return false;
    const CWString strName = pFile->GetString(u"Filename");
    // An empty name counts as a source too; otherwise one of the three tests on the name must
    // match. DropData needs this answer for every dropped file.
    return strName.IsEmpty() || IsVolumeIdPath(strName) || strName.Find(u"://") >= 0 || IsTVFileName(strName);
}

DWORD CZNDownloadFileListCtrl::DecideDrop(IDataObject* pData, DWORD /*nKeys*/, POINT ptClient, int& nRow)
{
    UINT nFlags = 0;
    nRow = HitTestPoint(ptClient, &nFlags);
    SFileListTransfer transfer;
    // Any readable file list is shown as a copy here. Whether its files are queued or go to the
    // base class is decided only in DropData.
    return ReadFileListData(pData, transfer) ? DWORD(DROPEFFECT_COPY) : DWORD(DROPEFFECT_NONE);
}

HRESULT CZNDownloadFileListCtrl::DropData(IDataObject* pData, DWORD nKeys, POINT ptClient, DWORD nEffect)
{
    SFileListTransfer transfer;
    const bool bPayload = ReadFileListData(pData, transfer);
    // A drag that began in this very list is left to the base class. The test for keys matters
    // because the loop below would otherwise accept an empty list as all remote.
    if (bPayload && transfer.m_nSourceList != reinterpret_cast<uintptr_t>(GetHwnd()) && !transfer.m_anKeys.empty()) {
        CMediaInfoArray files(m_pLibrary);
        for (int nKey : transfer.m_anKeys)
            files.Append(nKey);
        // It is all or nothing: one local file among ten sends the whole drop to the base class,
        // and none of the ten is queued. The loop stops at the first such file.
        bool bAllRemote = true;
        for (int i = 0; i < files.GetCount() && bAllRemote; ++i)
            bAllRemote = IsDownloadSource(files.GetFileAt(i));
        if (bAllRemote) {
            ISpecialListServices& services = GetSpecialListServices();
            for (int i = 0; i < files.GetCount(); ++i)
                services.QueueDownload(files.GetFileAt(i));
            return S_OK;
        }
    }
    return CZNServiceFileListCtrl::DropData(pData, nKeys, ptClient, nEffect);
}

// ---- Conversions

CWString CZNConvertFileListCtrl::GetMenuText()
{
    // The text is asked for each time the menu opens. A missing queue also counts as not idle, so
    // the menu stays away then too.
    return GetSpecialListServices().IsConversionIdle() ? CWString(u"Remove") : CWString();
}

void CZNConvertFileListCtrl::OnMenuItemChosen(const CMediaInfoArray& files)
{
    ISpecialListServices& services = GetSpecialListServices();
    for (int i = files.GetCount() - 1; i >= 0; --i)
        services.RemoveFromConversion(files.GetKeyAt(i));
    // The reload comes after the loop, once for all removed files, and takes the rows from the
    // view again.
    LoadFiles(1);
}

int CZNConvertFileListCtrl::DeleteSelected()
{
    const int nResult = CZNServiceFileListCtrl::DeleteSelected();
    // The refresh command is sent after the base class has deleted, with this window's handle as
    // an argument.
    SendHVCommandArgs(kServiceListRefresh, 0, -1, GetHwnd());
    return nResult;
}

// ---- Suggestions

int CZNSuggestionFileListCtrl::OnCommand(int nCommand, LPARAM nArgument)
{
    if (nCommand == kSuggestionsChangedCommand) {
        LoadFiles(1);
        return 1;
    }
    return CZNServiceFileListCtrl::OnCommand(nCommand, nArgument);
}

void CZNSuggestionFileListCtrl::OnMenuItemChosen(const CMediaInfoArray& files)
{
    CMediaDatabase* pDatabase = m_pLibrary ? m_pLibrary->GetMFDB() : nullptr;
    if (!pDatabase)
        return;
    int nRemoved = 0;
    // Runs from the end, so a removal cannot shift entries that are still to be visited. Only
    // successful removals are counted.
    for (int i = files.GetCount() - 1; i >= 0; --i) {
        CMediaFile* pFile = files.GetFileAt(i);
        if (pFile && pDatabase->RemoveFileAbsolute(pFile, kRemoveFromLibrary, false))
            ++nRemoved;
    }
    // Without a successful removal the lists are still right, so no reload is requested.
    if (nRemoved == 0)
        return;
    // The view's lists reload through the router; without one this list reloads itself.
    if (!PostHVCommandArgs(kSuggestionsChangedCommand, 0, -1, GetHwnd()) && GetHwnd())
        ::PostMessageW(GetHwnd(), WM_HVCOMMAND, kSuggestionsChangedCommand, 0);
}

int CZNSuggestionFileListCtrl::GetSourceColumns(CFileColumnArray& columns)
{
    CFileColumnFactory* pFactory = m_pLibrary ? m_pLibrary->GetColumnFactory() : nullptr;
    if (!pFactory)
        return 0;
    columns.RemoveAllColumns();
    // Each row holds field, width and lock width. The two null fields become different link
    // columns by their order, so swapping them would also swap the links' widths.
    const SServiceSuggestionColumn kColumns[] = {
        {nullptr, 110, 1},  {u"Name", 181, 0},  {nullptr, 143, 0},
        {u"Album", 148, 0}, {u"Rating", 83, 0}, {u"Genre", 127, 0},
    };
    // Tells the two null entries apart: the first one makes the store link column and clears the
    // flag, the next one makes the artist link column.
    bool bFirstLink = true;
    for (const auto& column : kColumns) {
        std::unique_ptr<CFileColumn> spColumn;
        if (column.szField) {
            spColumn = pFactory->CreateFieldColumn(column.szField);
        } else if (bFirstLink) {
            spColumn = std::make_unique<CAmazonLinkColumn>(m_pLibrary);
            bFirstLink = false;
        } else {
            spColumn = std::make_unique<CArtistLinkColumn>(m_pLibrary);
        }
        SetColumnSize(*spColumn, column.nWidth, CWString(), column.nLockWidth);
        // Index -1 is passed each time, and the order of the table gives the order of the columns.
        columns.InsertColumn(-1, std::move(spColumn), false);
    }
    return 1;
}

/*
 * Fills and reads the system clipboard for library files, tree items and list text. A copy or cut
 * builds a new payload in m_spPayload and then calls Put, which writes the text and, while a
 * payload exists, the record that ties the clipboard to it. A paste goes the other way:
 * HasOwnPayload checks that record, and if it does not match, the clipboard's text is tried as a
 * list of paths. The payload outlives a change of the clipboard by another program, so a paste
 * must make that check before using it.
 */
#include "ui/main/transfer/ClipboardHelper.h"

#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/Encoding.h"

#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "platform/base/GlobalMemory.h"
#include "platform/base/ThreadId.h"
#include "platform/shell/DragDropFiles.h"
#include "platform/window/Clipboard.h"
#include "system/commands/HVCommand.h"
#include "system/files/FileName.h"
#include "system/log/LogScope.h"
#include "system/modules/FieldNames.h"
#include "ui/framework/filelist/FileListCommandRules.h"
#include "ui/framework/filelist/FileListCtrl.h"
#include "ui/main/transfer/DragSource.h"
#include "ui/main/transfer/DropMachinery.h"
#include "ui/main/transfer/TransferData.h"
#include "ui/main/viewinfo/HVViewInfo.h"

namespace {

constexpr int kHeaderTextLimit = 255;
constexpr int kListModeThumbnails = 2;
constexpr int kListModeThumbnailsLarge = 3;

HGLOBAL BlockOf(const void* pData, size_t nBytes)
{
    // The clipboard needs memory allocated as moveable, so the bytes are copied into such a block
    // and unlocked before it is handed over. The caller owns the result until SetBlock takes it;
    // null means that allocation or locking failed.
    HGLOBAL hBlock = GlobalAlloc(GMEM_MOVEABLE, nBytes);
    void* pBytes = hBlock ? GlobalLock(hBlock) : nullptr;
    if (!pBytes) {
        if (hBlock)
            GlobalFree(hBlock);
        return nullptr;
    }
    std::memcpy(pBytes, pData, nBytes);
    GlobalUnlock(hBlock);
    return hBlock;
}

void SetBlock(UINT nFormat, HGLOBAL hBlock)
{
    // After a successful SetClipboardData the system owns the block, and it must not be freed
    // here; after a failure it is still ours and would leak. A null block is skipped.
    if (hBlock && !SetClipboardData(nFormat, hBlock))
        GlobalFree(hBlock);
}

// Sets both text formats (the desktop's); nothing above the clipboard's 2 MB text limit.
void CopyTextToClipboard(HWND hOwner, const CWString& strText)
{
    constexpr size_t kTextLimitBytes = 2u * 1024 * 1024;
    if (!OpenClipboard(hOwner))
        return;
    // Emptying removes the earlier formats and makes hOwner the clipboard's owner, so it has to
    // come before the other formats Put adds. It also happens when the text is over the limit and
    // is left out.
    EmptyClipboard();
    // The terminator counts too: 5 characters take (5 + 1) * 2 = 12 bytes.
    const size_t nBytes = (static_cast<size_t>(strText.GetLength()) + 1) * sizeof(char16_t);
    if (nBytes <= kTextLimitBytes)
        SetBlock(CF_UNICODETEXT, BlockOf(strText.GetString(), nBytes));
    CloseClipboard();
}

// The selection wins. An empty one becomes rows 0 to count - 1 if bAllWhenNone is set, as
// CopyListItems asks; CopyListText passes false and then gets no rows.
std::vector<int> ListTextRows(CZNFileListCtrl& list, bool bAllWhenNone)
{
    std::vector<int> anRows = list.GetSelectedRows();
    if (anRows.empty() && bAllWhenNone) {
        anRows.resize(static_cast<size_t>(list.GetItemCount()));
        for (size_t i = 0; i < anRows.size(); ++i)
            anRows[i] = static_cast<int>(i);
    }
    return anRows;
}

SListText ListTextOf(CZNFileListCtrl& list, bool bAllWhenNone)
{
    return MakeListText(GetListTextColumns(list), ListTextRows(list, bAllWhenNone),
                        [&list](int nRow, int nColumn) { return list.GetCellText(nRow, nColumn); });
}

// A copy of the clipboard's block of the format; empty when it holds none.
std::vector<uint8_t> ReadBlock(UINT nFormat)
{
    std::vector<uint8_t> aBytes;
    // The clipboard must already be open. The handle remains the clipboard's, so it is unlocked
    // but not freed, and the bytes are copied out because it must not be used after
    // CloseClipboard.
    HGLOBAL hBlock = nFormat ? static_cast<HGLOBAL>(GetClipboardData(nFormat)) : nullptr;
    const void* pBytes = hBlock ? GlobalLock(hBlock) : nullptr;
    if (pBytes) {
        const auto* pFirst = static_cast<const uint8_t*>(pBytes);
        // GlobalSize can exceed the size first asked for, so the copy may carry extra bytes after
        // the data.
        aBytes.assign(pFirst, pFirst + GlobalSize(hBlock));
        GlobalUnlock(hBlock);
    }
    return aBytes;
}

} // namespace

// anColumns and astrTitles grow together, so the same position in both describes one column. The
// indexes are the list's own column numbers, taken in display order.
SListTextColumns GetListTextColumns(VXHeaderListCtrl& list)
{
    SListTextColumns columns;
    std::vector<int> anOrder;
    list.GetColumnOrder(anOrder);
    for (int nColumn : anOrder) {
        CWString strTitle;
        list.GetColumnText(nColumn, strTitle);
        // A title of 300 characters keeps its first 255.
        if (strTitle.GetLength() > kHeaderTextLimit)
            strTitle = strTitle.Left(kHeaderTextLimit);
        if (list.GetColumnWidth(nColumn) < 1 || strTitle.IsEmpty())
            continue;
        columns.anColumns.push_back(nColumn);
        columns.astrTitles.push_back(strTitle);
    }
    return columns;
}

// Skipped files leave no gap, so the result can be shorter than the list and a position in it need
// not match a position in files.
std::vector<CWString> GetFilePaths(const CMediaInfoArray& files)
{
    std::vector<CWString> aPaths;
    aPaths.reserve(static_cast<size_t>(files.GetCount()));
    for (int i = 0; i < files.GetCount(); ++i) {
        CMediaFile* pFile = files.GetFileAt(i);
        if (!pFile)
            continue;
        CWString strPath = pFile->GetString(kFieldFilename);
        if (strPath.IsNotEmpty())
            aPaths.push_back(std::move(strPath));
    }
    return aPaths;
}

// Registering a name again gives the same number for the whole session, which is how separate
// processes agree on a format. A failure gives 0, and the code that uses the two numbers tests for
// that.
CClipboardHelper::CClipboardHelper()
    : m_nFormat(RegisterClipboardFormatW(kOwnClipboardFormatName)),
      m_nListTextFormat(RegisterClipboardFormatW(kListTextFormatName))
{
}

// Defined here because the header only declares CTransferData, and unique_ptr needs the full type
// to delete it.
CClipboardHelper::~CClipboardHelper() = default;

bool CClipboardHelper::HasOwnPayload()
{
    m_threadChecker.Check();
    // The cheap tests come first, so without a payload the clipboard is not opened at all. A
    // clipboard that cannot be opened also counts as not ours.
    if (!m_spPayload || !m_nFormat || !OpenClipboard(GetCommandFrameWindow()))
        return false;
    const std::vector<uint8_t> aRecord = IsClipboardFormatAvailable(m_nFormat) ? ReadBlock(m_nFormat)
                                                                               : std::vector<uint8_t>();
    CloseClipboard();
    return IsOwnClipboardRecord(aRecord.data(), aRecord.size(), GetCurrentProcessId());
}

void CClipboardHelper::DropPayload()
{
    m_spPayload.reset();
}

// Destroys the previous payload, so a reference from an earlier call is dead after this one.
CTransferData& CClipboardHelper::NewPayload()
{
    m_spPayload = std::make_unique<CTransferData>();
    return *m_spPayload;
}

int CClipboardHelper::CopyListItems(CZNFileListCtrl& list, bool bCopy)
{
    const int nMode = list.GetListMode();
    // The text is independent of the files: with nothing selected it covers all rows, while the
    // file list below is collected with kCollectSelected.
    const SListText text = nMode == kListModeThumbnails || nMode == kListModeThumbnailsLarge ? SListText{}
                                                                                             : ListTextOf(list, true);
    CMediaInfoArray files(list.GetLibrary());
    std::vector<int> anRows;
    list.CollectFiles(files, kCollectSelected, &anRows, true);
    return CopyFiles(files, anRows, list.GetHwnd(), bCopy, text);
}

int CClipboardHelper::CopyFiles(const CMediaInfoArray& files, const std::vector<int>& anRows, HWND hSource, bool bCopy,
                                const SListText& text)
{
    m_threadChecker.Check();
    CLogScope scope(eLogGeneral, u"CClipboardHelper::CopyFiles");
    // The payload must exist before Put runs, because Put writes the own record only while
    // m_spPayload is set.
    CTransferData& payload = NewPayload();
    payload.SetFiles(files, 1, &anRows);
    payload.m_bFromDrag = 0;
    payload.m_hSourceWnd = hSource;
    // The preset action is where the payload remembers copy or cut; GetPasteFiles reads its effect
    // back to set bMove.
    if (bCopy)
        payload.SetPresetAction(u"Copy", kDropEffectCopy);
    else
        payload.SetPresetAction(u"Move", kDropEffectMove);
    const std::vector<CWString> aPaths = GetFilePaths(files);
    scope.Log(u"%s %d files", bCopy ? u"Copied" : u"Cut", files.GetCount());
    return Put(text.strTabs, bCopy, text.strSemicolons, &aPaths);
}

int CClipboardHelper::CopyTreeItems(const CHVViewInfo* const* apItems, int nCount, bool bCopy)
{
    m_threadChecker.Check();
    if (nCount <= 0 || !apItems)
        return 0;
    // The first item's name stands as the clipboard text for all the items, however many there
    // are.
    const CWString strName = apItems[0]->GetDisplayName();
    CTransferData& payload = NewPayload();
    payload.SetFromTreeItems(apItems, nCount);
    payload.m_bFromDrag = 0;
    if (bCopy)
        payload.SetPresetAction(u"Copy", kDropEffectCopy);
    else
        payload.SetPresetAction(u"Move", kDropEffectMove);
    return Put(strName, bCopy, CWString(), nullptr);
}

int CClipboardHelper::CopyListText(CZNFileListCtrl& list)
{
    return CopyText(ListTextOf(list, false));
}

int CClipboardHelper::CopyText(const SListText& text)
{
    // Without a payload Put writes no own record, so a later paste cannot mistake this text for a
    // copy of files.
    DropPayload();
    return Put(text.strTabs, true, text.strSemicolons, nullptr);
}

int CClipboardHelper::Put(const CWString& strTabs, bool bCopy, const CWString& strSemicolons,
                          const std::vector<CWString>* pPaths)
{
    m_threadChecker.Check();
    const HWND hOwner = GetCommandFrameWindow();
    // This call opens, empties and closes the clipboard by itself. The second opening below must
    // not empty it again, or the text just written would be lost.
    CopyTextToClipboard(hOwner, strTabs);
    if (!OpenClipboard(hOwner))
        return 1;
    if (m_nListTextFormat) {
        // A failed conversion gives an empty string, and the block then holds just the terminator,
        // since size() + 1 includes it.
        const std::string strAnsi = WideToAnsi(strSemicolons.View()).ValueOr(std::string());
        SetBlock(m_nListTextFormat, BlockOf(strAnsi.c_str(), strAnsi.size() + 1));
    }
    if (m_spPayload && m_nFormat) {
        const std::vector<uint8_t> aRecord = MakeOwnClipboardRecord(bCopy, GetCurrentProcessId());
        SetBlock(m_nFormat, BlockOf(aRecord.data(), aRecord.size()));
    }
    if (pPaths && !pPaths->empty())
        SetBlock(CF_HDROP, CreateDropFiles(*pPaths));
    CloseClipboard();
    return 1;
}

bool CClipboardHelper::ReadDesktopFileList(std::vector<CWString>& aPaths)
{
    m_threadChecker.Check();
    aPaths.clear();
    if (!OpenClipboard(GetCommandFrameWindow()))
        return false;
    HGLOBAL hText = static_cast<HGLOBAL>(GetClipboardData(CF_UNICODETEXT));
    const CWString strText = hText ? ReadBlockText(hText) : CWString();
    // The text has been copied, so the clipboard is released before the parsing and the disk
    // checks, which could otherwise keep other programs waiting.
    CloseClipboard();
    if (ParseDesktopFileList(strText, aPaths))
        return true;
    if (!ParseAbsolutePathLines(strText, aPaths))
        return false;
    for (const CWString& strPath : aPaths) {
        std::error_code error;
        if (!std::filesystem::exists(std::filesystem::path(strPath.ToUtf8()), error)) {
            aPaths.clear();
            return false;
        }
    }
    return true;
}

bool CClipboardHelper::GetPasteFiles(CMediaInfoArray& files, bool& bMove)
{
    m_threadChecker.Check();
    files.Clear();
    bMove = false;
    if (HasOwnPayload()) {
        CMediaInfoArray* pFiles = m_spPayload->GetFiles();
        if (pFiles)
            files.Append(*pFiles);
        bMove = m_spPayload->GetPresetAction().nEffect == kDropEffectMove;
        return files.GetCount() > 0;
    }
    // The clipboard no longer carries our record, so the earlier copy or cut is over and its
    // payload is released. bMove stays false for files from another program.
    DropPayload();
    std::vector<CWString> aPaths;
    HVDB* pDatabase = files.GetDatabase() ? files.GetDatabase() : GetHVDB();
    if (!pDatabase || !ReadDesktopFileList(aPaths))
        return false;
    CLogScope scope(eLogGeneral, u"CClipboardHelper::GetPasteFiles");
    CWStringArray astrFolders;
    AddForeignPaths(aPaths, files, kDropFilesAny, 1, astrFolders, nullptr);
    scope.Log(u"Pasted %d files of the desktop's file list", files.GetCount());
    return files.GetCount() > 0;
}

bool CClipboardHelper::CanPaste()
{
    std::vector<CWString> aPaths;
    // Looks without changing anything: no file is added to the library, and a payload that no
    // longer matches is left for GetPasteFiles to drop.
    return HasOwnPayload() || ReadDesktopFileList(aPaths);
}

bool CClipboardHelper::BringsForeignPaths(IDataObject* pData)
{
    return !ReadDroppedPaths(pData).empty();
}

bool CClipboardHelper::ReadForeignFiles(IDataObject* pData, CMediaInfoArray& files)
{
    m_threadChecker.Check();
    const std::vector<CWString> aPaths = ReadDroppedPaths(pData);
    if (aPaths.empty())
        return false;
    CLogScope scope(eLogGeneral, u"CClipboardHelper::ReadForeignFiles");
    CWStringArray astrFolders;
    // kDropFilesMedia makes AddOneFile pass false for the flag that a paste, with kDropFilesAny,
    // passes as true.
    AddForeignPaths(aPaths, files, kDropFilesMedia, 1, astrFolders, nullptr);
    scope.Log(u"Read %d dropped files", files.GetCount());
    return files.GetCount() > 0;
}

int CClipboardHelper::DragFiles(CZNFileListCtrl& list, const CMediaInfoArray& files, const std::vector<int>& anRows,
                                int nDragValue, IDataObject* pData)
{
    CDragDropHelper* pPayload = GetDragPayload();
    return pPayload ? BeginFilesDrag(list.GetHwnd(), files, anRows, nDragValue, *pPayload, pData) : 0;
}

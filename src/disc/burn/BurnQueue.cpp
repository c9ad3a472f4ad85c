/*
 * Keeps the files waiting to be burned on one drive, grouped by their folder on the disc, and
 * works out how many discs they need. CBurnFolderTable holds a file list per folder, and a list
 * entry leads to a record in the shared manager with its folder, disc name and disc numbers. Edits
 * change the table; Update then drops vanished files, assigns discs, passes the flat list to the
 * burner and prunes unused records. AddFile, RemoveFile and RenameFolder do not call Update
 * themselves. Folders are looked up without regard to case, in the form BurnFolderPath gives.
 */
#include "disc/burn/BurnQueue.h"

#include <algorithm>

#include "core/NumberText.h"
#include "disc/burn/BurnManager.h"
#include "disc/burn/CDWriterDlg.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "system/commands/HVCommand.h"
#include "system/files/FileOps.h"
#include "system/files/PathText.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"
#include "ui/main/jobpages/JobServices.h"

namespace {

// Built on first use, so an asker can be installed at start-up whatever the order in which static
// objects are built. While it is empty, UpdateDiscAssignment spans the discs without asking.
DiscOverflowAsker& OverflowAsker()
{
    static DiscOverflowAsker s_fnAsk;
    return s_fnAsk;
}

CWString FolderKey(const CWString& strPath)
{
    CWString strKey = strPath;
    strKey.MakeUpper();
    return strKey;
}

bool StartsWithNoCase(const CWString& strText, const CWString& strPrefix)
{
    return strText.StartsWith(strPrefix, ECase::Insensitive);
}

} // namespace

void SetDiscOverflowAsker(DiscOverflowAsker fnAsk)
{
    OverflowAsker() = std::move(fnAsk);
}

// Gives a path exactly one trailing backslash, so different spellings name the same folder and
// prefix tests stop at a folder's end: "Rock\" matches "Rock\Live\" but not "Rockabilly\".
CWString BurnFolderPath(const CWString& strPath)
{
    CWString strOut = strPath;
    strOut.TrimRightSet(u"\\");
    return strOut + u"\\";
}

// ---- CBurnFolderTable

bool CBurnFolderTable::AddFolder(const CWString& strPath, std::unique_ptr<CMediaInfoArray> spList)
{
    const CWString strKey = FolderKey(strPath);
    const int nIndex = IndexOf(strPath);
    // The folder is refused only when it has both a name and a list, and spList is then freed; a
    // name without a list gets the new one.
    if (nIndex >= 0 && m_mapFiles.count(strKey))
        return false;
    if (nIndex < 0)
        m_astrOrder.Add(strPath);
    m_mapFiles[strKey] = std::move(spList);
    return true;
}

CWString CBurnFolderTable::GetFolderName(int nIndex) const
{
    return nIndex >= 0 && nIndex < m_astrOrder.GetCount() ? m_astrOrder[nIndex] : CWString();
}

// The table keeps ownership. The pointer survives renaming the folder, because the list object
// itself stays where it is, but not removing it.
CMediaInfoArray* CBurnFolderTable::GetList(const CWString& strPath) const
{
    const auto it = m_mapFiles.find(FolderKey(strPath));
    return it == m_mapFiles.end() ? nullptr : it->second.get();
}

int CBurnFolderTable::IndexOf(const CWString& strPath) const
{
    for (int i = 0; i < m_astrOrder.GetCount(); ++i) {
        if (m_astrOrder[i].CompareNoCase(strPath) == 0)
            return i;
    }
    return -1;
}

bool CBurnFolderTable::RemoveFolder(const CWString& strPath)
{
    const int nIndex = IndexOf(strPath);
    if (nIndex < 0)
        return false;
    m_astrOrder.RemoveAt(nIndex);
    m_mapFiles.erase(FolderKey(strPath));
    return true;
}

bool CBurnFolderTable::RenameFolder(const CWString& strOld, const CWString& strNew)
{
    const int nIndex = IndexOf(strOld);
    auto it = m_mapFiles.find(FolderKey(strOld));
    if (it == m_mapFiles.end()) {
        if (nIndex >= 0)
            m_astrOrder.RemoveAt(nIndex);
        return false;
    }
    std::unique_ptr<CMediaInfoArray> spList = std::move(it->second);
    // Erased before the insert, since a rename that changes just the case gives the same key and a
    // later erase would take the list with it.
    m_mapFiles.erase(it);
    m_mapFiles[FolderKey(strNew)] = std::move(spList);
    if (nIndex >= 0)
        m_astrOrder[nIndex] = strNew;
    return true;
}

// ---- CBurnQueue

CBurnQueue::CBurnQueue(CHVBurnManager& manager, CCDWriterDlg& burner, const CWString& strDrive)
    : m_manager(manager), m_burner(burner), m_strDrive(strDrive)
{
}

CBurnQueueData* CBurnQueue::DataOf(CMediaInfoArray& list, int nIndex, bool bCreate)
{
    return m_manager.GetBurnQueueDataAt(list, nIndex, bCreate);
}

int CBurnQueue::AddFile(const CWString& strFolderIn, CMediaFile* pFile, bool bAllowDuplicate,
                        const CWString& strDiscName, CMediaInfoArray* pOutList)
{
    const CWString strFolder = BurnFolderPath(strFolderIn);
    CMediaInfoArray* pList = m_folders.GetList(strFolder);
    if (!pList) {
        (void)m_folders.AddFolder(strFolder, std::make_unique<CMediaInfoArray>(GetHVDB()));
        pList = m_folders.GetList(strFolder);
    }
    if (!pFile)
        return -1;
    // Duplicates are looked for in this folder alone. A file found there keeps its entry and its
    // place, and its disc name is set anew below.
    int nIndex = bAllowDuplicate ? -1 : pList->FindKey(pFile->GetKey());
    if (nIndex < 0) {
        (void)pFile->SetSavedFlags((pFile->GetSavedFlags() & ~0x110u) | 0x20u, false);
        // The key is read again once the flags are saved; a file whose key is -1 is not queued,
        // though its folder stays.
        if (pFile->GetKey() == -1)
            return -1;
        pList->Append(pFile->GetKey());
        nIndex = pList->GetCount() - 1;
    }
    CBurnQueueData* pData = DataOf(*pList, nIndex, true);
    pData->strFolder = strFolder;
    pData->strDiscName = strDiscName.IsEmpty() ? GetPathFileName(pFile->GetString(u"Filename")) : strDiscName;
    if (pOutList)
        pOutList->CopyEntry(*pList, nIndex);
    return nIndex;
}

void CBurnQueue::AddFolder(const CWString& strFolder)
{
    (void)AddFile(strFolder, nullptr, false, CWString(), nullptr);
}

int CBurnQueue::AddFiles(const CMediaInfoArray& files, const CWString& strFolder, bool bAllowDuplicate,
                         const CWString& strDiscName, CMediaInfoArray* pOutList)
{
    if (m_burner.GetCDType() == -1)
        return 0;
    // One name cannot serve several files, so with more than one, AddFile is left to take the name
    // from the file's own path.
    const CWString strName = files.GetCount() > 1 ? CWString() : strDiscName;
    HVDB* pLibrary = GetHVDB();
    for (int i = 0; i < files.GetCount(); ++i) {
        CMediaFile* pFile = pLibrary ? pLibrary->GetFileMap()->GetFile(files.GetKeyAt(i)) : nullptr;
        if (pFile)
            (void)AddFile(strFolder, pFile, bAllowDuplicate, strName, pOutList);
    }
    Update(false, 0);
    return files.GetCount();
}

// Works by removing the entry and adding the file to the new folder, where it belongs to another
// record. The name and key are copied first, and callers must not use data after an updating call,
// since Update prunes the record that no entry refers to now.
void CBurnQueue::MoveFile(CBurnQueueData& data, const CWString& strFolder, bool bNoUpdate)
{
    const CWString strName = data.strDiscName;
    const int nKey = data.nFileKey;
    RemoveFile(data, nullptr);
    HVDB* pLibrary = GetHVDB();
    if (CMediaFile* pFile = pLibrary ? pLibrary->GetFileMap()->GetFile(nKey) : nullptr)
        (void)AddFile(strFolder, pFile, false, strName, nullptr);
    if (!bNoUpdate)
        Update(false, 0);
}

// Does not call Update: UpdateDiscAssignment calls this method and Update calls that, so it would
// recurse. The record outlives its entry until the next prune, which keeps data valid throughout.
void CBurnQueue::RemoveFile(const CBurnQueueData& data, bool* pFolderRemoved)
{
    if (pFolderRemoved)
        *pFolderRemoved = false;
    const CWString strFolder = data.strFolder;
    CMediaInfoArray* pList = m_folders.GetList(strFolder);
    if (!pList)
        return;
    for (int i = pList->GetCount() - 1; i >= 0; --i) {
        // Matched by record, not by file key, so of two entries for one file just the one meant
        // goes. Walking backwards keeps the indexes still to visit unchanged.
        if (DataOf(*pList, i, false) == &data)
            (void)pList->RemoveAt(i);
    }
    if (pList->GetCount() == 0 && CountFiles(strFolder, true) == 0) {
        (void)m_folders.RemoveFolder(strFolder);
        if (pFolderRemoved)
            *pFolderRemoved = true;
    }
}

void CBurnQueue::RemoveFolder(const CWString& strFolderIn, bool bRecursive)
{
    const CWString strFolder = BurnFolderPath(strFolderIn);
    const CWStringArray astrFolders = bRecursive ? GetSubfolders(strFolder) : CWStringArray();
    if (bRecursive) {
        for (const CWString& strSub : astrFolders)
            (void)m_folders.RemoveFolder(strSub);
    } else {
        (void)m_folders.RemoveFolder(strFolder);
    }
    Update(false, 0);
}

void CBurnQueue::RenameFolder(const CWString& strOldIn, const CWString& strNewIn)
{
    const CWString strOld = BurnFolderPath(strOldIn);
    const CWString strNew = BurnFolderPath(strNewIn);
    if (strOld.CompareNoCase(strNew) == 0)
        return;
    for (const CWString& strPath : GetSubfolders(strOld)) {
        // Renaming "Music\" to "Rock\" turns "Music\Live\" into "Rock\" plus the text from
        // position 6, "Live\", giving "Rock\Live\". The records must follow, because RemoveFile
        // finds a file's list through strFolder.
        const CWString strRenamed = strNew + strPath.MidFrom(strOld.GetLength());
        if (CMediaInfoArray* pList = m_folders.GetList(strPath)) {
            for (int i = 0; i < pList->GetCount(); ++i) {
                if (CBurnQueueData* pData = DataOf(*pList, i, false))
                    pData->strFolder = strRenamed;
            }
        }
        (void)m_folders.RenameFolder(strPath, strRenamed);
    }
}

void CBurnQueue::ReorderFolder(const CWString& strFolderIn, const CMediaInfoArray& order)
{
    const CWString strFolder = BurnFolderPath(strFolderIn);
    CMediaInfoArray* pList = m_folders.GetList(strFolder);
    if (!pList)
        return;
    CMediaInfoArray reordered(GetHVDB());
    // abTaken lets an entry be copied once, and the last loop adds those that order leaves out, so
    // nothing is lost: ids 1, 2, 3 with an order of 3, 1 become 3, 1, 2. Ids unknown to the folder
    // are ignored.
    std::vector<bool> abTaken(static_cast<size_t>(pList->GetCount()), false);
    for (int j = 0; j < order.GetCount(); ++j) {
        const CWString strId = order.GetFilePropertyAt(j, kBurnQueueDataProperty);
        for (int i = 0; i < pList->GetCount(); ++i) {
            if (!abTaken[static_cast<size_t>(i)] && strId.IsNotEmpty() &&
                pList->GetFilePropertyAt(i, kBurnQueueDataProperty) == strId) {
                abTaken[static_cast<size_t>(i)] = true;
                reordered.CopyEntry(*pList, i);
            }
        }
    }
    for (int i = 0; i < pList->GetCount(); ++i) {
        if (!abTaken[static_cast<size_t>(i)])
            reordered.CopyEntry(*pList, i);
    }
    *pList = reordered;
    Update(false, 0);
}

CWStringArray CBurnQueue::GetSubfolders(const CWString& strFolderIn) const
{
    const CWString strFolder = BurnFolderPath(strFolderIn);
    CWStringArray astrOut;
    for (int i = 0; i < m_folders.GetCount(); ++i) {
        const CWString strPath = m_folders.GetFolderName(i);
        if (StartsWithNoCase(strPath, strFolder))
            astrOut.Add(strPath);
    }
    return astrOut;
}

CWStringArray CBurnQueue::GetSortedSubfolders(const CWString& strFolder) const
{
    CWStringArray astrOut = GetSubfolders(strFolder);
    std::vector<CWString> aSorted(astrOut.begin(), astrOut.end());
    std::stable_sort(aSorted.begin(), aSorted.end(),
                     [](const CWString& a, const CWString& b) { return a.CompareNoCase(b) < 0; });
    astrOut.RemoveAll();
    for (const CWString& strPath : aSorted)
        astrOut.Add(strPath);
    return astrOut;
}

// Files come folder by folder, and in queue order within one; UpdateDiscAssignment takes from the
// end of this sequence when files must be removed. The final numbering is applied to the whole of
// out, but the result counts this call's files alone.
int CBurnQueue::GetFiles(CMediaInfoArray& out, const CWString& strFolderIn, bool bRecursive, bool bClearFirst)
{
    const CWString strFolder = BurnFolderPath(strFolderIn);
    if (bClearFirst)
        out.Clear();
    const int nBefore = out.GetCount();
    CWStringArray astrFolders;
    if (bRecursive)
        astrFolders = GetSortedSubfolders(strFolder);
    else
        astrFolders.Add(strFolder);
    for (const CWString& strPath : astrFolders) {
        if (const CMediaInfoArray* pList = m_folders.GetList(strPath)) {
            for (int i = 0; i < pList->GetCount(); ++i)
                out.CopyEntry(*pList, i);
        }
    }
    if (strFolderIn.IsEmpty() || strFolder.CompareNoCase(GetRootFolder()) == 0)
        ApplyNumberPrefixes(out);
    else
        out.Renumber();
    return out.GetCount() - nBefore;
}

int CBurnQueue::CountFiles(const CWString& strFolderIn, bool bRecursive) const
{
    const CWString strFolder = BurnFolderPath(strFolderIn);
    int nCount = 0;
    if (!bRecursive) {
        const CMediaInfoArray* pList = m_folders.GetList(strFolder);
        return pList ? pList->GetCount() : 0;
    }
    for (const CWString& strPath : GetSubfolders(strFolder)) {
        if (const CMediaInfoArray* pList = m_folders.GetList(strPath))
            nCount += pList->GetCount();
    }
    return nCount;
}

int CBurnQueue::GetFileStatus(CMediaFile* pFile, CWString& strText) const
{
    strText.Empty();
    bool bQueued = false;
    for (int i = 0; pFile && i < m_folders.GetCount() && !bQueued; ++i) {
        const CMediaInfoArray* pList = m_folders.GetList(m_folders.GetFolderName(i));
        bQueued = pList && pList->FindKey(pFile->GetKey()) >= 0;
    }
    if (!bQueued)
        return kBurnFileNotQueued;
    if (!IsFileBurnable(pFile, m_burner.GetCDType() == 0 ? 0 : 1, strText))
        return kBurnFileRefused;
    strText = Translate(u"In Queue");
    return kBurnFileReady;
}

bool CBurnQueue::HasFolder(const CWString& strFolder) const
{
    return m_folders.GetList(BurnFolderPath(strFolder)) != nullptr;
}

void CBurnQueue::DropVanishedFiles()
{
    thread_local const CFieldRef s_filename(u"Filename");
    CWStringArray astrGone;
    CWString strPath;
    for (int nFolder = 0; nFolder < m_folders.GetCount(); ++nFolder) {
        CMediaInfoArray* pList = m_folders.GetList(m_folders.GetFolderName(nFolder));
        for (int i = pList ? pList->GetCount() - 1 : -1; i >= 0; --i) {
            CMediaFile* pFile = pList->GetFileAt(i);
            // Cleared for each entry, or one without a file would be judged by the path of the
            // entry before.
            strPath.Empty();
            if (pFile)
                pFile->GetStringInto(s_filename, kValueStored, strPath);
            // Just paths starting with "/" are checked on disk; entries with another path or none
            // stay queued.
            if (!strPath.StartsWith(u"/", ECase::Sensitive) || FileExists(strPath))
                continue;
            astrGone.InsertAt(0, strPath);
            (void)pList->RemoveAt(i);
        }
    }
    if (astrGone.IsEmpty())
        return;
    ShowMessageBox(Translate(u"These files no longer exist and were removed from the burn queue:\r\n\r\n") +
                       astrGone.Join(u"\r\n"),
                   Translate(u"Information"));
}

// The order matters: vanished files must go before discs are assigned, the count is read before
// files is moved into the burner, and pruning waits until the assignment has made its own
// removals. Pointers to records of removed entries are invalid afterwards.
void CBurnQueue::Update(bool bNotify, int nParam)
{
    DropVanishedFiles();
    CMediaInfoArray files(GetHVDB());
    UpdateDiscAssignment(files);
    m_nFileCount = files.GetCount();
    (void)m_burner.SetBurnList(std::move(files), m_nDiscsNeeded);
    m_manager.PruneBurnQueueData();
    if (bNotify)
        SendHVCommandArgs(kNotifyBurnQueueChanged, nParam);
}

void CBurnQueue::UpdateDiscAssignment()
{
    CMediaInfoArray files(GetHVDB());
    UpdateDiscAssignment(files);
}

// PruneBurnQueueData erases the records whose ids are missing here, so the entries of a list
// skipped by this walk would lose their data.
void CBurnQueue::CollectBurnDataIds(std::vector<int>& anIds) const
{
    for (int nFolder = 0; nFolder < m_folders.GetCount(); ++nFolder) {
        const CMediaInfoArray* pList = m_folders.GetList(m_folders.GetFolderName(nFolder));
        for (int i = 0; pList && i < pList->GetCount(); ++i) {
            const CWString strId = pList->GetFilePropertyAt(i, BurnQueueDataKey());
            if (strId.IsNotEmpty())
                anIds.push_back(static_cast<int>(TextToInt64(strId)));
        }
    }
}

void CBurnQueue::UpdateDiscAssignment(CMediaInfoArray& files)
{
    m_nDiscsNeeded = 0;
    (void)GetFiles(files, GetRootFolder(), true, true);
    if (files.GetCount() == 0) {
        // Forgets the last answer, so the next overflow asks again.
        m_burner.SetOverflowChoice(kOverflowNone);
        return;
    }
    std::vector<CBurnQueueData*> apData;
    m_burner.EstimateSizes(files, &apData);
    std::vector<int> anRemoved;
    for (;;) {
        int64_t nBytes = -1;
        int nSeconds = -1;
        m_burner.GetDiscCapacity(nBytes, nSeconds, false);
        m_nDiscsNeeded = AssignDiscs(files, nBytes, nSeconds, &apData);
        int nChoice = m_burner.GetOverflowChoice();
        // The question is put for exactly two discs, and the answer is kept in the burner, so
        // later updates do not ask again while two are needed. Three or more discs span without
        // asking; one or none resets the choice.
        if (m_nDiscsNeeded == 2) {
            if (nChoice == kOverflowNone)
                nChoice = OverflowAsker() ? OverflowAsker()() : kOverflowSpan;
            if (nChoice == kOverflowOverburn) {
                for (int i = 0; i < files.GetCount(); ++i) {
                    if (CBurnQueueData* pData = DataOf(files, i, true))
                        pData->strDiscNumbers = u"1";
                }
                m_nDiscsNeeded = 1;
            } else if (nChoice == kOverflowRemoveFiles) {
                anRemoved.push_back(static_cast<int>(
                    TextToInt64(files.GetFilePropertyAt(files.GetCount() - 1, kBurnQueueDataProperty))));
                (void)files.RemoveAt(files.GetCount() - 1);
                // apData runs parallel to files, so both lose their last element together.
                if (!apData.empty())
                    apData.pop_back();
            }
        } else {
            nChoice = m_nDiscsNeeded >= 2 ? kOverflowSpan : kOverflowNone;
        }
        m_burner.SetOverflowChoice(nChoice);
        // Goes round again after a removal: disc counts of 2, 2 and 1 take out the last two files,
        // then the third pass resets the choice and ends.
        if (nChoice != kOverflowRemoveFiles || m_nDiscsNeeded != 2 || files.GetCount() == 0)
            break;
    }
    // The loop worked on a separate list, so the queue itself loses the files here. Their records
    // can still be found by id, because pruning comes later in Update.
    for (const int nId : anRemoved) {
        if (const CBurnQueueData* pData = m_manager.FindBurnQueueData(nId))
            RemoveFile(*pData, nullptr);
    }
    // The files as they are queued now.
    if (!anRemoved.empty())
        (void)GetFiles(files, GetRootFolder(), true, true);
}

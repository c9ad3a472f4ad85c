// The transfer list of a device: manual files and playlists merged with the sync selection,
// duplicates and files already on the device taken out.

#include "devices/engine/HHUploadHelper.h"

#include <algorithm>
#include <unordered_set>

#include "devices/engine/TransferStatusChecker.h"
#include "disc/dvd/DVDRipInfo.h"
#include "library/organise/Playlist.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/search/SearchHelper.h"
#include "library/search/SearchTextUtilities.h"
#include "library/stacks/FileStackHelper.h"
#include "library/storage/MediaFile.h"
#include "platform/base/Time.h"
#include "system/commands/HVCommand.h"
#include "system/files/DVDPaths.h"
#include "system/files/FileOps.h"
#include "system/log/LogScope.h"
#include "system/tools/Dialogs.h"
#include "system/tools/Translation.h"
#include "system/window/MessagePump.h"

namespace {

constexpr uint32_t kSyncSearchMask = 1;
constexpr uint32_t kPodcastSearchMask = 3073;

void AppendIDs(std::vector<int>& anTo, const std::vector<int>& anFrom)
{
    anTo.insert(anTo.end(), anFrom.begin(), anFrom.end());
}

// The list without its entries of those keys, in one pass.
void RemoveKeys(CMediaInfoArray& list, const std::unordered_set<int>& setKeys)
{
    if (setKeys.empty())
        return;
    // Builds a new list in the old order instead of removing entry by entry. With the keys {5},
    // the list 5, 7, 5, 9 becomes 7, 9.
    CMediaInfoArray kept(list.GetDatabase());
    kept.Reserve(list.GetCount());
    for (int i = 0; i < list.GetCount(); ++i) {
        if (!setKeys.contains(list.GetKeyAt(i)))
            kept.CopyEntry(list, i);
    }
    list = kept;
}

std::unordered_set<int> KeySet(const CMediaInfoArray& list)
{
    std::unordered_set<int> setKeys;
    setKeys.reserve(static_cast<size_t>(list.GetCount()));
    for (int i = 0; i < list.GetCount(); ++i)
        setKeys.insert(list.GetKeyAt(i));
    return setKeys;
}

// Keeps the first entry of each key: 4, 9, 4 becomes 4, 9.
void RemoveRepeatedKeys(CMediaInfoArray& list)
{
    std::unordered_set<int> setSeen;
    CMediaInfoArray kept(list.GetDatabase());
    kept.Reserve(list.GetCount());
    for (int i = 0; i < list.GetCount(); ++i) {
        if (setSeen.insert(list.GetKeyAt(i)).second)
            kept.CopyEntry(list, i);
    }
    // Equal counts mean nothing was dropped, so the copy back is spared.
    if (kept.GetCount() != list.GetCount())
        list = kept;
}

} // namespace

CHHUploadHelper::CHHUploadHelper(CHHManager* pManager, bool bRecalculate)
    : m_pManager(pManager),
      m_manualFiles(GetHVDB()),
      m_removedFiles(GetHVDB()),
      m_pendingFiles(GetHVDB()),
      m_duplicateFiles(GetHVDB()),
      m_deleteFiles(GetHVDB()),
      m_transferFiles(GetHVDB()),
      m_syncFiles(GetHVDB())
{
    // Empties the queues and, with bRecalculate, builds the first list from the sync settings.
    ResetQueues(true, bRecalculate);
}

CHHUploadHelper::~CHHUploadHelper() = default;

// Rebuilds the whole transfer list: the sync selection, then all manual files and playlists
// gathered so far, less the files the user removed. New arguments join the manual lists first, so
// later rebuilds include them. Returns 1 after a rebuild, and 0 when there is no connected device,
// its files aren't known yet, or the request was only queued.
int CHHUploadHelper::Add(const CMediaInfoArray* pFiles, const std::vector<int>* pPlaylistIDs, bool bClearManual,
                         bool bAnnounceAlreadyOnDevice, bool bNotify, bool bForce)
{
    if (!m_pManager || !m_pManager->IsConnected())
        return 0;
    CLogScope scope(eLogHandheld, u"CHHUploadHelper::Add");
    const bool bHasFiles = pFiles && pFiles->GetCount() > 0;
    const bool bHasPlaylists = pPlaylistIDs && !pPlaylistIDs->empty();
    (void)m_pManager->GetFilesFromDevice(nullptr, false, false);
    // Only a request that brings files or playlists waits for the device to load. A plain refresh
    // goes on and returns 0 below when the files aren't there.
    if ((bHasFiles || bHasPlaylists) && !m_pManager->HasRetrievedFiles() && m_pManager->IsBusy(false, true, false)) {
        auto spBusy = CreateBusyDisplay(nullptr, Translate(u"Loading handheld..."), 0, 0);
        while (!m_pManager->HasRetrievedFiles() && !(spBusy && spBusy->IsCancelled())) {
            // Keeps the busy display responsive, so that the wait can be cancelled, and lets
            // posted notices through.
            PumpWindowMessages();
            Sleep(10);
        }
        if (spBusy)
            spBusy->Destroy();
    }
    if (!m_pManager->HasRetrievedFiles())
        return 0;

    // A running status check does not hold a rebuild back: it is given the new list.
    const bool bRebuild = bForce || (!m_pManager->IsTransferActive() && !m_pManager->IsPluginCallPending());
    // While a transfer or plug-in call runs, the list stays untouched and the request is put aside
    // in the pending lists. bForce skips this.
    if (!bRebuild) {
        if (pFiles)
            m_pendingFiles.Append(*pFiles);
        if (pPlaylistIDs)
            AppendIDs(m_anPendingPlaylistIDs, *pPlaylistIDs);
        if (bNotify)
            (void)PostHVCommandArgs(kHVCNotifyTransferListChanged, 0);
        return 0;
    }
    auto spBusy = CreateBusyDisplay(nullptr, Translate(u"Calculating transfer..."), 500, 0);
    // Clearing comes before adding, so the files and playlists of this very call survive it.
    if (bClearManual) {
        m_manualFiles.Clear();
        m_anManualPlaylistIDs.clear();
        m_removedFiles.Clear();
    }
    scope.Log(u"Adding manual files");
    if (bHasFiles) {
        m_manualFiles.Append(*pFiles);
        // Adding a file again takes back its earlier removal; otherwise the removal step below
        // would drop it once more.
        RemoveKeys(m_removedFiles, KeySet(*pFiles));
    }
    scope.Log(u"Adding manual playlists");
    if (bHasPlaylists)
        AppendIDs(m_anManualPlaylistIDs, *pPlaylistIDs);

    CMediaInfoArray result(GetHVDB());
    // Filled from the sync playlists first and the manual ones later. AddPlaylists skips IDs
    // already in it, so a playlist chosen both ways is loaded once, as a sync playlist.
    m_anPlaylistIDs.clear();
    scope.Log(u"Adding sync setting files and playlists");
    const bool bSync = m_pManager->HasSyncSettings();
    CMediaInfoArray syncSelected(GetHVDB());
    CMediaInfoArray syncPlaylistFiles(GetHVDB());
    if (bSync) {
        std::vector<int> anSyncPlaylists;
        (void)m_pManager->GetSyncPlaylists(anSyncPlaylists);
        SearchSyncFiles(syncSelected);
        AddPlaylists(anSyncPlaylists, m_anPlaylistIDs, syncPlaylistFiles, true);
    }
    // Kept apart from the merged list, because RemoveFile uses it to tell whether a file came from
    // the sync selection.
    m_syncFiles = syncSelected;
    m_syncFiles.Append(syncPlaylistFiles);
    result = m_syncFiles;

    scope.Log(u"Merging results");
    // Playlist files go into this copy, not into m_manualFiles. The playlists are remembered by ID
    // alone, so each rebuild takes their current contents.
    CMediaInfoArray manual = m_manualFiles;
    AddPlaylists(m_anManualPlaylistIDs, m_anPlaylistIDs, manual, true);
    // Manual files come after the sync files. Keys found in both are still double here;
    // SetTransferFiles keeps the first, the sync entry.
    result.Append(manual);

    scope.Log(u"Removing manually deleted files");
    // Done after the merge, so a removed file stays out whether it came from the sync settings, a
    // playlist or the manual list.
    RemoveKeys(result, KeySet(m_removedFiles));

    scope.Log(u"Checking for playlist changes");
    // Must follow both AddPlaylists calls: they fill the cache, and GetPlaylistsHash counts the
    // files of cached playlists only. Without sync settings the flag is false.
    m_bPlaylistsChanged = bSync && m_pManager->GetLastPlaylistsHash() != GetPlaylistsHash(m_anPlaylistIDs);
    const int nResult = SetTransferFiles(result, manual, bAnnounceAlreadyOnDevice, bNotify);
    if (spBusy)
        spBusy->Destroy();
    return nResult;
}

// A source playlist takes precedence over the files. With ID 12 and 40 files, only playlist 12 is
// added, and its contents are read from the library at each rebuild. An ID of 0 or less means the
// files stand for themselves.
int CHHUploadHelper::AddFromTransferData(const CMediaInfoArray& files, int nSourcePlaylistId)
{
    std::vector<int> anPlaylistIDs;
    if (nSourcePlaylistId > 0)
        anPlaylistIDs.push_back(nSourcePlaylistId);
    CMediaInfoArray list(GetHVDB());
    if (anPlaylistIDs.empty() && files.GetCount() > 0) {
        list = files;
        // Done before Add, so the title information is in place when the list is built.
        AttachDVDTitleInfo(list);
    }
    return Add(&list, &anPlaylistIDs, false, true, true, false);
}

void CHHUploadHelper::AttachDVDTitleInfo(const CMediaInfoArray& list)
{
    for (int i = 0; i < list.GetCount(); ++i) {
        CMediaFile* pFile = list.GetFileAt(i);
        if (!pFile || !IsDVDPath(pFile->GetString(u"File Type")))
            continue;
        const CWString strFolder = GetDVDPathFromFilename(pFile->GetString(u"Filename")).GetFolder();
        if (strFolder.IsEmpty())
            continue;
        CDVDRipInfo info;
        info.Name = pFile->GetString(u"Name");
        // The field is written only if the disc could be scanned and a longest title chosen;
        // otherwise the file keeps what it had. CPropertyObject is named outright, so an override
        // of SetString in CMediaFile is passed over.
        if (info.ScanDisc(GetDVDIfoFilename(strFolder)) && info.SelectLongestTitle())
            pFile->CPropertyObject::SetString(kDVDRipInfoField, info.Save());
    }
}

// Appends the files of the chosen media types, then the episodes of the chosen feeds. A file found
// by both searches appears twice until SetTransferFiles removes repeats.
void CHHUploadHelper::SearchSyncFiles(CMediaInfoArray& out)
{
    HVDB* pLibrary = GetHVDB();
    CWStringArray astrTypes;
    if (m_pManager->GetSyncMediaTypes(astrTypes) > 0) {
        const CWString strSearch = BuildFieldSearchForValues(u"Media Type", astrTypes) + u" -[Filename]=\"////\"";
        (void)GetSearchResults(pLibrary, strSearch, &out, false, nullptr, true, kSyncSearchMask, nullptr);
    }
    CWStringArray astrFeeds;
    if (m_pManager->GetSyncPodcastFeedURLs(astrFeeds) > 0) {
        // A list of their own, so that the filter below touches the episodes and not the media
        // type results.
        CMediaInfoArray episodes(pLibrary);
        (void)GetSearchResults(pLibrary, BuildFieldSearchForValues(u"Feed URL", astrFeeds), &episodes, false, nullptr,
                               true, kPodcastSearchMask, nullptr);
        // Runs from the end, because removing an entry shifts the ones behind it.
        for (int i = episodes.GetCount() - 1; i >= 0; --i) {
            CMediaFile* pFile = episodes.GetFileAt(i);
            // Leaves out episodes that aren't in the library or whose file isn't on disk, such as
            // ones not downloaded yet.
            if (!pFile || (pFile->GetSavedFlags() & kSavedInLibrary) == 0 || !FileExists(pFile->GetString(u"Filename")))
                (void)episodes.RemoveAt(i);
        }
        out.Append(episodes);
    }
}

// The reference points into the cache entry, so it holds only until that entry is refreshed again
// or the cache is cleared. Callers should copy from it at once.
const CMediaInfoArray& CHHUploadHelper::LoadPlaylistFiles(int nID)
{
    auto& spEntry = m_mapPlaylistCache[nID];
    if (!spEntry)
        spEntry = std::make_unique<CHHPlaylistCacheEntry>(GetHVDB(), nID);
    spEntry->Refresh();
    return *spEntry->GetFiles();
}

// Expands groups to their playlists, adds those not yet in anPlaylistIDs and, with bLoadFiles,
// appends their files to out. anPlaylistIDs is input as well as output. If group 3 holds 7 and 8,
// the IDs 3 and 7 expand to 7, 8; with 8 already listed, only 7 is added and loaded.
void CHHUploadHelper::AddPlaylists(std::vector<int> anIDs, std::vector<int>& anPlaylistIDs, CMediaInfoArray& out,
                                   bool bLoadFiles)
{
    CPlaylistsExDB* pPlaylists = GetHVDB() ? GetHVDB()->GetPLDB() : nullptr;
    if (!pPlaylists)
        return;
    std::vector<int> anExpanded;
    std::unordered_set<int> setSeen;
    for (int nID : anIDs) {
        auto spPlaylist = pPlaylists->GetPlaylistByID(nID);
        if (!spPlaylist)
            continue;
        CDynArray<int> anChildren;
        if (spPlaylist->GetKind() == PLAYLIST_KIND_GROUP)
            pPlaylists->GetChildPlaylistIDsSorted(nID, anChildren, true, true);
        else
            anChildren.Add(nID);
        for (int i = 0; i < anChildren.GetCount(); ++i) {
            auto spChild = pPlaylists->GetPlaylistByID(anChildren[i]);
            // Children of other kinds, and IDs that no longer exist, are skipped.
            if (!spChild ||
                (spChild->GetKind() != PLAYLIST_KIND_PLAYLIST && spChild->GetKind() != PLAYLIST_KIND_SMARTLIST))
                continue;
            if (setSeen.insert(anChildren[i]).second)
                anExpanded.push_back(anChildren[i]);
        }
    }
    for (int nID : anExpanded) {
        if (std::find(anPlaylistIDs.begin(), anPlaylistIDs.end(), nID) != anPlaylistIDs.end())
            continue;
        anPlaylistIDs.push_back(nID);
        if (bLoadFiles)
            out.Append(LoadPlaylistFiles(nID));
    }
    // The whole list is sorted, not just the new part, so its order doesn't depend on the order of
    // adding. GetPlaylistsHash relies on that, since its result changes with the order. The files
    // in out stay in the order they were loaded.
    CDynArray<int> anSorted;
    for (int nID : anPlaylistIDs)
        anSorted.Add(nID);
    pPlaylists->SortPlaylistIDs(anSorted, true, false);
    anPlaylistIDs.assign(anSorted.begin(), anSorted.end());
}

int64_t CHHUploadHelper::GetPlaylistsHash(const std::vector<int>& anIDs)
{
    // Only playlists already cached count: the playlists stage calls this from its own thread,
    // which must not add to the cache.
    auto nHash = static_cast<uint64_t>(static_cast<int64_t>(anIDs.size()) - 33);
    for (int nID : anIDs) {
        const auto it = m_mapPlaylistCache.find(nID);
        // An uncached playlist counts only through the number of IDs, which is part of the
        // starting value.
        if (it == m_mapPlaylistCache.end() || !it->second)
            continue;
        it->second->Refresh();
        // Multiplying makes the order matter, and unsigned arithmetic lets an overflow wrap. One
        // cached playlist whose files hash to 500 gives (1 - 33) * 33 + 500 = -556 after the cast
        // back.
        nHash = nHash * 33 + it->second->GetFiles()->GetHash(false);
    }
    return static_cast<int64_t>(nHash);
}

int CHHUploadHelper::Refresh(bool bNotify, bool bClearPlaylistCache)
{
    // The worker uses the current lists and cache, so nothing is rebuilt while it exists.
    if (m_spWorker)
        return 0;
    // Playlists are read again at their next use either way.
    (void)bClearPlaylistCache;
    m_mapPlaylistCache.clear();
    // Null arguments with bClearManual false: the manual files, manual playlists and removals are
    // kept and merged again.
    return Add(nullptr, nullptr, false, false, bNotify, false);
}

// Turns the merged list into the final one and stores it. The order counts: repeats and stacks go
// first, so the key map, the delete list and the sizes are all worked out for the files that
// remain.
int CHHUploadHelper::SetTransferFiles(CMediaInfoArray& list, const CMediaInfoArray& manual,
                                      bool bAnnounceAlreadyOnDevice, bool bNotify)
{
    (void)manual;
    CLogScope scope(eLogHandheld, u"CHHUploadHelper::SetTransferFiles");
    scope.Log(u"Cropping duplicates");
    RemoveRepeatedKeys(list);
    // A stack is one file for the device: its top when listed, else the first member met.
    if (HVDB* pDatabase = list.GetDatabase())
        (void)CFileStackHelper(pDatabase).CollapseListToStacks(list);
    scope.Log(u"Building key map");
    CHHKeyMap keyMap(list.GetCount());
    std::vector<int> anDuplicates;
    m_pManager->BuildKeyMap(list, keyMap, &anDuplicates);
    // Files the key map reports as duplicates are kept here by key, where RemoveFile can still
    // find them.
    m_duplicateFiles.Clear();
    for (int nKey : anDuplicates)
        m_duplicateFiles.Append(nKey);
    scope.Log(u"Getting device files");
    CMediaInfoArray deviceFiles(GetHVDB());
    (void)m_pManager->GetFilesFromDevice(&deviceFiles, false, false);
    scope.Log(u"Creating delete array");
    // The bytes to be freed must be known before AnalyzeSizes runs, so the delete list is made
    // first.
    int64_t nDeleteBytes = 0;
    (void)CreateDeleteArray(nDeleteBytes, list, keyMap, deviceFiles, bAnnounceAlreadyOnDevice);
    scope.Log(u"Analyzing sizes");
    (void)AnalyzeSizes(list, nDeleteBytes);
    scope.Log(u"Storing");
    // Stored only after the steps above, and before the checker gets it, so the checker works on
    // the final list.
    m_transferFiles = list;
    scope.Log(u"Submitting for status checking");
    if (CTransferStatusChecker* pChecker = GetStatusChecker())
        (void)pChecker->SubmitFiles(m_transferFiles);
    if (bNotify)
        (void)PostHVCommandArgs(kHVCNotifyTransferListChanged, 0);
    scope.Log(u"Memory: TotalTransferSize=%s, AvailableAfterUploadBytes=%s",
              CWString::FromUtf8(std::to_string(SumSizes(m_anFileSizes, static_cast<int>(m_anFileSizes.size()) - 1))),
              CWString::FromUtf8(std::to_string(m_nAvailableAfterUpload)));
    return 1;
}

// Forgets all choices made for this device, including manual files and removals. Does nothing
// while the worker exists.
void CHHUploadHelper::ResetQueues(bool bNotify, bool bRecalculate)
{
    if (m_spWorker)
        return;
    CLogScope scope(eLogHandheld, u"CHHUploadHelper::ResetQueues");
    // GetStatusChecker makes a new one at the next need.
    m_spStatusChecker.reset();
    m_anPlaylistIDs.clear();
    m_mapPlaylistCache.clear();
    m_transferFiles.Clear();
    m_syncFiles.Clear();
    m_nAvailableAfterUpload = m_pManager ? m_pManager->GetFreeBytes() : 0;
    m_nTotalTransferBytes = 0;
    m_manualFiles.Clear();
    m_anManualPlaylistIDs.clear();
    m_removedFiles.Clear();
    m_bPlaylistsChanged = false;
    // Runs once everything is empty, so the new list comes from the sync settings alone.
    if (bRecalculate)
        (void)Refresh(bNotify, true);
}

// Takes a file off the transfer and duplicate lists and remembers the removal for later rebuilds.
// Returns false, with nothing remembered, when neither list has the key.
bool CHHUploadHelper::RemoveFile(int nFileKey, bool& bWasSyncFile)
{
    bWasSyncFile = false;
    // A sum, not a logical or, so that both lists are always searched.
    const int nRemoved = m_transferFiles.RemoveKey(nFileKey) + m_duplicateFiles.RemoveKey(nFileKey);
    if (nRemoved == 0)
        return false;
    // A key of -1 isn't remembered: the next rebuild would drop every entry that has it.
    if (nFileKey != -1) {
        m_removedFiles.Append(nFileKey);
        bWasSyncFile = m_syncFiles.FindKey(nFileKey) >= 0;
    }
    return true;
}

// Whether there is anything to send or delete. With sync settings, playlists count only if their
// hash differs from the last one; without them, any listed playlist counts.
bool CHHUploadHelper::HasPendingChanges() const
{
    const bool bSync = m_pManager && m_pManager->HasSyncSettings();
    return m_transferFiles.GetCount() > 0 || m_deleteFiles.GetCount() > 0 || (bSync && m_bPlaylistsChanged) ||
           (!bSync && !m_anPlaylistIDs.empty());
}

CTransferStatusChecker* CHHUploadHelper::GetStatusChecker()
{
    if (!m_spStatusChecker)
        m_spStatusChecker = std::make_unique<CTransferStatusChecker>(kTransferCheckDevice, m_pManager);
    return m_spStatusChecker.get();
}

bool CHHUploadHelper::IsCheckerRunning() const
{
    // Looks at the member directly, so that asking doesn't create a checker.
    return m_spStatusChecker && m_spStatusChecker->IsWorking();
}

int CHHUploadHelper::SubmitForStatusCheck(int nFileKey)
{
    if (m_spWorker)
        return 0;
    CTransferStatusChecker* pChecker = GetStatusChecker();
    // -1 stands for the whole transfer list; any other key has just that file checked again.
    if (nFileKey == -1)
        return pChecker->SubmitFiles(m_transferFiles) ? 1 : 0;
    return pChecker->ResubmitFile(nFileKey);
}

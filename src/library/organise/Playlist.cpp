/*
 * Implements one playlist object that serves three kinds: a playlist owns its file list, while a
 * smartlist or group keeps the cached result of a search in the same member. GetFiles calls
 * UpdateFiles, which builds the search text, runs the search without the lock and stores the
 * result through SetFiles; passing a null list to SetFiles drops that cache. The database lock
 * guards the list wherever it is replaced or edited. Settings live in a property set that is saved
 * as text, and the reader picks a record layout by its ID and the database version. Edits mark the
 * playlist database as changed so that they are saved.
 */
#include "library/organise/Playlist.h"

#include <algorithm>

#include "core/DateTime.h"
#include "core/NumberText.h"
#include "core/ScopedLock.h"
#include "core/WStringArray.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/HVDB.h"
#include "library/search/SearchHelper.h"
#include "library/search/SearchModifiers.h"
#include "library/search/SortInfo.h"
#include "library/storage/ContainerFile.h"
#include "library/storage/MediaFile.h"
#include "system/modules/FieldNames.h"

namespace {

// These names are the keys of the property set that goes into the saved record. Renaming one would
// leave the values in existing libraries unread.
constexpr char16_t kPropType[] = u"Type";
constexpr char16_t kPropSearch[] = u"Search";
constexpr char16_t kPropImage[] = u"Image";
constexpr char16_t kPropNotes[] = u"Notes";
constexpr char16_t kPropHidden[] = u"Hidden";
constexpr char16_t kPropSubType[] = u"SubType";
constexpr char16_t kPropSubTypeData[] = u"SubType Data";
constexpr char16_t kPropDateCreated[] = u"Date Created";
constexpr char16_t kPropSmallIconName[] = u"Small Icon Name";

// Evaluations of a smartlist that GetFiles tries while other threads keep invalidating it.
constexpr int kMaxEvaluations = 3;

// The flags a file gets when a playlist puts it into the library.
uint32_t ImportedFlags(uint32_t nFlags)
{
    // Other bits pass through unchanged, and applying this twice gives the same flags as once.
    return (nFlags & ~(kSavedTemporary | kSavedRemoved)) | kSavedInLibrary;
}

void PutIntoLibrary(CMediaFile* pFile)
{
    if (pFile)
        pFile->SetSavedFlags(ImportedFlags(pFile->GetSavedFlags()), true);
}

} // namespace

CPlaylistEx::CPlaylistEx(int nKind, HVDB* pDatabase) : m_pDatabase(pDatabase)
{
    SetKind(nKind);
    m_properties.SetDouble(kPropDateCreated, GetLocalTimeAsDate().GetValue());
    // The other kinds start with a null list, which for them means "not evaluated yet".
    // UpdateFiles fills it on first use.
    if (m_nKind == PLAYLIST_KIND_PLAYLIST) {
        // An empty list: nothing to import and nothing for the interface to refresh yet.
        m_spFiles = std::make_unique<CMediaInfoArray>(m_pDatabase);
        MarkDatabaseChanged();
    }
}

// Sets no creation date of its own: the date comes from the record where the record has one.
CPlaylistEx::CPlaylistEx(HVDB* pDatabase, CMediaFileIOLoad& stream, int nDatabaseVersion) : m_pDatabase(pDatabase)
{
    ReadRecord(stream, nDatabaseVersion);
}

CPlaylistEx::~CPlaylistEx() = default;

void CPlaylistEx::SetName(const CWString& strName)
{
    CWString strStored = strName;
    // The group search in GetSearchText uses "\" to delimit playlist paths, so a name may not
    // contain one: "AC\DC" is stored as "AC/DC".
    strStored.ReplaceChar(u'\\', u'/');
    CTreeItemData::SetName(strStored);
}

// Keeps the member, the "Type" property and the container flag in step. The saved record carries
// the kind only as the property, so assigning m_nKind alone would be lost on the next load.
void CPlaylistEx::SetKind(int nKind)
{
    m_nKind = nKind;
    m_properties.SetInt(kPropType, nKind);
    SetContainer(nKind == PLAYLIST_KIND_GROUP ? 1 : 0);
}

void CPlaylistEx::MarkDatabaseChanged() const
{
    if (m_pDatabase)
        m_pDatabase->GetPLDB()->SetChanged();
}

void CPlaylistEx::Notify(int nCode, intptr_t nValue1, intptr_t nValue2) const
{
    if (m_pDatabase)
        m_pDatabase->GetPLDB()->Notify(nCode, nValue1, nValue2);
}

// ---- Reading and writing

// Loads set their values without notifications: the interface has nothing to show yet.
void CPlaylistEx::ReadRecord(CMediaFileIOLoad& stream, int nDatabaseVersion)
{
    SetKind(PLAYLIST_KIND_PLAYLIST);
    CWString strRecord = stream.ReadString();
    // The default 0 marks a record that does not begin with a counted number, which is how the "|"
    // layout is recognised. A current record therefore needs an ID other than 0.
    const int nID = strRecord.ReadCountedInt(ETokenRead::Remove, 0);
    if (nID == 0)
        ReadLegacyRecord(strRecord);
    else {
        SetID(nID);
        if (nDatabaseVersion > 1006)
            ReadCurrentRecord(strRecord);
        else
            ReadOldRecord(strRecord, nDatabaseVersion);
    }
    // The file list follows the record in the stream for this kind alone, in the order that Save
    // writes them. Up to version 1000 no list is read and the playlist starts empty.
    if (m_nKind == PLAYLIST_KIND_PLAYLIST) {
        m_spFiles = std::make_unique<CMediaInfoArray>(m_pDatabase);
        try {
            if (nDatabaseVersion > 1000)
                m_spFiles->Load(stream);
        } catch (const CFileException&) {
            // A file error while reading the list does not escape the constructor: the playlist
            // keeps its name and settings, and the flag records that its list is incomplete.
            m_bFileListCut = true;
        }
    }
    SetContainer(m_nKind == PLAYLIST_KIND_GROUP ? 1 : 0);
}

// "ID|name|parent|-|kind|-|search".
void CPlaylistEx::ReadLegacyRecord(const CWString& strRecord)
{
    // Empty fields are kept so that the positions stay fixed: in "12|Rock|0||1||jazz" the kind is
    // field 4 and the search field 6. A record with fewer fields yields empty text for the rest.
    CWStringArray aFields;
    aFields.Split(strRecord.View(), u"|", false, ESplitEmpty::Keep);
    auto field = [&aFields](int nIndex) { return nIndex < aFields.GetCount() ? aFields[nIndex] : CWString(); };
    SetID(ParseLeadingInt(field(0).View()));
    SetName(field(1));
    SetParentID(ParseLeadingInt(field(2).View()));
    SetKind(ParseLeadingInt(field(4).View()));
    m_properties.SetString(kPropSearch, field(6));
}

void CPlaylistEx::ReadCurrentRecord(CWString& strRecord)
{
    SetName(strRecord.ReadCountedToken(ETokenRead::Remove));
    SetParentID(strRecord.ReadCountedInt(ETokenRead::Remove, 0));
    // Parsed into a separate object, so text that fails halfway leaves no partial settings behind.
    // The kind then falls back to a playlist.
    CPropertyObject properties;
    if (!properties.LoadFromTextAll(strRecord.ReadCountedToken(ETokenRead::Remove)))
        properties.RemoveAll();
    m_properties.CopyFrom(properties);
    // Has to follow the copy, since it reads the kind from the copied properties and brings the
    // member and the container flag in line with it.
    SetKind(m_properties.GetInt(kPropType, PLAYLIST_KIND_PLAYLIST));
}

// Database versions 1000 to 1006: the settings as a row of tokens.
void CPlaylistEx::ReadOldRecord(CWString& strRecord, int nDatabaseVersion)
{
    // Each call takes the next token off the record, so the order of the calls below is the file
    // format and cannot be rearranged.
    auto text = [&strRecord] { return strRecord.ReadCountedToken(ETokenRead::Remove); };
    auto number = [&strRecord] { return strRecord.ReadCountedInt(ETokenRead::Remove, 0); };
    SetName(text());
    SetParentID(number());
    // A number that is no longer used must still be read, or the fields after it would shift.
    // Version 1000 drops three of them (after the parent, the kind and the search), 1001 the last
    // two, 1002 just the one after the kind, and 1003 to 1006 none.
    if (nDatabaseVersion == 1000)
        (void)number();
    SetKind(number());
    if (nDatabaseVersion <= 1002)
        (void)number();
    m_properties.SetString(kPropSearch, text());
    if (nDatabaseVersion <= 1001)
        (void)number();
    m_properties.SetString(kPropImage, text());
    m_properties.SetString(kPropNotes, text());
    m_properties.SetInt(kPropHidden, number());
    m_properties.SetString(kPropSubType, text());
    m_properties.SetString(kPropSubTypeData, text());
    m_properties.SetDouble(kPropDateCreated, TextToDouble(text()));
}

// Writes ID, name, parent and properties in the order in which ReadRecord and ReadCurrentRecord
// take them off again. The two sides have to change together.
CWString CPlaylistEx::GetRecordText() const
{
    CWString strProperties;
    m_properties.SaveToText(strProperties);
    CWString strRecord;
    strRecord.AppendCountedInt(GetID());
    strRecord.AppendCountedToken(GetName().View());
    strRecord.AppendCountedInt(GetParentID());
    strRecord.AppendCountedToken(strProperties.View());
    return strRecord;
}

void CPlaylistEx::Save(CMediaFileIOSave& stream)
{
    // Held across both writes, so that the record and its list belong to the same state.
    CScopedLock lock(m_pDatabase->GetLock());
    stream.WriteString(GetRecordText().View());
    if (m_nKind != PLAYLIST_KIND_PLAYLIST)
        return;
    // An empty list is written when there is none, because the reader expects a list after each
    // playlist record and would otherwise take the next data for it.
    if (m_spFiles)
        m_spFiles->Save(stream);
    else
        CMediaInfoArray(m_pDatabase).Save(stream);
}

// ---- Properties

void CPlaylistEx::SetProperty(const CWString& strName, const CWString& strValue)
{
    m_properties.SetString(strName, strValue);
    MarkDatabaseChanged();
    Notify(eHostPostNotification, HVC_NOTIFY_PLAYLIST_PROPERTIES_CHANGED, GetID());
}

CWString CPlaylistEx::GetSubType() const
{
    return m_properties.GetString(kPropSubType);
}

CWString CPlaylistEx::GetSubTypeData() const
{
    return m_properties.GetString(kPropSubTypeData);
}

// Marks the change for saving but, unlike SetProperty, sends no notification.
void CPlaylistEx::SetDateCreated(double dDate)
{
    m_properties.SetDouble(kPropDateCreated, dDate);
    MarkDatabaseChanged();
}

CWString CPlaylistEx::GetIconName() const
{
    CWString strIcon = m_nKind == PLAYLIST_KIND_GROUP       ? CWString(u"PlaylistGroup")
                       : m_nKind == PLAYLIST_KIND_SMARTLIST ? CWString(u"SmartList")
                                                            : CWString(u"Playlist");
    const CWString strOwn = m_properties.GetString(kPropSmallIconName);
    if (strOwn.IsNotEmpty())
        strIcon = strOwn;
    // A built-in ID wins over the playlist's own icon name, which in turn wins over the icon of
    // its kind.
    switch (GetID()) {
    case kPlaylistRecentlyImported:
    case kPlaylistRecentlyAcquired:
        return u"RecentlyImported";
    case kPlaylistRecentlyPlayed:
        return u"RecentlyPlayed";
    case kPlaylistTopHits:
        return u"TopHitsPlaylist";
    case kPlaylistPurchased:
        return u"PurchasedPlaylist";
    default:
        return strIcon;
    }
}

// The sort order is not a property of its own: it is part of the search text and is read out of
// it.
CWString CPlaylistEx::GetSmartlistSort() const
{
    if (m_nKind != PLAYLIST_KIND_SMARTLIST)
        return {};
    return GetSortOfSearch(m_pDatabase, m_properties.GetString(kPropSearch));
}

void CPlaylistEx::SetSmartlistSort(const CWString& strSort)
{
    if (m_nKind != PLAYLIST_KIND_SMARTLIST)
        return;
    // Going through SetProperty marks the database as changed and sends the notification.
    SetProperty(kPropSearch, SetSortInSearch(m_pDatabase, m_properties.GetString(kPropSearch), strSort));
}

CWString CPlaylistEx::GetSearchText() const
{
    if (m_nKind == PLAYLIST_KIND_SMARTLIST)
        return m_properties.GetString(kPropSearch);
    if (m_nKind != PLAYLIST_KIND_GROUP)
        return {};
    CWString strPath = m_pDatabase ? m_pDatabase->GetPLDB()->GetPlaylistPath(GetID()) : CWString();
    // The name stands in when there is no database or it returns no path for this ID.
    if (strPath.IsEmpty())
        strPath = GetName();
    // Escaped before it is put into the term, so that characters of a name are not read as search
    // syntax.
    CZNSearchHelper::EscapeSearchText(strPath);
    // The playlist term matches "\" + path: the group and every playlist below it.
    return u"playlist=[\\" + strPath + u"\\\" ~d=a";
}

// ---- Files

int CPlaylistEx::GetFiles(CMediaInfoArray* pOut, bool bReplace, bool bApplyGlobalFilter, CPlaylistChain* pChain)
{
    // The result is 1 on every path, so it says nothing about success; the caller has to look at
    // the list.
    if (!pOut)
        return 1;
    // Cleared up front, so that an evaluation which yields nothing leaves an empty list and not
    // the caller's old one.
    if (bReplace) {
        pOut->Clear();
        pOut->SetSortInfo(nullptr);
    }
    // Another thread may invalidate a smartlist between its evaluation and the copy below:
    // it is evaluated again rather than read as empty.
    for (int nEvaluation = 0; nEvaluation < kMaxEvaluations; ++nEvaluation) {
        // Called without the lock, as a search may take long. The list is therefore checked again
        // once the lock is held.
        UpdateFiles(pChain, true);
        CScopedLock lock(m_pDatabase->GetLock());
        // A playlist leaves the loop on its first pass. The other kinds try again while their list
        // is missing, unless this thread was cancelled.
        if (!m_spFiles && m_nKind != PLAYLIST_KIND_PLAYLIST && !m_pDatabase->IsCurrentThreadCancelled())
            continue;
        if (m_spFiles) {
            // Replacing also takes over the settings of the list and notes this playlist's ID in
            // it; appending leaves the settings of the caller's list to the caller.
            if (bReplace) {
                *pOut = *m_spFiles;
                pOut->SetInt(u"Player Zone Mode Data", GetID());
            } else
                pOut->Append(*m_spFiles);
        }
        break;
    }
    // Applied to the caller's copy, so the stored playlist keeps its files. It runs on pOut as a
    // whole, including what was there before an append.
    if (bApplyGlobalFilter && m_nKind == PLAYLIST_KIND_PLAYLIST) {
        const CWString strFilter = m_pDatabase->GetGlobalFilter(true);
        if (strFilter.IsNotEmpty())
            pOut->FilterBySearch(strFilter, -1, nullptr);
    }
    return 1;
}

bool CPlaylistEx::UpdateFiles(CPlaylistChain* pChain, bool bTidy)
{
    // A playlist's list is the data itself and not a cache, so there is nothing to search for and
    // at most something to tidy.
    if (m_nKind == PLAYLIST_KIND_PLAYLIST) {
        CScopedLock lock(m_pDatabase->GetLock());
        if (bTidy && m_spFiles)
            TidyListLocked();
        return m_spFiles != nullptr;
    }
    const CMediaInfoArray* pSource = pChain ? pChain->m_pContext : nullptr;
    CWString strSearch;
    {
        CScopedLock lock(m_pDatabase->GetLock());
        // A cached result counts only for the source list it was searched in: the same search
        // within another context has to run again.
        if (m_spFiles && m_pLastSearchSource == pSource)
            return true;
        strSearch = GetSearchText();
    }
    // Without a chain of the caller's, one of its own still keeps the search from
    // evaluating this playlist again (a group's search selects the group too).
    CPlaylistChain ownChain;
    if (!pChain)
        pChain = &ownChain;
    // Added before the search starts, so that a smartlist whose search leads back to itself finds
    // its own ID in the chain.
    pChain->m_anPlaylistIDs.Add(GetID());
    // The search locks what it reads, so other playlists may be evaluated meanwhile.
    auto pResult = std::make_unique<CMediaInfoArray>(m_pDatabase);
    GetSearchResults(m_pDatabase, strSearch, pResult.get(), true, pSource, true, kSavedInLibrary, pChain);
    CScopedLock lock(m_pDatabase->GetLock());
    // A cancelled search may be incomplete, so its result is discarded and whatever list was there
    // stays.
    if (!m_pDatabase->IsCurrentThreadCancelled()) {
        SetFiles(pResult.release(), true, false);
        // Must come after SetFiles, which resets the source to null. In the reverse order the next
        // call with a context list would miss the cache.
        m_pLastSearchSource = pSource;
    }
    return m_spFiles != nullptr;
}

// Under the lock: drops files that left the library and numbers the rest in order.
void CPlaylistEx::TidyListLocked()
{
    // Removal comes before numbering, so that dropped files leave no gaps in the sequence.
    m_spFiles->RemoveMissingFiles(-1, true);
    m_spFiles->Renumber();
    m_spFiles->SetInt(u"Sorted", 1);
    m_spFiles->SetInt(u"Has Sequence", 1);
    // Records that the list is in sequence order; Renumber has just made that true, so no sort is
    // needed.
    CSortInfo sequence(m_pDatabase);
    sequence.SetPreset(eSortPresetSequence);
    m_spFiles->SetSortInfo(&sequence);
}

// Adopts, copies or drops a list. A null list clears the cache of a smartlist or group, which is
// then evaluated on next use, and empties a playlist.
void CPlaylistEx::SetFiles(CMediaInfoArray* pList, bool bAdopt, bool bMarkImported)
{
    // Ownership is taken at once, so an adopted list is freed on an early return too.
    std::unique_ptr<CMediaInfoArray> pAdopted(bAdopt ? pList : nullptr);
    CScopedLock lock(m_pDatabase->GetLock());
    // The list is already the stored one. Going on would destroy it before it could be copied, and
    // adopting it would give it two owners, hence the release.
    if (pList && pList == m_spFiles.get()) {
        (void)pAdopted.release();
        return;
    }
    // There is no cache to drop, so the database is not marked as changed.
    if (!pList && !m_spFiles && m_nKind != PLAYLIST_KIND_PLAYLIST)
        return;
    m_spFiles.reset();
    m_pLastSearchSource = nullptr;
    if (pAdopted)
        m_spFiles = std::move(pAdopted);
    else if (pList) {
        m_spFiles = std::make_unique<CMediaInfoArray>(m_pDatabase);
        m_spFiles->CopyRange(*pList, 0, kRangeToEnd);
    }
    // A playlist is not left without a list here: null would make AddFile refuse files from then
    // on.
    if (m_nKind == PLAYLIST_KIND_PLAYLIST) {
        if (!m_spFiles)
            m_spFiles = std::make_unique<CMediaInfoArray>(m_pDatabase);
        if (bMarkImported && pList) {
            for (int i = 0; i < m_spFiles->GetCount(); ++i)
                PutIntoLibrary(m_spFiles->GetFileAt(i));
        }
    }
    MarkDatabaseChanged();
    // Not sent for the other kinds, whose list also changes here when UpdateFiles merely stores a
    // search result.
    if (m_nKind == PLAYLIST_KIND_PLAYLIST)
        Notify(eHostPostNotification, HVC_NOTIFY_PLAYLIST_FILES_CHANGED, GetID());
}

bool CPlaylistEx::AddFile(CMediaFile* pFile, int nPosition, bool bKeepSequence)
{
    CScopedLock lock(m_pDatabase->GetLock());
    if (m_nKind != PLAYLIST_KIND_PLAYLIST || !m_spFiles || !pFile)
        return false;
    // The file has to be in the library before it is listed, or the next tidying would drop it
    // again.
    PutIntoLibrary(pFile);
    // Positions from kPlaylistAppend upwards go to the end. With bKeepSequence the position
    // doubles as the sequence number, limited to the bits of the mask; a negative one gives 0.
    if (nPosition < kPlaylistAppend) {
        const uint32_t nSequence = bKeepSequence ? uint32_t(std::max(nPosition, 0)) & kEntrySequenceMask : 0;
        m_spFiles->InsertAt(nPosition, pFile->GetKey(), nSequence);
    } else
        m_spFiles->Append(pFile->GetKey(), 0);
    MarkDatabaseChanged();
    return true;
}

// Returns 1 whether or not the key was found. CleanUp takes the same lock again, so the lock has
// to allow nesting on one thread.
int CPlaylistEx::RemoveFileKey(int nKey, bool bCleanUp)
{
    CScopedLock lock(m_pDatabase->GetLock());
    // The removal is saved like any other change of the list.
    if (m_spFiles && m_spFiles->RemoveKey(nKey) > 0)
        MarkDatabaseChanged();
    if (bCleanUp)
        CleanUp(false);
    return 1;
}

int CPlaylistEx::CleanUp(bool bResort)
{
    CScopedLock lock(m_pDatabase->GetLock());
    if (!m_spFiles)
        return 1;
    m_spFiles->RemoveMissingFiles(-1, true);
    // For entries with sequence numbers 3, 1, 2, resorting restores 1, 2, 3. Without it they stay
    // where they are and are renumbered, which makes the current order the new sequence.
    if (bResort) {
        CSortInfo sequence(m_pDatabase);
        sequence.SetPreset(eSortPresetSequence);
        m_spFiles->Sort(sequence, false);
    }
    m_spFiles->Renumber();
    MarkDatabaseChanged();
    return 1;
}

int CPlaylistEx::Shuffle()
{
    CScopedLock lock(m_pDatabase->GetLock());
    // The sequence numbers are not rewritten here. For a playlist, the tidying in the next
    // GetFiles numbers the entries in their shuffled order. The random generator belongs to the
    // database and is used under its lock.
    if (m_spFiles)
        m_spFiles->Shuffle(kFieldArtist, &m_pDatabase->GetRandom());
    MarkDatabaseChanged();
    return 1;
}

bool CPlaylistEx::ContainsFile(CMediaFile* pFile, CPlaylistChain* pChain)
{
    if (!pFile)
        return false;
    // A smartlist or group has to be evaluated before it can be asked. This happens before the
    // lock is taken, so that the search does not run under it.
    if (m_nKind != PLAYLIST_KIND_PLAYLIST)
        UpdateFiles(pChain, false);
    CScopedLock lock(m_pDatabase->GetLock());
    return m_spFiles && m_spFiles->FindKey(pFile->GetKey()) >= 0;
}

// For hits and misses in the order miss, hit, hit, miss, hit, the count is 3; stopping at the
// first hit gives 1, and stopping at the first miss after a hit gives 2.
int CPlaylistEx::CountFilesContained(const CMediaInfoArray& list, bool bStopAtFirstHit, bool bStopAtFirstMissAfterHit)
{
    int nCount = 0;
    for (int i = 0; i < list.GetCount(); ++i) {
        // UpdateFiles does not take its IDs out of a chain again, so one chain for the whole loop
        // would carry them from file to file.
        CPlaylistChain chain;
        if (ContainsFile(list.GetFileAt(i), &chain)) {
            ++nCount;
            if (bStopAtFirstHit)
                break;
        } else if (bStopAtFirstMissAfterHit && nCount > 0)
            break;
    }
    return nCount;
}

// A smartlist's or group's cached result belongs to its search and place: the copy makes its own.
CRefPtr<CPlaylistEx> CPlaylistEx::Clone() const
{
    auto spCopy = MakeRef<CPlaylistEx>(m_nKind, m_pDatabase);
    spCopy->SetName(GetName());
    spCopy->SetContainer(IsContainer());
    spCopy->SetParentID(GetParentID());
    // Copied after construction, so the original's settings take the place of the defaults the
    // constructor stored. The ID is not carried over.
    spCopy->m_properties.CopyFrom(m_properties);
    if (m_nKind == PLAYLIST_KIND_PLAYLIST) {
        CScopedLock lock(m_pDatabase->GetLock());
        // The entries are copied, not shared, and their files are put into the library. A null
        // list gives the copy an empty one.
        spCopy->SetFiles(m_spFiles.get(), false, true);
    }
    return spCopy;
}

// ID, parent, creation date and icon name are left out, so two copies in different places can
// still be equal.
bool CPlaylistEx::IsEqual(const CPlaylistEx& other, bool bCompareName, bool bCompareHidden) const
{
    if (m_nKind != other.m_nKind || IsContainer() != other.IsContainer())
        return false;
    for (const char16_t* pszName : {kPropSearch, kPropNotes, kPropImage, kPropSubType, kPropSubTypeData}) {
        if (m_properties.GetString(pszName) != other.m_properties.GetString(pszName))
            return false;
    }
    if (bCompareHidden && m_properties.GetInt(kPropHidden) != other.m_properties.GetInt(kPropHidden))
        return false;
    if (bCompareName && GetName() != other.GetName())
        return false;
    // Smartlists and groups are equal by their settings alone; cached results play no part.
    if (m_nKind != PLAYLIST_KIND_PLAYLIST)
        return true;
    // A missing list on either side counts as different, even when both are missing.
    return m_spFiles && other.m_spFiles && m_spFiles->HasSameKeys(*other.m_spFiles);
}

// ---- Factory

CRefPtr<CPlaylistEx> CPlaylistFactory::CreatePlaylist(int nKind, HVDB* pDatabase)
{
    return MakeRef<CPlaylistEx>(nKind, pDatabase);
}

CRefPtr<CPlaylistEx> CPlaylistFactory::CreatePlaylistFromStream(const CWString& strTypeName, CMediaFileIOLoad& stream,
                                                                int nDatabaseVersion, HVDB* pDatabase)
{
    // The name must match exactly. For any other type the result is empty and nothing has been
    // read from the stream.
    if (strTypeName != u"Standard")
        return {};
    return MakeRef<CPlaylistEx>(pDatabase, stream, nDatabaseVersion);
}

/*
 * Serves a client's calls on a list of library files. The dispatch map turns a member name into a
 * handler, which reads its arguments by position, works on the shared m_files and answers through
 * the Return helpers. GetFile, Get and AddExistingFile answer a bad index with a null object, an
 * empty string or -1 rather than a failed call. Album grouping makes extra library records, so
 * their keys are kept in m_anAlbumKeys, and the records are removed by a later grouping that has
 * dropped them or by the destructor.
 */
#include "automation/objects/FilesAutomation.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>

#include "app/core/HVCore.h"
#include "automation/objects/FileAutomation.h"
#include "automation/objects/PlaylistFileWriter.h"
#include "library/fields/FieldArray.h"
#include "library/filelists/AlbumFold.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/search/SortInfo.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "playback/zones/PlayerCore.h"
#include "playback/zones/PlayRequest.h"

namespace {

// Both constructors and the destructor report to this counter, which GetLiveCount reads; a further
// constructor has to call Constructed too, or the count no longer matches.
CLiveCount s_liveFiles(u"CZNFilesAutomation");

// Only objects of this process answer it: the way back from a dispatch pointer to the list.
constexpr IID kIidFilesSelf = {0x5E0C8A51, 0x7F1B, 0x4C2E, {0x9B, 0x3D, 0x6A, 0x14, 0x22, 0x8E, 0x70, 0xC4}};

bool IsIndexOf(const CMediaInfoArray& files, int nIndex)
{
    return nIndex >= 0 && nIndex < files.GetCount();
}

// An entry can outlast its library record, so a valid index is not enough where the record itself
// is needed. Members that only move or copy entries test IsIndexOf instead.
bool HasRecord(const CMediaInfoArray& files, int nIndex)
{
    return IsIndexOf(files, nIndex) && files.GetFileAt(nIndex) != nullptr;
}

// Every entry has the same "Album"; an empty list has none.
bool HasOneAlbum(const CMediaInfoArray& files)
{
    if (files.GetCount() == 0)
        return false;
    // The first entry sets the name and the others are compared without regard to case, so "Blue"
    // and "BLUE" count as one album. With a single entry the loop does not run and the answer is
    // true.
    const CWString strFirst = files.GetFieldByNameAt(0, u"Album");
    for (int i = 1; i < files.GetCount(); ++i)
        if (files.GetFieldByNameAt(i, u"Album").CompareNoCase(strFirst) != 0)
            return false;
    return true;
}

bool HoldsKey(const CMediaInfoArray& files, int nKey)
{
    for (int i = 0; i < files.GetCount(); ++i)
        if (files.GetKeyAt(i) == nKey)
            return true;
    return false;
}

} // namespace

CZNFilesAutomation::CZNFilesAutomation() : m_files(GetHVDB())
{
    s_liveFiles.Constructed();
}

CZNFilesAutomation::CZNFilesAutomation(const CMediaInfoArray& files) : m_files(files.GetDatabase())
{
    // The range includes its last index: a source of 4 entries is copied as 0 to 3, and an empty
    // one passes 0 and -1.
    m_files.CopyRange(files, 0, files.GetCount() - 1);
    s_liveFiles.Constructed();
}

CZNFilesAutomation::~CZNFilesAutomation()
{
    s_liveFiles.FinalRelease();
    // The entries go first, so that the list no longer refers to the album records when these are
    // removed. m_files itself still exists here and supplies the database pointer to
    // RemoveAlbumRecords.
    m_files.Clear();
    RemoveAlbumRecords(m_anAlbumKeys);
    s_liveFiles.Destroyed();
}

void CZNFilesAutomation::RemoveAlbumRecords(const std::vector<int>& anKeys)
{
    RemoveAlbumRecordsOf(m_files.GetDatabase(), anKeys);
}

int CZNFilesAutomation::GetLiveCount()
{
    return s_liveFiles.Get();
}

bool CZNFilesAutomation::GetDispatchIID(IID* pIID) const
{
    *pIID = IID_IZNFilesAutomation;
    return true;
}

void* CZNFilesAutomation::QueryExtraInterface(REFIID riid)
{
    if (riid == kIidFilesSelf)
        return static_cast<IDispatch*>(this);
    return CCmdTarget::QueryExtraInterface(riid);
}

CZNFilesAutomation* CZNFilesAutomation::FromDispatch(IDispatch* pDispatch)
{
    void* pv = nullptr;
    if (!pDispatch || FAILED(pDispatch->QueryInterface(kIidFilesSelf, &pv)) || !pv)
        return nullptr;
    // QueryExtraInterface gave the pointer out as an IDispatch*, so the void pointer must become
    // one again before the downcast; a direct cast to the class would skip the adjustment between
    // base and derived object.
    auto* pFiles = static_cast<CZNFilesAutomation*>(static_cast<IDispatch*>(pv));
    pFiles->Release(); // the caller holds the object
    return pFiles;
}

const CDispatchMap& CZNFilesAutomation::GetDispatchMap() const
{
    // Built on the first call and then shared by the objects of the class, so it may hold names
    // and member pointers but nothing that belongs to a single list.
    static const CDispatchMap s_map = [] {
        CDispatchMap map;
        map.Method<&CZNFilesAutomation::GetNumberFiles>(u"GetNumberFiles")
            .Method<&CZNFilesAutomation::GetFile>(u"GetFile")
            .Method<&CZNFilesAutomation::Sort>(u"Sort")
            .Method<&CZNFilesAutomation::Play>(u"Play")
            .Method<&CZNFilesAutomation::PlayOrShow>(u"PlayOrShow")
            .Method<&CZNFilesAutomation::AlbumGroup>(u"AlbumGroup")
            .Property<&CZNFilesAutomation::GetPosition, &CZNFilesAutomation::PutPosition>(u"Position")
            .Method<&CZNFilesAutomation::AddFile>(u"AddFile")
            .Method<&CZNFilesAutomation::AddFileByKey>(u"AddFileByKey")
            .Method<&CZNFilesAutomation::RemoveFile>(u"RemoveFile")
            .Method<&CZNFilesAutomation::RemoveAll>(u"RemoveAll")
            .Method<&CZNFilesAutomation::Analyze>(u"Analyze")
            .Method<&CZNFilesAutomation::MoveToTop>(u"MoveToTop")
            .Method<&CZNFilesAutomation::Shuffle>(u"Shuffle")
            .Method<&CZNFilesAutomation::Set>(u"Set")
            .Method<&CZNFilesAutomation::AddNewFile>(u"AddNewFile")
            .Method<&CZNFilesAutomation::AddExistingFile>(u"AddExistingFile")
            .Method<&CZNFilesAutomation::Get>(u"Get")
            .Method<&CZNFilesAutomation::Save>(u"Save")
            .Method<&CZNFilesAutomation::Filter>(u"Filter")
            .Method<&CZNFilesAutomation::AddFileOverwriteExistingInfo>(u"AddFileOverwriteExistingInfo")
            .Method<&CZNFilesAutomation::Sort2>(u"Sort2");
        return map;
    }();
    return s_map;
}

HRESULT CZNFilesAutomation::GetNumberFiles(CDispatchCall& call)
{
    return ReturnI4(call, m_files.GetCount());
}

HRESULT CZNFilesAutomation::GetFile(CDispatchCall& call)
{
    const int nIndex = IntArg(call, 0);
    // A null object tells the client that the index is out of range or the entry's record is gone.
    // Otherwise the new object gets just the key, so it stays with its file when this list is
    // sorted or shuffled later.
    if (!HasRecord(m_files, nIndex))
        return ReturnObject(call, nullptr);
    return ReturnObject(call, new CZNFileAutomation(m_files.GetKeyAt(nIndex)));
}

HRESULT CZNFilesAutomation::Sort(CDispatchCall&)
{
    CSortInfo sort(m_files.GetDatabase());
    sort.SetPreset(0);
    m_files.Sort(sort);
    return S_OK;
}

void CZNFilesAutomation::PlayFrom(int nStartIndex)
{
    // The key comes from the list's current position, not from nStartIndex, and is -1 when that
    // position has no record. Without a player or a current zone nothing is played, and the client
    // still gets S_OK.
    const int nCurrent = m_files.GetCurrent();
    const int nKey = HasRecord(m_files, nCurrent) ? m_files.GetKeyAt(nCurrent) : -1;
    CHVPlayerCore* pPlayer = GetPlayerCore();
    CPlayerZone* pZone = pPlayer ? pPlayer->GetZone(pPlayer->GetCurrentZone()) : nullptr;
    if (!pZone)
        return;
    PlayFilesInZone(pZone, m_files, nStartIndex, false, true, true, nKey);
}

HRESULT CZNFilesAutomation::Play(CDispatchCall& call)
{
    PlayFrom(IntArg(call, 0));
    return S_OK;
}

HRESULT CZNFilesAutomation::PlayOrShow(CDispatchCall&)
{
    PlayFrom(-1);
    return S_OK;
}

HRESULT CZNFilesAutomation::AlbumGroup(CDispatchCall& call)
{
    const bool bForce = IntArg(call, 1) != 0;
    // A list that already has one album is left as it is and reported as grouped, unless the
    // second argument is nonzero. An empty list does not leave here, since HasOneAlbum is false
    // for it.
    if (!bForce && HasOneAlbum(m_files))
        return ReturnBool(call, true);
    std::vector<int> anOld;
    // The swap empties m_anAlbumKeys for the keys of the new fold while the earlier ones wait in
    // anOld. Their records must stay until the fold is done, because m_files may still contain
    // them.
    anOld.swap(m_anAlbumKeys);
    const bool bGrouped = FoldIntoAlbums(m_files, IntArg(call, 0) != 0, m_anAlbumKeys);
    // Album records this list made before go once the list no longer holds them.
    std::vector<int> anGone;
    // With old keys 7 and 9 and only 9 still in the list, 9 joins the new keys and stays owned,
    // while 7 goes to anGone and its record is removed.
    for (const int nKey : anOld)
        (HoldsKey(m_files, nKey) ? m_anAlbumKeys : anGone).push_back(nKey);
    RemoveAlbumRecords(anGone);
    return ReturnBool(call, bGrouped);
}

HRESULT CZNFilesAutomation::GetPosition(CDispatchCall& call)
{
    return ReturnI4(call, m_files.GetCurrent());
}

HRESULT CZNFilesAutomation::PutPosition(CDispatchCall& call)
{
    m_files.SetCurrent(PutInt(call));
    return S_OK;
}

void CZNFilesAutomation::AddFileWithAnalysis(const CWString& strName, int nAnalysisMode)
{
    HVDB* pDatabase = m_files.GetDatabase();
    // The media database is given m_files to append to. Its result is dropped, so a client that
    // wants to know whether something was added has to compare GetNumberFiles before and after.
    if (CMediaDatabase* pMFDB = pDatabase ? pDatabase->GetMFDB() : nullptr)
        (void)pMFDB->AddFile(strName, &m_files, kSavedTemporary, kListModeAppend, true, true, nAnalysisMode, 0, 0, 0,
                             false);
}

HRESULT CZNFilesAutomation::AddFile(CDispatchCall& call)
{
    AddFileWithAnalysis(StringArg(call, 0), kAnalyzePlaylists);
    return S_OK;
}

HRESULT CZNFilesAutomation::AddFileOverwriteExistingInfo(CDispatchCall& call)
{
    AddFileWithAnalysis(StringArg(call, 0), kAnalyzeAlways);
    return S_OK;
}

HRESULT CZNFilesAutomation::AddFileByKey(CDispatchCall& call)
{
    const int nKey = IntArg(call, 0);
    // -1 stands for no file and is ignored. Other keys are passed on without a record lookup here;
    // GetFile and Get make that test when the entry is used.
    if (nKey != -1)
        m_files.Append(nKey, 0);
    return S_OK;
}

HRESULT CZNFilesAutomation::RemoveFile(CDispatchCall& call)
{
    return ReturnBool(call, m_files.RemoveAt(IntArg(call, 0)));
}

HRESULT CZNFilesAutomation::RemoveAll(CDispatchCall&)
{
    // The album keys are kept: their records are removed by the next AlbumGroup that folds, or by
    // the destructor.
    m_files.Clear();
    return S_OK;
}

HRESULT CZNFilesAutomation::Analyze(CDispatchCall& call)
{
    return ReturnString(call, AnalyzeFileList(m_files, StringArg(call, 0)));
}

HRESULT CZNFilesAutomation::MoveToTop(CDispatchCall& call)
{
    const int nIndex = IntArg(call, 0);
    // Only the index is tested, so an entry whose record is gone can be moved as well; a bad index
    // changes nothing.
    if (IsIndexOf(m_files, nIndex))
        m_files.Move(nIndex, 0);
    return S_OK;
}

HRESULT CZNFilesAutomation::Shuffle(CDispatchCall&)
{
    m_files.Shuffle(u"Artist");
    return S_OK;
}

HRESULT CZNFilesAutomation::Set(CDispatchCall& call)
{
    SetFileListField(m_files, IntArg(call, 0), StringArg(call, 1), StringArg(call, 2));
    return S_OK;
}

HRESULT CZNFilesAutomation::AddNewFile(CDispatchCall& call)
{
    HVDB* pDatabase = m_files.GetDatabase();
    CMediaFileMap* pMap = pDatabase ? pDatabase->GetFileMap() : nullptr;
    CMediaFile* pFile = pMap ? pMap->CreateFile(kSourceLibrary, kSavedTemporary) : nullptr;
    if (!pFile)
        return ReturnI4(call, -1);
    // The index of the appended entry is the new count less one: a list of 3 files grows to 4 and
    // the client gets 3.
    m_files.Append(pFile->GetKey(), 0);
    return ReturnI4(call, m_files.GetCount() - 1);
}

HRESULT CZNFilesAutomation::AddExistingFile(CDispatchCall& call)
{
    CZNFilesAutomation* pOther = nullptr;
    // The type is tested before pdispVal is read, because the variant's union holds a dispatch
    // pointer there only for VT_DISPATCH.
    if (call.GetArgCount() > 0 && call.GetArg(0).vt == VT_DISPATCH)
        pOther = FromDispatch(call.GetArg(0).pdispVal);
    const int nIndex = IntArg(call, 1);
    if (!pOther || !IsIndexOf(pOther->m_files, nIndex))
        return ReturnI4(call, -1);
    const SMediaInfoEntry* pEntry = pOther->m_files.GetEntryAt(nIndex);
    // The wanted position is forced into the list: with 5 entries, 9 becomes 5, which appends, and
    // -2 becomes 0. The client gets back the position really used.
    const int nPosition = std::clamp(IntArg(call, 2), 0, m_files.GetCount());
    // A copy first: the other list may be this one.
    const SMediaInfoEntry entry = *pEntry;
    m_files.InsertAt(nPosition, entry.m_nKey, entry.m_nFlags);
    // InsertAt takes only the key and the flags; assigning the whole entry brings over the values
    // it carries as well.
    if (SMediaInfoEntry* pNew = m_files.GetEntryAt(nPosition))
        *pNew = entry;
    return ReturnI4(call, nPosition);
}

HRESULT CZNFilesAutomation::Get(CDispatchCall& call)
{
    const int nIndex = IntArg(call, 0);
    const CWString strField = StringArg(call, 1);
    if (!HasRecord(m_files, nIndex))
        return ReturnString(call, CWString());
    HVDB* pDatabase = m_files.GetDatabase();
    CFieldArray* pFields = pDatabase ? pDatabase->GetFieldArray() : nullptr;
    // Names the library knows are read as fields with kValueStored; another name is looked up
    // among the entry's own values, the same split SetFileListField makes when writing.
    if (pFields && pFields->FindField(strField))
        return ReturnString(call, m_files.GetFieldByNameAt(nIndex, strField, kValueStored));
    return ReturnString(call, m_files.GetFilePropertyAt(nIndex, strField));
}

HRESULT CZNFilesAutomation::Save(CDispatchCall& call)
{
    return ReturnI4(call, SaveFileListAs(m_files, StringArg(call, 0), StringArg(call, 1), IntArg(call, 2)) ? 1 : 0);
}

HRESULT CZNFilesAutomation::Filter(CDispatchCall& call)
{
    m_files.FilterBySearch(StringArg(call, 0), -1, nullptr);
    return S_OK;
}

HRESULT CZNFilesAutomation::Sort2(CDispatchCall& call)
{
    CSortInfo sort(m_files.GetDatabase());
    sort.SetFromString(StringArg(call, 0));
    m_files.Sort(sort, true);
    return S_OK;
}

CWString AnalyzeFileList(const CMediaInfoArray& files, const CWString& strWhat)
{
    const bool bSize = strWhat.CompareNoCase(u"size") == 0;
    if (!bSize && strWhat.CompareNoCase(u"duration") != 0)
        return u"-1";
    // The sum is kept as a double and rounded once at the end: two durations of 200.4 give 400.8
    // and so "401", where rounding each would give 400. Entries without a record add nothing, and
    // an empty list gives "0".
    double dTotal = 0;
    for (int i = 0; i < files.GetCount(); ++i)
        if (CMediaFile* pFile = files.GetFileAt(i))
            dTotal += pFile->GetNumber(bSize ? u"File Size" : u"Duration");
    return Int64ToText(static_cast<int64_t>(std::llround(dTotal)));
}

void SetFileListField(CMediaInfoArray& files, int nIndex, const CWString& strField, const CWString& strValue)
{
    // -1 passes this test even for an empty list; nLast is then -1 and the loop below does not
    // run.
    if (nIndex < -1 || nIndex >= files.GetCount())
        return;
    HVDB* pDatabase = files.GetDatabase();
    CFieldArray* pFields = pDatabase ? pDatabase->GetFieldArray() : nullptr;
    const bool bField = pFields && pFields->FindField(strField);
    // One loop serves both cases: index 2 runs from 2 to 2, while -1 in a list of 4 runs from 0 to
    // 3.
    const int nLast = nIndex >= 0 ? nIndex : files.GetCount() - 1;
    for (int i = std::max(nIndex, 0); i <= nLast; ++i) {
        CMediaFile* pFile = files.GetFileAt(i);
        // This skip comes before the choice below, so an entry without a record does not get its
        // own value set either.
        if (!pFile)
            continue;
        if (bField)
            pFile->SetString(strField, strValue, true);
        else
            files.SetFilePropertyAt(i, strField, strValue);
    }
}

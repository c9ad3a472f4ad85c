/*
 * Gives automation clients access to the library's playlists and fields. The playlists object
 * collects playlist ids once, when it is made, and wraps one in a playlist object on request. A
 * playlist object keeps the id and a field object the name; each looks its target up again when it
 * needs it, so one that outlives its target gives an empty or fallback answer instead of using a
 * stale pointer. Changes go to the playlist database, the playlist itself or the field array,
 * reached through the library root, which may be absent.
 */
#include "automation/objects/PlaylistsAutomation.h"

#include "automation/objects/FilesAutomation.h"
#include "core/TextFormat.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/organise/Playlist.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "system/log/LogScope.h"

namespace {

CLiveCount s_livePlaylists(u"CZNPlaylistsAutomation");
CLiveCount s_livePlaylist(u"CZNPlaylistAutomation");

// The path a path and a name make: one backslash between them (none for an empty path).
CWString PlaylistPathOf(const CWString& strPath, const CWString& strName)
{
    CWString strFull = strPath;
    strFull.EnsureTrailingBackslash(u'\\');
    return strFull + strName;
}

// Null stands for both no library and no such file, so callers need a single test.
CMediaFile* FindLibraryFile(const CWString& strName)
{
    HVDB* pDatabase = GetHVDB();
    CMediaDatabase* pMFDB = pDatabase ? pDatabase->GetMFDB() : nullptr;
    return pMFDB ? pMFDB->FindFile(strName, 0xFFFFFFFFu) : nullptr;
}

CFieldArray* LibraryFields()
{
    HVDB* pDatabase = GetHVDB();
    return pDatabase ? pDatabase->GetFieldArray() : nullptr;
}

} // namespace

// Asked for anew on each use and not stored, so the objects here hold no pointer that could
// outlive the library.
CPlaylistsExDB* GetAutomationPlaylists()
{
    HVDB* pDatabase = GetHVDB();
    return pDatabase ? pDatabase->GetPLDB() : nullptr;
}

// ---- CZNPlaylistsAutomation

CZNPlaylistsAutomation::CZNPlaylistsAutomation(CMediaFile* pFile)
{
    // Counted before the early return below, because the destructor counts in either case.
    s_livePlaylists.Constructed();
    CPlaylistsExDB* pPlaylists = GetAutomationPlaylists();
    if (!pPlaylists)
        return;
    // With a file these are the playlists that contain it; without one, the sorted children of id
    // 0.
    CDynArray<int> anIds;
    if (pFile)
        pPlaylists->GetPlaylistsContainingFile(pFile, anIds, 0);
    else
        pPlaylists->GetChildPlaylistIDsSorted(0, anIds, true, true);
    // The copy is a snapshot: playlists created or deleted later change neither the count nor the
    // indexes of this object.
    for (int i = 0; i < anIds.GetCount(); ++i)
        m_anIds.push_back(anIds[i]);
}

CZNPlaylistsAutomation::~CZNPlaylistsAutomation()
{
    s_livePlaylists.FinalRelease();
    s_livePlaylists.Destroyed();
}

bool CZNPlaylistsAutomation::GetDispatchIID(IID* pIID) const
{
    *pIID = IID_IZNPlaylistsAutomation;
    return true;
}

const CDispatchMap& CZNPlaylistsAutomation::GetDispatchMap() const
{
    static const CDispatchMap s_map = [] {
        using C = CZNPlaylistsAutomation;
        CDispatchMap map;
        map.Method<&C::GetNumberPlaylists>(u"GetNumberPlaylists")
            .Method<&C::GetPlaylist>(u"GetPlaylist")
            .Method<&C::CreatePlaylist>(u"CreatePlaylist")
            .Method<&C::DeletePlaylist>(u"DeletePlaylist")
            .Method<&C::CreateStorePlaylist>(u"CreateStorePlaylist");
        return map;
    }();
    return s_map;
}

HRESULT CZNPlaylistsAutomation::GetNumberPlaylists(CDispatchCall& call)
{
    return ReturnI4(call, static_cast<LONG>(m_anIds.size()));
}

HRESULT CZNPlaylistsAutomation::GetPlaylist(CDispatchCall& call)
{
    const LONG nIndex = IntArg(call, 0);
    if (nIndex < 0 || static_cast<size_t>(nIndex) >= m_anIds.size())
        return ReturnObject(call, nullptr);
    // The id may belong to a playlist deleted since the snapshot. The client still gets an object,
    // whose lookups then find nothing.
    return ReturnObject(call, new CZNPlaylistAutomation(m_anIds[static_cast<size_t>(nIndex)]));
}

HRESULT CZNPlaylistsAutomation::CreatePlaylist(CDispatchCall& call)
{
    CPlaylistsExDB* pPlaylists = GetAutomationPlaylists();
    if (!pPlaylists)
        return ReturnObject(call, nullptr);
    // The first argument is the path of the group, the second the name: "Rock" and "Live" ask for
    // "Rock\Live".
    const int nId = pPlaylists->CreatePlaylistByPath(PlaylistPathOf(StringArg(call, 0), StringArg(call, 1)),
                                                     PLAYLIST_KIND_PLAYLIST, 0, true, true, nullptr, 0, true);
    // An id of 0 means that nothing was created, and the client gets no object. A new playlist is
    // not added to this object's own list of ids.
    return ReturnObject(call, nId != 0 ? new CZNPlaylistAutomation(nId) : nullptr);
}

HRESULT CZNPlaylistsAutomation::DeletePlaylist(CDispatchCall& call)
{
    CPlaylistsExDB* pPlaylists = GetAutomationPlaylists();
    // Without a playlist database the pointer is null too, so the one test below covers both cases
    // before the database is used.
    CRefPtr<CPlaylistEx> spPlaylist =
        pPlaylists ? pPlaylists->GetPlaylistByPath(PlaylistPathOf(StringArg(call, 0), StringArg(call, 1))) : nullptr;
    // A playlist that is not there was not deleted: the caller learns so.
    if (!spPlaylist)
        return ReturnBool(call, false);
    pPlaylists->DeletePlaylist(spPlaylist->GetID());
    return ReturnBool(call, true);
}

HRESULT CZNPlaylistsAutomation::CreateStorePlaylist(CDispatchCall& call)
{
    CPlaylistsExDB* pPlaylists = GetAutomationPlaylists();
    if (!pPlaylists)
        return ReturnObject(call, nullptr);
    CWString strName = StringArg(call, 1);
    // Trimmed so that a name of spaces counts as empty and leaves the playlist's name alone.
    strName.Trim();
    const CWString strStore = StringArg(call, 2);
    const CWString strStoreId = StringArg(call, 3);
    CRefPtrArray<CPlaylistEx> aPlaylists;
    pPlaylists->GetAllPlaylists(aPlaylists);
    for (int i = 0; i < aPlaylists.GetCount(); ++i) {
        CPlaylistEx* pPlaylist = aPlaylists[i];
        // Playlists without a store name are passed over first; then store name and store ID must
        // both match, regardless of case. The first match is used.
        if (!pPlaylist->GetProperties().HasProperty(u"Store Name") ||
            pPlaylist->GetProperties().GetString(u"Store Name").CompareNoCase(strStore) != 0 ||
            pPlaylist->GetProperties().GetString(u"Store ID").CompareNoCase(strStoreId) != 0)
            continue;
        // The match is renamed when a name was given. The result is dropped, so the client gets
        // the playlist even if the new name was refused.
        if (!strName.IsEmpty())
            (void)pPlaylists->RenamePlaylist(pPlaylist->GetID(), strName);
        return ReturnObject(call, new CZNPlaylistAutomation(pPlaylist->GetID()));
    }
    // No online store is known here to make a new store playlist for.
    return ReturnObject(call, nullptr);
}

// ---- CZNPlaylistAutomation

CZNPlaylistAutomation::CZNPlaylistAutomation(int nId) : m_nId(nId)
{
    s_livePlaylist.Constructed();
}

CZNPlaylistAutomation::~CZNPlaylistAutomation()
{
    s_livePlaylist.FinalRelease();
    s_livePlaylist.Destroyed();
}

bool CZNPlaylistAutomation::GetDispatchIID(IID* pIID) const
{
    *pIID = IID_IZNPlaylistAutomation;
    return true;
}

// The reference keeps the playlist alive while a handler works on it. A non-null answer also shows
// that the playlist database exists, which is why handlers call GetAutomationPlaylists()
// afterwards without testing it again.
CRefPtr<CPlaylistEx> CZNPlaylistAutomation::Playlist() const
{
    CPlaylistsExDB* pPlaylists = GetAutomationPlaylists();
    return pPlaylists && m_nId != 0 ? pPlaylists->GetPlaylistByID(m_nId) : nullptr;
}

const CDispatchMap& CZNPlaylistAutomation::GetDispatchMap() const
{
    static const CDispatchMap s_map = [] {
        using C = CZNPlaylistAutomation;
        CDispatchMap map;
        map.Property<&C::GetName, &C::PutName>(u"Name")
            .Property<&C::GetPath, &C::PutPath>(u"Path")
            .Method<&C::GetFiles>(u"GetFiles")
            .Method<&C::AddFile>(u"AddFile")
            .Method<&C::RemoveFile>(u"RemoveFile")
            .Method<&C::GetID>(u"GetID")
            .Method<&C::Get>(u"Get")
            .Method<&C::Set>(u"Set")
            .Method<&C::SetFiles>(u"SetFiles");
        return map;
    }();
    return s_map;
}

HRESULT CZNPlaylistAutomation::GetName(CDispatchCall& call)
{
    CRefPtr<CPlaylistEx> spPlaylist = Playlist();
    return ReturnString(call, spPlaylist ? spPlaylist->GetName() : CWString());
}

HRESULT CZNPlaylistAutomation::PutName(CDispatchCall& call)
{
    // The rename goes by id through the database; a refusal isn't reported to the client.
    if (Playlist())
        (void)GetAutomationPlaylists()->RenamePlaylist(m_nId, PutString(call));
    return S_OK;
}

HRESULT CZNPlaylistAutomation::GetPath(CDispatchCall& call)
{
    if (!Playlist())
        return ReturnString(call, CWString());
    const CWString strPath = GetAutomationPlaylists()->GetPlaylistPath(m_nId, u"\\");
    // The path of the group without the playlist's own name: "Rock\Live\Best" answers "Rock\Live",
    // and a playlist at the top, with no backslash in its path, answers an empty string.
    const int nLast = strPath.ReverseFind(u'\\');
    return ReturnString(call, nLast < 0 ? CWString() : strPath.Left(nLast));
}

HRESULT CZNPlaylistAutomation::PutPath(CDispatchCall& call)
{
    CPlaylistsExDB* pPlaylists = GetAutomationPlaylists();
    if (!Playlist())
        return S_OK;
    CWString strGroup = PutString(call);
    // "Rock\" and "Rock" have to name the same group. The length is tested first, so a text of
    // nothing but backslashes ends as an empty string.
    while (!strGroup.IsEmpty() && strGroup[strGroup.GetLength() - 1] == u'\\')
        strGroup = strGroup.Left(strGroup.GetLength() - 1);
    // The group must already exist: an unknown path creates none, and the playlist stays where it
    // is without an error.
    if (CRefPtr<CPlaylistEx> spGroup = pPlaylists->GetPlaylistByPath(strGroup))
        (void)pPlaylists->MovePlaylist(m_nId, spGroup->GetID());
    return S_OK;
}

HRESULT CZNPlaylistAutomation::GetFiles(CDispatchCall& call)
{
    // Made before the playlist is looked up, so a client gets a files object in any case, an empty
    // one when the playlist is gone.
    auto* pFiles = new CZNFilesAutomation;
    if (Playlist())
        (void)GetAutomationPlaylists()->GetPlaylistFiles(m_nId, pFiles->GetList());
    return ReturnObject(call, pFiles);
}

HRESULT CZNPlaylistAutomation::AddFile(CDispatchCall& call)
{
    CRefPtr<CPlaylistEx> spPlaylist = Playlist();
    CMediaFile* pFile = FindLibraryFile(StringArg(call, 0));
    // A smartlist's files come from its search: adding does not change it, and says so.
    if (!spPlaylist || !pFile || spPlaylist->GetKind() != PLAYLIST_KIND_PLAYLIST)
        return ReturnBool(call, false);
    // A position of -1 means the end of the list; other numbers go on unchanged.
    const LONG nPosition = IntArg(call, 1);
    GetAutomationPlaylists()->AddFileToPlaylist(pFile, m_nId, nPosition == -1 ? kPlaylistAppend : nPosition, true,
                                                false);
    return ReturnBool(call, true);
}

HRESULT CZNPlaylistAutomation::RemoveFile(CDispatchCall& call)
{
    CRefPtr<CPlaylistEx> spPlaylist = Playlist();
    CMediaFile* pFile = FindLibraryFile(StringArg(call, 0));
    // The same condition as in AddFile: a plain playlist and a file known to the library. True
    // means the removal was asked for, not that the file was in the playlist.
    if (!spPlaylist || !pFile || spPlaylist->GetKind() != PLAYLIST_KIND_PLAYLIST)
        return ReturnBool(call, false);
    GetAutomationPlaylists()->RemoveFileFromPlaylist(m_nId, pFile, true);
    return ReturnBool(call, true);
}

// Answers the stored id without a lookup, so it still does after the playlist was deleted.
HRESULT CZNPlaylistAutomation::GetID(CDispatchCall& call)
{
    return ReturnI4(call, m_nId);
}

HRESULT CZNPlaylistAutomation::Get(CDispatchCall& call)
{
    CRefPtr<CPlaylistEx> spPlaylist = Playlist();
    return ReturnString(call, spPlaylist ? spPlaylist->GetProperties().GetString(StringArg(call, 0)) : CWString());
}

HRESULT CZNPlaylistAutomation::Set(CDispatchCall& call)
{
    if (CRefPtr<CPlaylistEx> spPlaylist = Playlist())
        spPlaylist->SetProperty(StringArg(call, 0), StringArg(call, 1));
    return S_OK;
}

HRESULT CZNPlaylistAutomation::SetFiles(CDispatchCall& call)
{
    CRefPtr<CPlaylistEx> spPlaylist = Playlist();
    // The argument count and type are tested before pdispVal is read, because that member of the
    // VARIANT's union is valid for VT_DISPATCH alone. Other arguments end up as null and answer
    // false.
    CZNFilesAutomation* pFiles = call.GetArgCount() > 0 && call.GetArg(0).vt == VT_DISPATCH
                                     ? CZNFilesAutomation::FromDispatch(call.GetArg(0).pdispVal)
                                     : nullptr;
    // Wider than the test in AddFile, which demands a plain playlist: here just smartlists are
    // refused.
    if (!spPlaylist || !pFiles || spPlaylist->GetKind() == PLAYLIST_KIND_SMARTLIST)
        return ReturnBool(call, false);
    // The playlist gets its own copy, so later changes to the client's files object don't reach
    // it.
    spPlaylist->SetFiles(new CMediaInfoArray(pFiles->GetList()), true, false);
    // Sent after the files are in place, so that listeners who read the playlist find the new
    // ones.
    GetAutomationPlaylists()->NotifyPlaylistFilesChanged(m_nId);
    return ReturnBool(call, true);
}

// ---- CZNFieldsAutomation

bool CZNFieldsAutomation::GetDispatchIID(IID* pIID) const
{
    *pIID = IID_IZNFieldsAutomation;
    return true;
}

const CDispatchMap& CZNFieldsAutomation::GetDispatchMap() const
{
    static const CDispatchMap s_map = [] {
        using C = CZNFieldsAutomation;
        CDispatchMap map;
        map.Method<&C::GetNumberFields>(u"GetNumberFields")
            .Method<&C::GetField>(u"GetField")
            .Method<&C::CreateFieldSimple>(u"CreateFieldSimple");
        return map;
    }();
    return s_map;
}

HRESULT CZNFieldsAutomation::GetNumberFields(CDispatchCall& call)
{
    CFieldArray* pFields = LibraryFields();
    return ReturnI4(call, pFields ? pFields->GetCount() : 0);
}

HRESULT CZNFieldsAutomation::GetField(CDispatchCall& call)
{
    CFieldArray* pFields = LibraryFields();
    const LONG nIndex = IntArg(call, 0);
    if (!pFields || nIndex < 0 || nIndex >= pFields->GetCount())
        return ReturnObject(call, nullptr);
    // The object is given the field's name, not its index or address, so it still finds the field
    // when positions in the array shift.
    return ReturnObject(call, new CZNFieldAutomation(pFields->GetAt(nIndex)->m_strName));
}

// Creates a field or updates the one of that name. Arguments 0, 1 and 3 are the name, the display
// name and whether the value is saved in the tag; argument 2 is not read.
HRESULT CZNFieldsAutomation::CreateFieldSimple(CDispatchCall& call)
{
    CLogScope scope(eLogSDK, u"CZNFieldsAutomation::CreateFieldSimple");
    CFieldArray* pFields = LibraryFields();
    const CWString strName = StringArg(call, 0);
    if (!pFields || strName.IsEmpty())
        return ReturnObject(call, nullptr);
    const CWString strDisplay = StringArg(call, 1);
    // MakePlural changes its argument in place, so it works on a copy and the singular stays as
    // the client gave it.
    CWString strPlural = strDisplay;
    MakePlural(strPlural);
    const bool bSavedInTag = IntArg(call, 3) != 0;
    auto* pField = new CLibraryField(GetHVDB(), strName, 0, 31, CWString(), false, bSavedInTag, 0, false, CWString(),
                                     CWString(), CWString(), false, CWString(), false);
    pField->SetDisplayNames(strDisplay, strPlural);
    (void)pFields->AddField(pField, 0);
    // Looked up by name after the add, so the settings reach the field the array really holds, be
    // it the new one or one that was there before. A second call with the same name thus changes
    // the display names and the tag setting.
    if (CLibraryField* pExisting = pFields->FindField(strName)) {
        pExisting->SetDisplayNames(strDisplay, strPlural);
        scope.Log(u"Setting m_bSavedInTag to %x", static_cast<int>(bSavedInTag));
        pExisting->m_bSavedInTag = bSavedInTag;
    }
    return ReturnObject(call, new CZNFieldAutomation(strName));
}

// ---- CZNFieldAutomation

bool CZNFieldAutomation::GetDispatchIID(IID* pIID) const
{
    *pIID = IID_IZNFieldAutomation;
    return true;
}

const CDispatchMap& CZNFieldAutomation::GetDispatchMap() const
{
    static const CDispatchMap s_map = [] {
        using C = CZNFieldAutomation;
        CDispatchMap map;
        map.Method<&C::GetName>(u"GetName").Method<&C::SetHidden>(u"SetHidden");
        return map;
    }();
    return s_map;
}

// A non-zero argument asks for the display name. If the field is gone, the stored name is the
// answer in either case.
HRESULT CZNFieldAutomation::GetName(CDispatchCall& call)
{
    CFieldArray* pFields = LibraryFields();
    CLibraryField* pField = pFields ? pFields->FindField(m_strName) : nullptr;
    if (IntArg(call, 0) != 0 && pField)
        return ReturnString(call, pField->GetDisplayName(true));
    return ReturnString(call, m_strName);
}

HRESULT CZNFieldAutomation::SetHidden(CDispatchCall& call)
{
    CFieldArray* pFields = LibraryFields();
    CLibraryField* pField = pFields ? pFields->FindField(m_strName) : nullptr;
    if (!pField)
        return S_OK;
    const bool bHidden = IntArg(call, 0) != 0;
    // Nothing to do when the flag already has the wanted state; leaving here avoids marking the
    // database as changed for no reason.
    if (pField->HasFlag(FlagHidden) == bHidden)
        return S_OK;
    if (bHidden)
        pField->m_nFlags |= FlagHidden;
    else
        pField->m_nFlags &= ~FlagHidden;
    // The library root needs no test: the field found above came through it. The mark is set after
    // the flag has changed.
    if (CMediaDatabase* pMFDB = GetHVDB()->GetMFDB())
        pMFDB->SetChangedFull();
    return S_OK;
}

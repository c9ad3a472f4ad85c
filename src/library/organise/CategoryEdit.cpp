// Editing through categories: dropping files on a value, renaming or moving values and
// taking files out of a value, as edits of the files' tags or playlists in one change group.

#include <memory>

#include "core/NumberText.h"
#include "core/ScopedLock.h"
#include "library/expressions/FileColumn.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/organise/BrowserCategory.h"
#include "library/organise/BrowserPath.h"
#include "library/organise/FileColumnFactory.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"

namespace {

// Joins the levels of a value or playlist path, as in "Rock\Live".
constexpr char16_t kLevelSeparator = u'\\';

// Trailing separators go first, so "Rock\Live\" gives "Live" and not an empty text. A path without
// a separator is its own last level.
CWString LastLevel(CWString strPath)
{
    strPath.TrimRightSet(u"\\");
    const int nAt = strPath.ReverseFind(kLevelSeparator);
    return nAt < 0 ? strPath : strPath.MidFrom(nAt + 1);
}

// What an old list entry becomes: renamed to the value, or moved under it.
CWString NewEntryName(int nOperation, const CWString& strValue, const CWString& strOld)
{
    // A rename puts the value in place of the whole old path, not just its last level: "Rock\Live"
    // renamed to "Rock\Studio" needs the full "Rock\Studio" as the value.
    if (nOperation == CATEGORY_EDIT_RENAME)
        return strValue;
    // Moving under no value brings the entry to the top level.
    if (strValue.IsEmpty())
        return LastLevel(strOld);
    // Only the last level travels: "Rock\Live" moved under "Jazz" becomes "Jazz\Live".
    return strValue + kLevelSeparator + LastLevel(strOld);
}

// Looks for the entry without regard to case. The index of the entry being changed is left out,
// otherwise a rename from "rock" to "Rock" would find itself and be dropped as a repeat.
bool ContainsOther(const CWStringArray& aList, int nExcept, const CWString& strEntry)
{
    for (int i = 0; i < aList.GetCount(); ++i) {
        if (i != nExcept && aList[i].CompareNoCase(strEntry.View()) == 0)
            return true;
    }
    return false;
}

// Replaces the old values (and, in a hierarchy, their sub-levels) in one list; an entry that
// would repeat one already in the list goes.
bool ReplaceListEntries(CWStringArray& aList, int nOperation, const CWString& strValue, const CWStringArray& aOldValues,
                        bool bHierarchical)
{
    bool bChanged = false;
    for (const CWString& strOld : aOldValues) {
        // An empty old value would turn the prefix below into a lone separator, which matches
        // entries that have nothing to do with the edit.
        if (strOld.IsEmpty())
            continue;
        const CWString strNew = NewEntryName(nOperation, strValue, strOld);
        // The separator belongs to the prefix, so old value "Rock" catches "Rock\Live" but not
        // "Rockabilly".
        const CWString strOldLevel = strOld + kLevelSeparator;
        // A sub-level keeps its tail, separator included: with "Rock" renamed to "Pop",
        // "Rock\Live" gives "Pop" plus "\Live".
        for (int i = 0; i < aList.GetCount(); ++i) {
            CWString strEntry;
            if (aList[i] == strOld)
                strEntry = strNew;
            else if (bHierarchical && aList[i].StartsWith(strOldLevel.View(), ECase::Insensitive))
                strEntry = strNew + aList[i].MidFrom(strOld.GetLength());
            else
                continue;
            // An entry that stays the same must not count as a change, or the file would be
            // written for nothing.
            if (strEntry == aList[i])
                continue;
            bChanged = true;
            // Renaming "Rock" to "Pop" in a list of "Rock" and "Pop" leaves the single "Pop" that
            // was there already.
            if (ContainsOther(aList, i, strEntry)) {
                // Stepping back after the removal makes the loop look next at the entry that moved
                // into this place.
                aList.RemoveAt(i--);
                continue;
            }
            aList[i] = strEntry;
        }
    }
    return bChanged;
}

// Each file's list is edited as a local copy and goes back through SetList only if it changed. The
// result is true even when no file needed a change.
bool EditListField(const CBrowserCategory& category, CMediaInfoArray& files, int nOperation, const CWString& strValue,
                   const CWStringArray* paOldValues)
{
    const CWString& strField = category.GetField();
    const bool bHierarchical = category.IsHierarchical();
    for (int i = 0; i < files.GetCount(); ++i) {
        CMediaFile* pFile = files.GetFileAt(i);
        if (!pFile)
            continue;
        CWStringArray aList = pFile->GetList(strField);
        bool bChanged = false;
        switch (nOperation) {
        case CATEGORY_EDIT_ASSIGN:
            // ApplyCategoryValue turns the label for unassigned files into an empty value, so
            // assigning that label empties the list.
            if (strValue.IsEmpty()) {
                bChanged = !aList.IsEmpty();
                aList.RemoveAll();
                break;
            }
            // Removing before adding keeps the value single, whatever its case was, and puts it at
            // the end with the spelling given.
            aList.RemoveValue(strValue.View(), ECase::Insensitive);
            aList.Add(strValue);
            bChanged = true;
            break;
        case CATEGORY_EDIT_REMOVE: {
            const int nBefore = aList.GetCount();
            bChanged = aList.RemoveValue(strValue.View(), ECase::Insensitive) != nBefore;
            break;
        }
        // Rename and move arrive here. Both need the old values to know which entries to touch;
        // without them the list stays as it is.
        default:
            if (paOldValues)
                bChanged = ReplaceListEntries(aList, nOperation, strValue, *paOldValues, bHierarchical);
            break;
        }
        if (bChanged)
            pFile->SetList(strField, aList, true);
    }
    return true;
}

// SetFromEditValue reads "=..." as an expression and "<XMLPH ..." as a checked-list edit; a
// value of the library that looks like either is written as it stands.
bool IsLiteralEditValue(const CWString& strValue)
{
    // True sends the value through SetFromEditValue, as for "Jazz"; false sends it through
    // SetString, as for "=Jazz". The forms with one or two apostrophes before the "=" take the
    // SetString way too.
    return !strValue.StartsWith(u"=", ECase::Sensitive) && !strValue.StartsWith(u"'=", ECase::Sensitive) &&
           !strValue.StartsWith(u"''=", ECase::Sensitive) &&
           !strValue.StartsWith(u"<XMLPH version=", ECase::Insensitive);
}

// Such a field is overwritten as a whole, so assign and rename are the same work and the old
// values play no part. Remove and move are refused with false before a file is touched.
bool EditPlainField(const CBrowserCategory& category, CMediaInfoArray& files, int nOperation, const CWString& strValue)
{
    if (nOperation != CATEGORY_EDIT_ASSIGN && nOperation != CATEGORY_EDIT_RENAME)
        return false;
    const CWString& strField = category.GetField();
    const bool bLiteral = IsLiteralEditValue(strValue);
    for (int i = 0; i < files.GetCount(); ++i) {
        CMediaFile* pFile = files.GetFileAt(i);
        if (!pFile)
            continue;
        if (bLiteral)
            pFile->SetFromEditValue(strField, strValue, true);
        else
            pFile->SetString(strField, strValue, true);
    }
    return true;
}

// The playlist below the category's root at the value's path (the root itself for none).
CWString PlaylistPath(const CBrowserCategory& category, const CWString& strValue)
{
    // The two parts are joined as they are, so the root has to bring its own separator: "Party\"
    // and "80s" give "Party\80s". With no value the trim leaves "Party", the root itself.
    CWString strPath = category.GetRoot() + strValue;
    strPath.TrimRightSet(u"\\");
    return strPath;
}

// The category's extra text begins with the ID of the group its playlists hang under; a move to
// the top level uses it as the new parent.
int RootGroupID(const CBrowserCategory& category)
{
    return ParseLeadingInt(category.GetExtra().View());
}

// Works on the playlists the old values name and leaves the files alone. The result is true as
// soon as one of them was renamed or moved, even if others were not.
bool RenameOrMovePlaylists(const CBrowserCategory& category, CPlaylistsExDB& playlists, int nOperation,
                           const CWString& strValue, const CWStringArray* paOldValues)
{
    if (!paOldValues)
        return false;
    int nParentID = RootGroupID(category);
    // The target of a move has to exist already: no playlist is made for it, and a missing one
    // ends the edit before anything has moved. An empty value keeps the root group as the parent.
    if (nOperation == CATEGORY_EDIT_MOVE && strValue.IsNotEmpty()) {
        CRefPtr<CPlaylistEx> spParent = playlists.GetPlaylistByPath(PlaylistPath(category, strValue));
        if (!spParent)
            return false;
        nParentID = spParent->GetID();
    }
    bool bDone = false;
    for (const CWString& strOld : *paOldValues) {
        CRefPtr<CPlaylistEx> spPlaylist = playlists.GetPlaylistByPath(PlaylistPath(category, strOld));
        // An old value without a playlist is passed over, so the rest of the selection is still
        // handled.
        if (!spPlaylist)
            continue;
        if (nOperation == CATEGORY_EDIT_RENAME)
            bDone |= playlists.RenamePlaylist(spPlaylist->GetID(), strValue).IsNotEmpty();
        else
            bDone |= playlists.MovePlaylist(spPlaylist->GetID(), nParentID) != 0;
    }
    return bDone;
}

bool EditPlaylist(const CBrowserCategory& category, CMediaInfoArray& files, int nOperation, const CWString& strValue,
                  const CWStringArray* paOldValues)
{
    HVDB* pDatabase = category.GetDatabase();
    CPlaylistsExDB* pPlaylists = pDatabase->GetPLDB();
    if (!pPlaylists)
        return false;
    // Held to the end of the function, so that finding the playlist and changing it by its ID
    // happen under one lock.
    CScopedLock lock(pDatabase->GetLock());
    // These two change the playlists themselves, so the file array is not passed on.
    if (nOperation == CATEGORY_EDIT_RENAME || nOperation == CATEGORY_EDIT_MOVE)
        return RenameOrMovePlaylists(category, *pPlaylists, nOperation, strValue, paOldValues);

    const CWString strPath = PlaylistPath(category, strValue);
    // Files are taken out of a playlist that exists; one is made only to receive files.
    int nID = 0;
    if (nOperation == CATEGORY_EDIT_ASSIGN)
        nID = pPlaylists->CreatePlaylistByPath(strPath, PLAYLIST_KIND_PLAYLIST, 0, true, true, nullptr, 0, true);
    else if (CRefPtr<CPlaylistEx> spFound = pPlaylists->GetPlaylistByPath(strPath))
        nID = spFound->GetID();
    CRefPtr<CPlaylistEx> spPlaylist = pPlaylists->GetPlaylistByID(nID);
    // Only the plain playlist kind takes or gives up files here. Another kind at the path, or no
    // playlist for the ID, ends with false.
    if (!spPlaylist || spPlaylist->GetKind() != PLAYLIST_KIND_PLAYLIST)
        return false;

    if (nOperation == CATEGORY_EDIT_ASSIGN) {
        // Gathers what the playlist lacks, so that one call can add it. With files 5, 7 and 5
        // again, and 7 already in the playlist, only one entry for 5 is added.
        CMediaInfoArray added(pDatabase);
        for (int i = 0; i < files.GetCount(); ++i) {
            CMediaFile* pFile = files.GetFileAt(i);
            if (pFile && !pPlaylists->PlaylistContainsFile(nID, pFile, nullptr) && added.FindKey(pFile->GetKey()) < 0)
                added.CopyEntry(files, i);
        }
        if (added.GetCount() > 0)
            pPlaylists->AddFilesToPlaylist(nID, added, true);
        // Having nothing to add is still success: the playlist holds the files already.
        return true;
    }
    for (int i = 0; i < files.GetCount(); ++i) {
        if (CMediaFile* pFile = files.GetFileAt(i))
            pPlaylists->RemoveFileFromPlaylist(nID, pFile, true);
    }
    return true;
}

bool EditFormula(const CBrowserCategory& category, CMediaInfoArray& files, int nOperation, const CWString& strValue)
{
    if (nOperation != CATEGORY_EDIT_ASSIGN && nOperation != CATEGORY_EDIT_RENAME)
        return false;
    CFileColumnFactory* pFactory = category.GetDatabase()->GetColumnFactory();
    std::unique_ptr<CFileColumn> pColumn = pFactory
                                               ? pFactory->CreateFormulaColumn(category.GetField(), category.GetExtra())
                                               : nullptr;
    // This first call passes true and no file, to ask whether the column accepts the value at all.
    // A refusal returns before the loop below reaches a file.
    if (!pColumn || !pColumn->SetValue(true, strValue, nullptr, nullptr))
        return false;
    for (int i = 0; i < files.GetCount(); ++i) {
        if (CMediaFile* pFile = files.GetFileAt(i))
            pColumn->SetValue(false, strValue, pFile, files.GetEntryAt(i));
    }
    return true;
}

// Only the answer leaves the lock, never the field pointer. A name the field array does not know
// counts as no list, which sends the edit to EditPlainField.
bool IsListField(const CBrowserCategory& category)
{
    HVDB* pDatabase = category.GetDatabase();
    CScopedLock lock(pDatabase->GetLock());
    const CLibraryField* pField = pDatabase->GetFieldArray()->FindField(category.GetField());
    return pField && pField->m_nDataType == TypeList;
}

// Sends the edit to the function for the category's kind; a kind without one gives false.
bool ApplyByKind(const CBrowserCategory& category, CMediaInfoArray& files, int nOperation, const CWString& strValue,
                 const CWStringArray* paOldValues)
{
    switch (category.GetKind()) {
    case BROWSER_CATEGORY_FIELD: {
        if (IsListField(category))
            return EditListField(category, files, nOperation, strValue, paOldValues);
        return EditPlainField(category, files, nOperation, strValue);
    }
    case BROWSER_CATEGORY_PLAYLIST:
        return EditPlaylist(category, files, nOperation, strValue, paOldValues);
    case BROWSER_CATEGORY_FORMULA:
        return EditFormula(category, files, nOperation, strValue);
    default:
        return false;
    }
}

} // namespace

bool ApplyCategoryValue(CBrowserCategory& category, CMediaInfoArray& files, int nOperation, const CWString& strValue,
                        const CWStringArray* paOldValues)
{
    // The database is tested before CanEdit and the file map use it. An empty file array is
    // refused here, which also holds for renaming or moving playlists.
    if (files.GetCount() == 0 || !category.GetDatabase() || !category.CanEdit(nullptr, false))
        return false;
    // The label is display text only. Passed on as it is, it would be written into the files as a
    // real value.
    const CWString strTarget = strValue == category.GetUnassignedLabel() ? CWString() : strValue;
    CMediaFileMap* pFileMap = category.GetDatabase()->GetFileMap();
    // A group already open (an outer edit) takes these changes; only our own group is closed here.
    const bool bOwnGroup = pFileMap->BeginChangeGroup();
    // Nothing may return between opening the group and closing it, so the result is kept until the
    // group is confirmed, whether the edit succeeded or not.
    const bool bDone = ApplyByKind(category, files, nOperation, strTarget, paOldValues);
    if (bOwnGroup)
        pFileMap->ConfirmChangeGroup(100);
    return bDone;
}

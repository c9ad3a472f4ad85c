/*
 * Keeps a library's fields in an owning array with a name index beside it, and carries them to and
 * from the library file. Each change to the set of fields or their names has to be followed by
 * RebuildIndex, since lookups go through the map and not the array; MarkChanged and
 * RefreshFieldRefs then tell the database. Loading puts the index off until all entries are in,
 * then upgrades old sections and refreshes derived members. Field values live in separate stores,
 * one file per field, which worker threads load and save while the calling thread holds the
 * database lock.
 */
#include "library/fields/FieldArray.h"

#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <functional>
#include <memory>
#include <vector>

#include "core/ScopedLock.h"
#include "core/TextFormat.h"
#include "core/WStringArray.h"
#include "library/fields/LibraryField.h"
#include "library/root/HVDB.h"
#include "library/storage/ContainerFile.h"
#include "library/storage/DataHolder.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/StoreEntries.h"
#include "system/files/FileOps.h"
#include "system/log/LogScope.h"
#include "system/modules/FieldNames.h"
#include "system/threads/SimpleWorker.h"
#include "system/tools/StringHelper.h"

namespace {

// Save writes this first and Load refuses a section that starts with anything else.
constexpr const char16_t* kSectionTag = u"FIELDS";
// Load accepts 1000 to 1013, both included, and returns false for a version outside that range.
constexpr int kFirstVersion = 1000;
// Save always writes this number. A section of version 1012 still loads, but Load reports through
// bIsCurrentVersion that it is not current.
constexpr int kCurrentVersion = 1013;
// Upgrades apply to sections up to these versions.
constexpr int kLastVersionWithType = 1003;
// Inclusive: a section of version 1011 is upgraded and one of 1012 is not.
constexpr int kLastVersionWithRetiredFields = 1011;
// A larger count means a damaged section, not a library.
constexpr int kMaxFields = 65536;

// Stored file names are packed against the values of these fields.
constexpr const char16_t* kFileNameParts[] = {kFieldName, kFieldArtist, kFieldAlbum, kFieldGenre, kFieldTrackNumber};
// The order matters: SelectionBrowse returns the fields in exactly this sequence, without sorting
// them.
constexpr const char16_t* kBrowseFields[] = {kFieldArtist, kFieldAlbum, kFieldGenre, kFieldRating};

// Callers pass these values as a plain int, so they have to keep their numbers.
enum EFieldSelection : int {
    SelectionAll = 0,
    SelectionBrowse = 1,
    SelectionAllButBrowse = 2,
    SelectionNamed = 3,
};

// Decides what SelectionAllButBrowse leaves out, so the two browse modes share one list.
bool IsBrowseField(const CLibraryField& field)
{
    return std::any_of(std::begin(kBrowseFields), std::end(kBrowseFields),
                       [&](const char16_t* pszName) { return field.m_strName == pszName; });
}

// RemoveField asks this before it deletes a store, because packed file names depend on the values
// in it.
bool MakesUpFileNames(const CLibraryField& field)
{
    return std::any_of(std::begin(kFileNameParts), std::end(kFileNameParts),
                       [&](const char16_t* pszName) { return field.m_strName.CompareNoCase(pszName) == 0; });
}

// Takes the field out of the array without deleting it.
CLibraryField* DetachAt(CPtrOwningArray<CLibraryField>& aFields, int nIndex)
{
    CLibraryField* pField = aFields[nIndex];
    // RemoveAt deletes the object while the array owns its elements. Ownership is switched off for
    // this one call and back on right after; left off, later removals would no longer free their
    // fields.
    aFields.SetOwnership(EOwnership::NotOwned);
    aFields.RemoveAt(nIndex);
    aFields.SetOwnership(EOwnership::Owned);
    return pField;
}

// Compares length, content and order, so "artist=;ar=" and "ar=;artist=" count as different.
bool DiffersFrom(const CWStringArray& a, const CWStringArray& b)
{
    return !std::equal(a.begin(), a.end(), b.begin(), b.end());
}

// Copies one member when it differs; true when it did.
template <typename T>
bool Take(T& target, const T& source)
{
    // Equal values are left alone, so a merge that changes nothing does not cause the library to
    // be saved.
    if (target == source)
        return false;
    target = source;
    return true;
}

// Merges a definition into the field of its name; true when anything changed.
bool MergeDefinition(CLibraryField& existing, const CLibraryField& definition, int nMergeMode)
{
    bool bChanged = false;
    // The |= form runs every Take even after one has returned true. A short-circuiting || would
    // stop copying at the first difference.
    bChanged |= Take(existing.m_nDataType, definition.m_nDataType);
    bChanged |= Take(existing.m_nEditType, definition.m_nEditType);
    bChanged |= Take(existing.m_strAcceptableValues, definition.m_strAcceptableValues);
    bChanged |= Take(existing.m_strExpression, definition.m_strExpression);
    bChanged |= Take(existing.m_bStock, definition.m_bStock);
    bChanged |= Take(existing.m_bCalculated, definition.m_bCalculated);
    bChanged |= Take(existing.m_bAlbumInfo, definition.m_bAlbumInfo);
    bChanged |= Take(existing.m_strDefaultValue, definition.m_strDefaultValue);
    bChanged |= Take(existing.m_strEmptyText, definition.m_strEmptyText);
    bChanged |= Take(existing.m_bShowUnits, definition.m_bShowUnits);
    bChanged |= Take(existing.m_strUnitPrefix, definition.m_strUnitPrefix);
    bChanged |= Take(existing.m_strUnitSingular, definition.m_strUnitSingular);
    bChanged |= Take(existing.m_strUnitPlural, definition.m_strUnitPlural);
    bChanged |= Take(existing.m_strUnitName, definition.m_strUnitName);
    // Not stored: every load takes it from the definition, which changes nothing to save.
    existing.m_bUnitsWhenEmpty = definition.m_bUnitsWhenEmpty;
    // Taken before the test below, so whether the field is hidden is judged by the new flags and
    // not by the old ones.
    bChanged |= Take(existing.m_nFlags, definition.m_nFlags);
    // A hidden field shows no name a user could have chosen.
    if (existing.HasFlag(FlagHidden))
        bChanged |= Take(existing.m_strDisplayName, definition.m_strDisplayName);
    // What follows are settings a user may have changed; the other merge modes leave them as they
    // are.
    if (nMergeMode != MergeEverything)
        return bChanged;

    bChanged |= Take(existing.m_strDisplayName, definition.m_strDisplayName);
    bChanged |= Take(existing.m_strDisplayNamePlural, definition.m_strDisplayNamePlural);
    bChanged |= Take(existing.m_bSavedInTag, definition.m_bSavedInTag);
    bChanged |= Take(existing.m_bDefaultSearch, definition.m_bDefaultSearch);
    if (DiffersFrom(existing.m_aSearchKeywords, definition.m_aSearchKeywords)) {
        existing.m_aSearchKeywords.Copy(definition.m_aSearchKeywords);
        bChanged = true;
    }
    return bChanged;
}

// The length of the field's bracket form ("[" + name + "]=") or keyword at the start of the
// term; 0 for none.
int MatchSearchPrefix(const CLibraryField& field, const CWString& strTerm)
{
    const std::u16string_view svTerm = strTerm.View();
    const size_t nName = static_cast<size_t>(field.m_strName.GetLength());
    // For a field named "Mood" and the term "[mood]=calm", nName is 4, the two characters at
    // position 5 are "]=", and the result is 7, which leaves "calm". The size test comes first so
    // that a short or empty term is never indexed past its end.
    if (svTerm.size() >= nName + 3 && svTerm[0] == u'[' && svTerm.substr(nName + 1, 2) == u"]=" &&
        field.m_strName.CompareNoCase(svTerm.substr(1, nName)) == 0)
        return static_cast<int>(nName + 3);
    // Keywords contain their "=", so "artist=" matches "Artist=Bach" with length 7 but not
    // "artists=Bach". The first keyword that fits decides.
    for (const auto& strKeyword : field.m_aSearchKeywords) {
        if (strTerm.StartsWith(strKeyword, ECase::Insensitive))
            return strKeyword.GetLength();
    }
    return 0;
}

} // namespace

// The pointer is not owned and may be null for a scratch array. MarkChanged and RefreshFieldRefs
// then skip the database, but removing or replacing a field needs a real one.
CFieldArray::CFieldArray(HVDB* pDatabase) : m_pDatabase(pDatabase)
{
}

CFieldArray::~CFieldArray()
{
    RemoveAll();
}

// Empties the array without telling the database. The map goes first so that it never points to
// deleted fields. Field pointers obtained earlier must not be used afterwards.
void CFieldArray::RemoveAll()
{
    ++m_nGeneration;
    m_mapByName.RemoveAll();
    // Runs from the end so that no remaining element has to be moved up.
    for (int i = m_aFields.GetCount() - 1; i >= 0; --i)
        m_aFields.RemoveAt(i);
    m_aRemovedFields.RemoveAll();
}

// ---- Adding and merging

bool CFieldArray::AddField(CLibraryField* pField, int nMergeMode, bool bDeferIndex)
{
    assert(pField && "AddField needs a field");
    // Ownership is taken before any return, so the argument is gone after each refusal or merge.
    // Callers must not use pField after the call, except by looking it up again.
    std::unique_ptr<CLibraryField> spField(pField);
    if (spField->m_strName.IsEmpty())
        return false;
    // False means that no field was added; it is also the answer after a successful merge. The
    // index needs no rebuild here, because a merge does not change the name.
    if (CLibraryField* pExisting = FindField(spField->m_strName)) {
        if (nMergeMode != MergeNone && MergeDefinition(*pExisting, *spField, nMergeMode)) {
            pExisting->UpdateDerived();
            MarkChanged();
        }
        return false;
    }
    // A new field whose file name clashes is refused, while one read from a library file is let in
    // and receives a numbered file from AssignStoreFileName.
    if (!m_bLoading && IsStoreFileTaken(spField->m_strName))
        return false;

    spField->m_pDatabase = m_pDatabase;
    spField->m_nIndex = -1;
    spField->FillEmptyDisplayNames();
    AssignStoreFileName(*spField);
    CLibraryField* pAdded = spField.release();
    m_aFields.Add(pAdded);
    MarkChanged();
    // When deferred, the caller has to do these steps itself once all fields are in, as Load does.
    // Until then FindField does not see the new field.
    if (!bDeferIndex) {
        pAdded->UpdateDerived();
        RebuildIndex();
        RefreshFieldRefs();
    }
    return true;
}

// ---- Lookups

CLibraryField* CFieldArray::FindField(const CWString& strName) const
{
    // Null for an unknown name. The answer is only as current as the last RebuildIndex.
    const auto* pNode = m_mapByName.Find(strName);
    return pNode ? pNode->m_value : nullptr;
}

// Accepts either form of the display name, ignoring case. Several fields may show the same text;
// the first in array order wins. The result is -1 if none fits.
int CFieldArray::FindIndexByDisplayName(const CWString& strText) const
{
    for (int i = 0; i < m_aFields.GetCount(); ++i) {
        const CLibraryField* pField = m_aFields[i];
        if (pField->GetDisplayName(false).CompareNoCase(strText) == 0 ||
            pField->GetDisplayName(true).CompareNoCase(strText) == 0)
            return i;
    }
    return -1;
}

CLibraryField* CFieldArray::FindFieldByDisplayName(const CWString& strText) const
{
    const int nIndex = FindIndexByDisplayName(strText);
    return nIndex >= 0 ? m_aFields[nIndex] : nullptr;
}

// The list is emptied first and receives pointers that the array still owns.
void CFieldArray::GetFields(CDynArray<CLibraryField*>& aOut, bool bIncludeCalculated) const
{
    aOut.RemoveAll();
    for (CLibraryField* pField : m_aFields) {
        if (bIncludeCalculated || !pField->m_bCalculated)
            aOut.Add(pField);
    }
}

// Returns true in every case; an unknown mode simply leaves the list empty. The media mask counts
// for the two modes that walk all fields and is ignored by the other two.
bool CFieldArray::GetFieldSelection(CDynArray<CLibraryField*>& aOut, int nMode, const CWString& strNames,
                                    uint32_t nMediaMask) const
{
    aOut.RemoveAll();
    // A mask of 0 would match no field, so it stands for all media.
    if (nMediaMask == 0)
        nMediaMask = FlagAllMedia;
    switch (nMode) {
    case SelectionAll:
    case SelectionAllButBrowse:
        for (CLibraryField* pField : m_aFields) {
            // A field with flags 0x1 and a mask of 0x4 share no bit, so it is left out; one with
            // 0x1f is offered. Hidden fields are left out whatever their media bits.
            const bool bOffered = !pField->HasFlag(FlagHidden) && (pField->m_nFlags & nMediaMask) != 0;
            if (bOffered && !(nMode == SelectionAllButBrowse && IsBrowseField(*pField)))
                aOut.Add(pField);
        }
        SortByDisplayName(aOut);
        break;
    case SelectionBrowse:
        // A field that does not exist yields a null entry, so each position keeps its meaning and
        // callers have to test the pointers.
        for (const char16_t* pszName : kBrowseFields)
            aOut.Add(FindField(pszName));
        break;
    case SelectionNamed:
        AppendNamedFields(aOut, strNames);
        break;
    default:
        break;
    }
    return true;
}

void CFieldArray::AppendNamedFields(CDynArray<CLibraryField*>& aOut, const CWString& strNames) const
{
    CWStringArray aNames;
    aNames.Split(strNames, u",", true, ESplitEmpty::DropAll);
    for (const auto& strName : aNames) {
        // The internal name has priority, so a field of that name wins over another that merely
        // displays it. Names that match neither way are skipped, and a name given twice yields the
        // field twice.
        CLibraryField* pField = FindField(strName);
        if (!pField)
            pField = FindFieldByDisplayName(strName);
        if (pField)
            aOut.Add(pField);
    }
}

void CFieldArray::SortByDisplayName(CDynArray<CLibraryField*>& aFields)
{
    // Each name translated once, not at every comparison: the Options pages sort every field
    // for each expression edit they make.
    struct SNamed {
        CLibraryField* pField;
        CWString strName;
    };
    std::vector<SNamed> aNamed;
    aNamed.reserve(size_t(aFields.GetCount()));
    // Null entries are allowed in the list and get an empty name, which the comparison never
    // reads.
    for (CLibraryField* pField : aFields)
        aNamed.push_back({pField, pField ? pField->GetDisplayName(true) : CWString()});
    const CStringHelper* pHelper = GetStringHelper();
    std::stable_sort(aNamed.begin(), aNamed.end(), [pHelper](const SNamed& a, const SNamed& b) {
        // Null entries go last: a field against null gives 0 - 1 = -1, so the field comes first.
        // Two nulls give 0 and count as equal, which std::stable_sort needs for a consistent
        // order.
        if (!a.pField || !b.pField)
            return (a.pField ? 0 : 1) - (b.pField ? 0 : 1) < 0;
        return (pHelper ? pHelper->Compare(a.strName, b.strName, -1, 1) : a.strName.CompareNoCase(b.strName)) < 0;
    });
    for (size_t i = 0; i < aNamed.size(); ++i)
        aFields[int(i)] = aNamed[i].pField;
}

// Orders two fields as SortByDisplayName does, nulls last, but returns a negative, zero or
// positive number. The two have to be changed together or their orders drift apart.
int CompareFieldsByDisplayName(const CLibraryField* pA, const CLibraryField* pB)
{
    if (!pA || !pB)
        return (pA ? 0 : 1) - (pB ? 0 : 1);
    const CWString strA = pA->GetDisplayName(true);
    const CWString strB = pB->GetDisplayName(true);
    if (const CStringHelper* pHelper = GetStringHelper())
        return pHelper->Compare(strA, strB, -1, 1);
    return strA.CompareNoCase(strB);
}

// Changes strTerm on a match: "ar=Bach" yields the one field with that keyword and leaves "Bach".
// In the fallback the term stays whole and the list holds every field with m_bDefaultSearch. False
// means that the list is empty.
bool CFieldArray::ResolveSearchKeyword(CDynArray<CLibraryField*>& aOut, CWString& strTerm, bool bFallback) const
{
    aOut.RemoveAll();
    // The first matching field in array order wins, so a keyword shared by two fields always leads
    // to the earlier one.
    for (CLibraryField* pField : m_aFields) {
        const int nPrefix = MatchSearchPrefix(*pField, strTerm);
        if (nPrefix > 0) {
            aOut.Add(pField);
            strTerm = strTerm.MidFrom(nPrefix);
            return true;
        }
    }
    if (bFallback) {
        for (CLibraryField* pField : m_aFields) {
            if (pField->m_bDefaultSearch)
                aOut.Add(pField);
        }
    }
    return !aOut.IsEmpty();
}

// ---- Replacing and removing

bool CFieldArray::ReplaceField(const CWString& strName, const CLibraryField& definition, bool bAddIfMissing)
{
    assert(m_pDatabase && "replacing a field needs the library's lock");
    CScopedLock lock(m_pDatabase->GetLock());
    if (definition.m_strName.IsEmpty())
        return false;
    // Looked up by the old name; the definition may carry a new one. If the field is missing and
    // may be added, it gets the definition's name, not strName.
    CLibraryField* pField = FindField(strName);
    if (!pField) {
        if (!bAddIfMissing)
            return false;
        return AddField(new CLibraryField(definition), MergeNone, false);
    }
    // A new name must not take the name or the store file of another field.
    const bool bRenamed = pField->m_strName.CompareNoCase(definition.m_strName) != 0;
    const CLibraryField* pOther = FindField(definition.m_strName);
    if ((pOther && pOther != pField) || (bRenamed && IsStoreFileTaken(definition.m_strName, pField)))
        return false;

    // Pointers to the field stay valid because it is overwritten in place. The copy may bring
    // another database pointer along, so that is set again right after.
    pField->CopyFrom(definition);
    pField->m_pDatabase = m_pDatabase;
    pField->FillEmptyDisplayNames();
    if (bRenamed) {
        // AssignStoreFileName keeps a name that is already set, so the old one has to be cleared
        // to get a file for the new name. A change of case alone is no rename and keeps the file.
        pField->m_strStoreFileName.Empty();
        AssignStoreFileName(*pField);
    }
    pField->UpdateDerived();
    // The map is keyed by name, so it would still lead to the field under its old one.
    RebuildIndex();
    MarkChanged();
    RefreshFieldRefs();
    return true;
}

bool CFieldArray::RemoveField(const CWString& strName)
{
    assert(m_pDatabase && "removing a field needs the library's lock");
    CScopedLock lock(m_pDatabase->GetLock());
    CLibraryField* pField = FindField(strName);
    const int nIndex = pField ? m_aFields.Find(pField) : -1;
    if (nIndex < 0)
        return false;
    // Stored file names are packed against this field's values: unpack them while it is here.
    CLibraryField* pFilename = MakesUpFileNames(*pField) ? FindField(kFieldFilename) : nullptr;
    if (pFilename)
        pFilename->GetDataHolder()->ConvertAllFilenamesToText();

    CDataHolder* pStore = pField->GetDataHolder();
    // Copied before the store is destroyed, since pStore must not be used after that and the file
    // still has to be deleted.
    const CWString strStoreFile = pStore->GetFilePath();
    pField->DestroyDataHolder(false);
    ::unlink(strStoreFile.ToUtf8().c_str());

    // The field object is kept in m_aRemovedFields and not deleted here, so pointers held
    // elsewhere do not dangle at once. Later fields move down one place, which RebuildIndex then
    // records in their m_nIndex.
    m_aRemovedFields.Add(DetachAt(m_aFields, nIndex));
    RebuildIndex();
    MarkChanged();
    RefreshFieldRefs();
    // The names on disk were packed against the deleted store: write them again, packed
    // without it. Should this fail, the store stays changed and the library's save retries.
    if (pFilename)
        (void)pFilename->GetDataHolder()->Save();
    return true;
}

void CFieldArray::RevertToDefaultFields()
{
    // RemoveField takes the same lock again on this thread, so the lock has to allow that.
    CScopedLock lock(m_pDatabase->GetLock());
    // A scratch array without a database: filling it marks nothing as changed and refreshes no
    // references.
    CFieldArray stock(nullptr);
    stock.AddBuiltInFields(MergeNone);
    // Names are gathered first because RemoveField alters m_aFields, which must not happen while
    // the loop walks it.
    CWStringArray aExtra;
    for (const CLibraryField* pField : m_aFields) {
        if (!stock.FindField(pField->m_strName))
            aExtra.Add(pField->m_strName);
    }
    for (const CWString& strName : aExtra)
        (void)RemoveField(strName);
    // Resets the remaining stock fields and appends those that were missing, so a restored field
    // lands at the end and not at its place in the table.
    AddBuiltInFields(MergeEverything);
}

bool CFieldArray::IsStoreFileTaken(const CWString& strName, const CLibraryField* pExcept) const
{
    const CWString strFileName = MakeStoreFileName(strName);
    // Compares file names without case, so "Mood.zrd" and "mood.zrd" count as one file. pExcept
    // lets a field that is being renamed ignore its own.
    return std::any_of(m_aFields.begin(), m_aFields.end(), [&](const CLibraryField* pField) {
        return pField != pExcept && pField->m_strStoreFileName.CompareNoCase(strFileName) == 0;
    });
}

void CFieldArray::AssignStoreFileName(CLibraryField& field) const
{
    // Names that differ only in characters a file name cannot hold ("Mix: A", "Mix? A") give
    // one file. Only a library file holds such pairs (one written before new ones were refused,
    // or by another program): the field that comes later takes a numbered file, which its
    // entry records.
    CWString strFileName = field.m_strStoreFileName.IsNotEmpty() ? field.m_strStoreFileName
                                                                 : MakeStoreFileName(field.m_strName);
    // The field may already be in the array, as in a rename, so it is left out by address;
    // otherwise it would find its own file taken.
    auto isTaken = [&](const CWString& strName) {
        return std::any_of(m_aFields.begin(), m_aFields.end(), [&](const CLibraryField* pOther) {
            return pOther != &field && pOther->m_strStoreFileName.CompareNoCase(strName) == 0;
        });
    };
    if (isTaken(strFileName)) {
        const CWString strBase = MakeStoreFileName(field.m_strName);
        CWString strTitle = strBase.Left(strBase.GetLength() - 4); // without ".zrd"
        do {
            // Each round continues from the last title, so the number advances until a free file
            // is found.
            strTitle = MakeNextNumberedName(strTitle);
            strFileName = strTitle + u".zrd";
        } while (isTaken(strFileName));
    }
    field.m_strStoreFileName = strFileName;
}

// ---- Index and derived members

void CFieldArray::RebuildIndex()
{
    ++m_nGeneration;
    m_mapByName.RemoveAll();
    // Sized before filling, with three places asked for per field, so 100 fields request 300.
    m_mapByName.Rehash(3 * m_aFields.GetCount());
    for (int i = 0; i < m_aFields.GetCount(); ++i) {
        CLibraryField* pField = m_aFields[i];
        pField->m_nIndex = i;
        m_mapByName.SetAt(pField->m_strName, pField);
    }
}

void CFieldArray::UpdateDerived()
{
    for (CLibraryField* pField : m_aFields)
        pField->UpdateDerived();
}

void CFieldArray::MarkChanged()
{
    // Counted even without a database, so that a holder of an older number can tell that the
    // fields have changed.
    ++m_nGeneration;
    if (m_pDatabase)
        m_pDatabase->GetMFDB()->SetChangedFull();
}

void CFieldArray::RefreshFieldRefs()
{
    if (m_pDatabase)
        m_pDatabase->RefreshFieldRefs();
}

// ---- The FIELDS section

void CFieldArray::Save(CMediaFileIOSave& stream) const
{
    // Tag, version, count and entries are read back by Load in this very order.
    stream.WriteString(kSectionTag);
    stream.WriteInt(kCurrentVersion);
    stream.WriteInt(m_aFields.GetCount());
    for (const CLibraryField* pField : m_aFields)
        pField->Save(stream);
}

bool CFieldArray::Load(CMediaFileIOLoad& stream, bool& bIsCurrentVersion)
{
    CLogScope log(eLogDatabase, u"CFieldArray::Load");
    // Set before the first early return, so a refused section is never reported as current. The
    // array has been emptied by then as well.
    bIsCurrentVersion = false;
    RemoveAll();
    if (stream.ReadString() != kSectionTag)
        return false;
    const int nVersion = stream.ReadInt();
    if (nVersion < kFirstVersion || nVersion > kCurrentVersion)
        return false;
    const int nCount = stream.ReadInt();
    // A wrong tag or version returns false, while an impossible count throws, before any entry is
    // read.
    if (nCount < 0 || nCount > kMaxFields)
        throw CFileException();

    // Needed because the index is not built until the loop ends, so AddField cannot notice a
    // repeated name itself.
    CStringSetNoCase setNames;
    m_bLoading = true;
    for (int i = 0; i < nCount; ++i) {
        auto spField = std::make_unique<CLibraryField>(m_pDatabase);
        // The entry is read in full even if it is then dropped; otherwise the stream would not
        // stand at the start of the next one.
        spField->Load(stream, nVersion);
        // A repeated name would share the first one's store file: the first entry wins.
        if (spField->m_strName.IsNotEmpty() && !setNames.Add(spField->m_strName))
            continue;
        AddField(spField.release(), MergeNone, true);
    }
    m_bLoading = false;
    // The upgrade finds fields by name, so the index has to exist first. Derived members follow
    // the upgrade so that they reflect its changes.
    RebuildIndex();
    UpgradeLoaded(nVersion);
    UpdateDerived();
    RefreshFieldRefs();
    log.Log(u"%d fields, version %d", m_aFields.GetCount(), nVersion);
    bIsCurrentVersion = nVersion == kCurrentVersion;
    return true;
}

void CFieldArray::UpgradeLoaded(int nVersion)
{
    // The steps add up: a section of version 1003 goes through both this one and the next, one of
    // 1008 only through the next.
    if (nVersion <= kLastVersionWithType)
        RenameTypeField();
    if (nVersion <= kLastVersionWithRetiredFields) {
        RemoveField(u"Bad Pixels");
        RemoveField(u"ReadOnly");
    }
    CLibraryField* pPath = FindField(kFieldFilenamePath);
    // Runs for every version but corrects only this exact label on the path field, so any other
    // name is left alone.
    if (pPath && pPath->GetDisplayName(false) == u"Filename (name)") {
        pPath->SetDisplayNames(u"Filename (path)", u"Filenames (path)");
        MarkChanged();
    }
}

void CFieldArray::RenameTypeField()
{
    CLibraryField* pType = FindField(u"Type");
    // If the new name already exists, renaming would give two fields of one name, so the old field
    // is left as it is.
    if (!pType || !pType->m_bStock || FindField(kFieldFileType))
        return;
    pType->m_strName = kFieldFileType;
    pType->m_strStoreFileName.Empty();
    AssignStoreFileName(*pType);
    pType->m_aSearchKeywords.RemoveAll();
    pType->m_aSearchKeywords.Add(u"filetype=");
    RebuildIndex();
    MarkChanged();
}

// ---- Column stores

namespace {

// Runs job(0) .. job(nCount - 1) on up to the process's cores; the caller's thread holds the
// database lock throughout, so the jobs must not take it.
void RunStoreJobs(int nCount, const std::function<void(int)>& job)
{
    // Run takes the last index, not the count: 5 jobs on 8 cores use 5 workers and the indexes 0
    // to 4.
    CSimpleWorker(std::min(nCount, GetUsableCoreCount())).Run(job, nCount - 1);
}

// A save spends most of its time waiting for each file to reach the disk before it replaces
// the old one: twice as many writers as cores keep the disk busy.
void RunSaveJobs(int nCount, const std::function<void(int)>& job)
{
    // With 8 cores, 20 jobs get 16 writers and 6 jobs get 6.
    CSimpleWorker(std::min(nCount, 2 * GetUsableCoreCount())).Run(job, nCount - 1);
}

} // namespace

// Saves the changed stores, and runs alongside beside them if it is given. False means that at
// least one store failed; the outcome of alongside is not part of the result. Containers that were
// written are appended to pWritten, if there is one.
bool CFieldArray::SaveDataHolders(const std::function<void()>& alongside, std::vector<CWrittenContainer>* pWritten)
{
    CDynArray<CDataHolder*> aStores;
    for (CLibraryField* pField : m_aFields) {
        // Asks only for stores already in memory; one that was never loaded cannot have changes to
        // save.
        CDataHolder* pStore = pField->GetLoadedDataHolder();
        if (pStore && pStore->IsChanged())
            aStores.Add(pStore);
    }
    if (aStores.IsEmpty() && !alongside)
        return true;
    const CAllFilesSortedUse records(m_pDatabase->GetMFDB());
    // Encoding the names reads other stores, which may load now: before any is written.
    for (CDataHolder* pStore : aStores)
        pStore->PrepareSave(records.Get());
    // The job beside the stores starts first: it writes every record.
    const int nFirstStore = alongside ? 1 : 0;
    // One char per store and not vector<bool>, whose packed bits would make workers writing
    // neighbouring results disturb each other. Zero means not saved, so a job has to report
    // success.
    std::vector<char> aSaved(size_t(aStores.GetCount()), 0);
    std::vector<CWrittenContainer> aWritten(pWritten ? size_t(aStores.GetCount()) : 0);
    // With alongside and 3 stores there are 4 jobs: job 0 is alongside and job 3 saves store 2.
    // Each job writes only its own places in the result vectors, which keep their size meanwhile.
    RunSaveJobs(nFirstStore + aStores.GetCount(), [&](int i) {
        if (i < nFirstStore)
            alongside();
        else
            aSaved[size_t(i - nFirstStore)] = aStores[i - nFirstStore]->SaveRecords(
                records.Get(), pWritten ? &aWritten[size_t(i - nFirstStore)] : nullptr);
    });
    // A store with nothing to write leaves its place empty.
    for (CWrittenContainer& written : aWritten) {
        if (written.IsWritten())
            pWritten->push_back(std::move(written));
    }
    return std::find(aSaved.begin(), aSaved.end(), 0) == aSaved.end();
}

void CFieldArray::MarkStoreUnsaved(const CWString& strFilePath)
{
    for (CLibraryField* pField : m_aFields) {
        CDataHolder* pStore = pField->GetLoadedDataHolder();
        if (pStore && pStore->GetFilePath() == strFilePath)
            pStore->MarkUnsaved();
    }
}

void CFieldArray::LoadDataHolders()
{
    CDynArray<CDataHolder*> aStores;
    for (CLibraryField* pField : m_aFields) {
        if (pField->m_bCalculated)
            continue;
        CDataHolder* pStore = pField->GetDataHolder();
        if (!pStore->IsLoaded())
            aStores.Add(pStore);
    }
    if (aStores.IsEmpty())
        return;
    // The largest files first: the last store to start is then a small one.
    std::vector<std::pair<int64_t, CDataHolder*>> aBySize;
    // Sizes are read once here, so the sort does not ask the file system at every comparison.
    for (CDataHolder* pStore : aStores)
        aBySize.emplace_back(GetFileSizeByName(pStore->GetFilePath()), pStore);
    std::stable_sort(aBySize.begin(), aBySize.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    // Built once and shared by all jobs, which receive it as a constant.
    const CRecordRowTable rows(m_pDatabase->GetFileMap());
    RunStoreJobs(int(aBySize.size()), [&](int i) { aBySize[size_t(i)].second->LoadWithRows(rows); });
    // A store read in an older form or from an earlier place is written anew by the next save.
    if (std::any_of(aBySize.begin(), aBySize.end(), [](const auto& entry) { return entry.second->IsChanged(); }))
        m_pDatabase->GetMFDB()->SetChanged();
}

// Lets go of the stores but keeps the fields and the index, so lookups by name go on working.
void CFieldArray::ReleaseDataHolders()
{
    assert(m_pDatabase && "releasing stores needs the library's lock");
    CScopedLock lock(m_pDatabase->GetLock());
    for (CLibraryField* pField : m_aFields)
        pField->DestroyDataHolder(true);
}

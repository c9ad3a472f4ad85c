/*
 * Implements what record classes share, whatever holds their values. Accessors take the database
 * lock, resolve the field in the record's own library and end in the virtual GetFieldValue or
 * SetFieldValue; numbers, lists, dates and user edits become text before they are stored.
 * Accessors call one another while holding the lock, so it must allow the same thread to take it
 * again. After a change, OnFieldChanged gathers the tag work in the record's pending marker and
 * flags the media database. Aggregates answer from a file list instead, and HasFileChanged
 * compares a record with its file on disk.
 */
#include "library/storage/MediaFile.h"

#include <algorithm>

#include "core/Calendar.h"
#include "core/Clock.h"
#include "core/DateTime.h"
#include "core/NumberText.h"
#include "core/ScopedLock.h"
#include "core/WStringArray.h"
#include "library/databases/RemovableDB.h"
#include "library/expressions/Expression.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/FieldRef.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFileMap.h"
#include "system/files/FileName.h"
#include "system/modules/FieldNames.h"
#include "system/tools/StringHelper.h"
#include "system/tools/Translation.h"
#include "system/xml/XmlPropertyHolder.h"

namespace {

// An exclusive limit: HasFileChanged accepts shifts of one to seven whole hours.
constexpr int64_t kMaxTimeZoneShiftHours = 8;

// The fields the album analysis reads: a change to one of them can change its results.
constexpr const char16_t* kAlbumFields[] = {kFieldMediaType,   kFieldFilename,   kFieldAlbum,     kFieldArtist,
                                            kFieldTrackNumber, kFieldDiscNumber, kFieldReplayGain};

// Called from the constructor's initializer list, so the lock covers the taking of the row and not
// the rest of the construction.
int TakeRowIndex(HVDB* pDatabase)
{
    CScopedLock lock(pDatabase->GetLock());
    return pDatabase->GetFileMap()->TakeNextRowIndex();
}

bool IsAlbumField(const CLibraryField* pField)
{
    for (const char16_t* pszName : kAlbumFields) {
        if (pField->m_strName.CompareNoCase(pszName) == 0)
            return true;
    }
    return false;
}

} // namespace

CMediaFile::CMediaFile(int nKey, HVDB* pDatabase, int nSourceKind, uint32_t nSavedFlags)
    : m_nKey(nKey),
      m_pDatabase(pDatabase),
      m_nSourceKind(nSourceKind),
      m_nRowIndex(TakeRowIndex(pDatabase)),
      m_nSavedFlags(nSavedFlags)
{
}

// Takes no lock and no new row: nRowIndex must already belong to this record alone.
CMediaFile::CMediaFile(int nKey, HVDB* pDatabase, int nSourceKind, uint32_t nSavedFlags, int nRowIndex)
    : m_nKey(nKey),
      m_pDatabase(pDatabase),
      m_nSourceKind(nSourceKind),
      m_nRowIndex(nRowIndex),
      m_nSavedFlags(nSavedFlags)
{
}

CMediaFile::~CMediaFile() = default;

// ---- Slots the record classes refine

void CMediaFile::GetFileNameObject(CFileName& out, int nResolveMode)
{
    // The packed name is parsed in every mode. Outside 1 to 4 that is the whole result and
    // ResolveFileName is not called.
    out.ParsePackedName(GetString(kFieldFilename));
    if (nResolveMode < 1 || nResolveMode > 4)
        return;
    // Modes 2 and 4 check that the file is there; 3 and 4 add the record's items.
    const bool bMustExist = nResolveMode == 2 || nResolveMode == 4;
    m_pDatabase->GetRMDB()->ResolveFileName(out, CWString(), bMustExist, nResolveMode >= 3 ? this : nullptr);
}

// From here on come the base answers of the slots. False tells the caller that this kind of record
// does not do the operation; an aggregate, for instance, keeps this answer and so is never saved.
bool CMediaFile::SaveRecord(CMediaFileIOSave& /*stream*/)
{
    return false;
}
bool CMediaFile::RefreshFileInfo(const SPreparedFile* /*pPrepared*/)
{
    return false;
}
bool CMediaFile::UpdateFromFile(bool, bool, bool)
{
    return false;
}
bool CMediaFile::CopyFieldsFrom(CMediaFile*, bool, bool, bool)
{
    return false;
}
bool CMediaFile::UpdateFromFileInfo(CAnalyzerInfo*, bool, bool, bool)
{
    return false;
}
// Answers "not missing" and leaves pbChecked untouched, so a caller that reads it must set it
// beforehand.
bool CMediaFile::IsMissing(bool, bool, bool*)
{
    return false;
}
bool CMediaFile::GetFiles(CMediaInfoArray& /*out*/)
{
    return false;
}
CMediaInfoArray* CMediaFile::GetFileList()
{
    return nullptr;
}
// Refuses the list even when asked to adopt it: after false the caller still owns it.
bool CMediaFile::SetFiles(CMediaInfoArray*, bool)
{
    return false;
}
bool CMediaFile::AttachFileList(CMediaInfoArray*)
{
    return false;
}
int CMediaFile::GetAggregateValue() const
{
    return 0;
}
void CMediaFile::SetAggregateValue(int)
{
}

// ---- Saved flags

bool CMediaFile::SetSavedFlags(uint32_t nFlags, bool bNotify, bool bNoImportDate)
{
    CScopedLock lock(m_pDatabase->GetLock());
    // Replaced before the comparison below, so passing 0 for a record that is already just
    // temporary (0x10) counts as unchanged.
    if (nFlags == 0)
        nFlags = kSavedTemporary;
    const uint32_t nOld = m_nSavedFlags;
    if (nFlags == nOld)
        return false;
    // Stored before the import steps, so that whatever they call sees the record with its new
    // flags.
    m_nSavedFlags = nFlags;
    if (!(nOld & kSavedInLibrary) && (nFlags & kSavedInLibrary) && !bNoImportDate) {
        // Only the step into the library stamps the date: 0x10 to 0x11 does, 0x1 to 0x3 does not,
        // because the library bit was set before.
        SetInt64(kFieldDateImported, CClock::Get().GetUnixTimeSeconds(), false);
        if (m_nSourceKind == kSourceLibrary)
            m_pDatabase->GetPLDB()->OnFileImported(this);
    }
    // For example, adding kSavedExplorer (0x8) leaves the masked bits equal and marks nothing,
    // while adding kSavedPlayingNow (0x2) changes a bit a load keeps and asks for the full save.
    CMediaDatabase* pMFDB = m_pDatabase->GetMFDB();
    // The flags are written with the records: a change that a load would see needs the full
    // save, notified or not.
    if ((nOld & kSavedLoadMask) != (nFlags & kSavedLoadMask))
        pMFDB->SetChangedFull();
    // Compares membership, not bits: going from kSavedInLibrary to kSavedCD (0x1 to 0x4) stays
    // within the album sources and starts no analysis.
    if (bNotify && ((nOld & kAlbumSources) != 0) != ((nFlags & kAlbumSources) != 0))
        pMFDB->SetAlbumAnalysisPending();
    return true;
}

// ---- Lock-taking accessors

CLibraryField* CMediaFile::ResolveField(const CFieldRef& field)
{
    return field.Resolve(m_pDatabase);
}

CLibraryField* CMediaFile::FindFieldByName(const CWString& strFieldName)
{
    return m_pDatabase->GetFieldArray()->FindField(strFieldName);
}

CWString CMediaFile::GetString(const CFieldRef& field, int nMode)
{
    CScopedLock lock(m_pDatabase->GetLock());
    CWString strValue;
    // An unresolved field is passed on as null, which the slot answers with an empty text; the
    // setters have to test for it themselves.
    GetFieldValue(ResolveField(field), &strValue, nullptr, nMode);
    return strValue;
}

double CMediaFile::GetNumber(const CFieldRef& field)
{
    CScopedLock lock(m_pDatabase->GetLock());
    double dValue = 0.0;
    GetFieldValue(ResolveField(field), nullptr, &dValue, kValueStored);
    return dValue;
}

bool CMediaFile::IsFieldEmpty(const CFieldRef& field)
{
    // Tests the stored text, so a field holding "0" is not empty.
    return GetString(field).IsEmpty();
}

bool CMediaFile::FieldEquals(const CFieldRef& field, const CWString& strValue, bool bExact)
{
    // A field the library lacks reads as an empty text and therefore equals an empty strValue.
    const CWString strStored = GetString(field);
    return bExact ? strStored == strValue : strStored.CompareNoCase(strValue) == 0;
}

bool CMediaFile::SetString(const CFieldRef& field, const CWString& strValue, bool bNotify)
{
    CScopedLock lock(m_pDatabase->GetLock());
    CLibraryField* pField = ResolveField(field);
    return pField && SetFieldValue(pField, strValue, bNotify);
}

bool CMediaFile::SetInt64(const CFieldRef& field, int64_t nValue, bool bNotify)
{
    return SetString(field, Int64ToText(nValue), bNotify);
}

bool CMediaFile::SetNumber(const CFieldRef& field, double dValue, int nDecimals, bool bNotify)
{
    CWString strValue;
    strValue.SetDouble(dValue, nDecimals);
    return SetString(field, strValue, bNotify);
}

CWStringArray CMediaFile::GetList(const CFieldRef& field)
{
    CWStringArray aValues;
    aValues.Split(GetString(field), u";", false, ESplitEmpty::NoItemForEmptyText);
    return aValues;
}

bool CMediaFile::SetList(const CFieldRef& field, const CWStringArray& aValues, bool bNotify)
{
    // Items must not contain ";" themselves: an item "a;b" would come back from GetList as two.
    return SetString(field, aValues.Join(u";"), bNotify);
}

void CMediaFile::GetStringInto(const CFieldRef& field, int nMode, CWString& strOut)
{
    CScopedLock lock(m_pDatabase->GetLock());
    GetFieldValue(ResolveField(field), &strOut, nullptr, nMode);
}

double CMediaFile::GetDateTime(const CFieldRef& field)
{
    // Timestamps are stored as Unix seconds and dates as date numbers: both read as numbers.
    return GetNumber(field);
}

bool CMediaFile::SetDateTime(const CFieldRef& field, double dDate, bool bNotify)
{
    CScopedLock lock(m_pDatabase->GetLock());
    CLibraryField* pField = ResolveField(field);
    if (!pField)
        return false;
    // Tested before the type, so that zero clears timestamp and date fields alike instead of being
    // stored as a real date.
    if (dDate == 0.0)
        return SetFieldValue(pField, CWString(), bNotify);
    if (pField->m_nDataType == TypeTimestamp)
        return SetFieldValue(pField, Int64ToText(CDateTime(dDate).ToUnixTime()), bNotify);
    return SetFieldValue(pField, CDateTime(dDate).ToLibraryText(), bNotify);
}

CWString CMediaFile::MergeCheckedListEdit(CLibraryField* pField, const CWString& strHolder)
{
    // Checked items stand; greyed ones (set on some of the edited files only) stay where this
    // file has them.
    const CXmlPropertyHolder holder(strHolder);
    // A holder of another version is not interpreted; its text goes back unchanged and the caller
    // stores it.
    if (holder.GetValue(u"UEM Ver") != 1)
        return strHolder;
    CWStringArray aResult;
    aResult.Split(holder.Get(u"UEM Checked List"), u";", true, ESplitEmpty::DropAll);
    CWStringArray aGreyed;
    aGreyed.Split(holder.Get(u"UEM Greyed List"), u";", true, ESplitEmpty::DropAll);
    CWString strCurrent;
    // Calls the slot directly, which is allowed because SetFromEditValue already holds the lock;
    // the read and the later store then form one step.
    GetFieldValue(pField, &strCurrent, nullptr, kValueStored);
    CWStringArray aCurrent;
    aCurrent.Split(strCurrent, u";", true, ESplitEmpty::DropAll);
    // Example: checked "Rock", greyed "Jazz;Pop", the file has "jazz;Blues". The result is
    // "Rock;jazz": jazz is greyed and present, so it stays in the file's own spelling; Blues is
    // neither checked nor greyed and goes; Pop is greyed but was not in this file, so it is not
    // added.
    for (const CWString& strValue : aCurrent) {
        if (aGreyed.ContainsNoCase(strValue.View()) && !aResult.ContainsNoCase(strValue.View()))
            aResult.Add(strValue);
    }
    return aResult.Join(u";");
}

bool CMediaFile::SetFromEditValue(const CFieldRef& field, const CWString& strValue, bool bNotify)
{
    CScopedLock lock(m_pDatabase->GetLock());
    CLibraryField* pField = ResolveField(field);
    if (!pField)
        return false;
    // The first matching prefix decides. A leading quote escapes the expression sign: "'=x" is
    // stored as "=x" and "''=x" as "'=x". Just the last branch reads the text by the field's type;
    // the result of an expression goes to SetFieldValue as evaluated.
    CWString strEdit = strValue;
    if (strEdit.StartsWith(u"<XMLPH version=", ECase::Insensitive))
        strEdit = MergeCheckedListEdit(pField, strEdit);
    else if (strEdit.StartsWith(u"=", ECase::Sensitive))
        strEdit = CExpression(m_pDatabase, strEdit).Evaluate(this);
    else if (strEdit.StartsWith(u"'=", ECase::Sensitive) || strEdit.StartsWith(u"''=", ECase::Sensitive))
        strEdit = strEdit.MidFrom(1);
    else
        strEdit = ReadEditByType(pField, strEdit);
    return SetFieldValue(pField, strEdit, bNotify);
}

CWString CMediaFile::ReadEditByType(const CLibraryField* pField, const CWString& strEdit)
{
    // The trimmed copy is for recognising the value. A text that cannot be read is returned as
    // typed, spaces included, and SetFieldValue decides whether to take it.
    CWString strTrimmed = strEdit;
    strTrimmed.Trim();
    // A year typed alone is that year, not a day count.
    if (pField->m_nDataType == TypeDate && ParseYear(strTrimmed) != 0)
        return ParseYearOrDate(strTrimmed).ToLibraryText();
    CStringHelper* pStrings = GetStringHelper();
    // Has to follow the year test, since "2001" is a number too. Numeric fields get the trimmed
    // text, while a text field given " 12 " keeps its spaces. Without a string helper the number
    // test is skipped and the type decides.
    if (strTrimmed.IsEmpty() || (pStrings && pStrings->IsNumber(strTrimmed.View())))
        return pField->IsNumeric() ? strTrimmed : strEdit;
    switch (pField->m_nDataType) {
    case TypeTimestamp: {
        const CDateTime date = CDateTime::Parse(strTrimmed);
        return date.IsValid() ? Int64ToText(date.ToUnixTime()) : strEdit;
    }
    case TypeDate: {
        const CWString strDate = ParseDateText(strTrimmed);
        return strDate.IsEmpty() ? strEdit : strDate;
    }
    case TypeDuration:
        // The colon marks a written duration. A plain number such as "205" normally returned above
        // as it stands, and other words stay as typed.
        return strTrimmed.Find(u':') >= 0 ? Int64ToText(ParseDurationSeconds(strTrimmed)) : strEdit;
    default:
        return strEdit;
    }
}

CWString CMediaFile::GetAlbumArtist()
{
    // One lock over all the reads, so that another thread's edit cannot fall between them and mix
    // old and new values.
    CScopedLock lock(m_pDatabase->GetLock());
    CWString strAlbumArtist = GetString(kFieldAlbumArtist);
    if (strAlbumArtist.IsNotEmpty())
        return strAlbumArtist;
    if (GetNumber(kFieldMixAlbum) != 0.0)
        return u"(Multiple Artists)";
    return GetString(kFieldArtist);
}

CWString CMediaFile::GetAlbumType()
{
    CScopedLock lock(m_pDatabase->GetLock());
    // An unset flag reads as 0, so a record without album results counts as a single artist's
    // incomplete album.
    const bool bMix = GetNumber(kFieldMixAlbum) != 0.0;
    const bool bComplete = GetNumber(kFieldCompleteAlbum) != 0.0;
    if (bMix)
        return Translate(bComplete ? u"Multiple artists (complete)" : u"Multiple artists (incomplete)");
    return Translate(bComplete ? u"Single artist (complete)" : u"Single artist (incomplete)");
}

CWString CMediaFile::GetSizeText()
{
    CScopedLock lock(m_pDatabase->GetLock());
    // Compares the stored media type, not its display text.
    if (GetString(kFieldMediaType) == u"Image")
        return GetString(kFieldWidth) + u"x" + GetString(kFieldHeight);
    return GetString(kFieldDuration, kValueDisplay);
}

CWString CMediaFile::GetValueOfField(CLibraryField* pField)
{
    CScopedLock lock(m_pDatabase->GetLock());
    // A field object belongs to one library, so a foreign one must not reach this record's slot.
    // pField itself must not be null.
    CLibraryField* pOwnField = pField->m_pDatabase == m_pDatabase ? pField : FindFieldByName(pField->m_strName);
    CWString strValue;
    if (pOwnField)
        GetFieldValue(pOwnField, &strValue, nullptr, kValueStored);
    return strValue;
}

// ---- Change handling

CMediaFile::SFieldChangeKind CMediaFile::GetFieldChangeKind(const CLibraryField* pField)
{
    // Several marks can be set together: "Filename" is also in kAlbumFields, so a rename both
    // moves the file and makes the album analysis pending.
    SFieldChangeKind kind;
    kind.m_bFilename = pField->m_strName.CompareNoCase(kFieldFilename) == 0;
    kind.m_bImageFile = pField->m_strName.CompareNoCase(kFieldImageFile) == 0;
    kind.m_bSavedInTag = pField->m_bSavedInTag;
    kind.m_bAlbumField = IsAlbumField(pField);
    return kind;
}

void CMediaFile::OnFieldChanged(CLibraryField* pField, const CWString& strOldValue)
{
    // Must come first: it creates or extends the marker that is tested below.
    OnFieldChanged(pField, GetFieldChangeKind(pField), strOldValue);
    // No change group took the edit (automation, a tool): its tag write need not wait for one.
    CScopedLock lock(m_pDatabase->GetLock());
    if (m_spPendingTagWrite)
        m_pDatabase->GetFileMap()->FlushPendingTagWritesSoon();
}

void CMediaFile::OnFieldChanged(const CLibraryField* pField, const SFieldChangeKind& kind, const CWString& strOldValue)
{
    CScopedLock lock(m_pDatabase->GetLock());
    // One branch at most applies. A rename records the old name with no change bits, a picture
    // change sets its own bit without naming a field, and other tag fields are named together with
    // their old value.
    if (kind.m_bFilename)
        MarkPendingTagWrite(strOldValue, 0);
    else if (kind.m_bImageFile)
        MarkPendingTagWrite(CWString(), kTagChangePicture);
    else if (kind.m_bSavedInTag)
        MarkPendingTagWrite(CWString(), kTagChangeOther, pField->m_strName, strOldValue);
    CMediaDatabase* pMFDB = m_pDatabase->GetMFDB();
    if (kind.m_bAlbumField)
        pMFDB->SetAlbumAnalysisPending();
    // Marked for every field, including those that touch neither tags nor albums, because the
    // changed value still has to be saved.
    pMFDB->SetChanged();
}

void CMediaFile::MarkPendingTagWrite(const CWString& strOldFilename, int nChanges, const CWString& strField,
                                     const CWString& strOldValue)
{
    CScopedLock lock(m_pDatabase->GetLock());
    if (!m_spPendingTagWrite)
        m_spPendingTagWrite = std::make_unique<SPendingTagWrite>();
    // The file still has the name it had before the first rename.
    if (m_spPendingTagWrite->m_strOldFilename.IsEmpty())
        m_spPendingTagWrite->m_strOldFilename = strOldFilename;
    // Bits add up over successive edits: a picture change and then a text change leave 0x1 | 0x2 =
    // 0x3.
    m_spPendingTagWrite->m_nChanges |= nChanges;
    std::vector<CWString>& aFields = m_spPendingTagWrite->m_aFields;
    // Only the first change of a field is recorded. If Artist goes from "A" to "B" to "C" before
    // the write, the second call finds the name and keeps "A", the value still in the file. Both
    // vectors grow together, as an old value is found by its field's index.
    if (strField.IsNotEmpty() && std::find(aFields.begin(), aFields.end(), strField) == aFields.end()) {
        aFields.push_back(strField);
        m_spPendingTagWrite->m_aOldValues.push_back(strOldValue);
    }
}

// ---- Aggregates

CAggregateMediaFile::CAggregateMediaFile(int nKey, HVDB* pDatabase, uint32_t nSavedFlags)
    : CMediaFile(nKey, pDatabase, kSourceAggregate, nSavedFlags)
{
}

// Defined here, where MediaInfoArray.h is included: unique_ptr needs the complete list type to
// delete it.
CAggregateMediaFile::~CAggregateMediaFile() = default;

void CAggregateMediaFile::GetFieldValue(CLibraryField* pField, CWString* pText, double* pNumber, int nMode)
{
    // "Name" is the group's own value and is kept out of the calculation over the files.
    if (pField && m_spFiles && pField->m_strName.CompareNoCase(kFieldName) != 0) {
        m_spFiles->GetValueOverFiles(pField, nMode, pText, pNumber);
        return;
    }
    // Reached for "Name", a null field or an aggregate without a list; in the last two cases the
    // answer stays empty.
    CWString strValue;
    if (pField && m_spFiles)
        strValue = m_strName;
    if (pText)
        *pText = strValue;
    if (pNumber)
        *pNumber = TextToDouble(strValue);
}

bool CAggregateMediaFile::SetFieldValue(CLibraryField* pField, const CWString& strValue, bool /*bNotify*/)
{
    // Other fields are refused, so the import date that SetSavedFlags tries to stamp has no effect
    // on an aggregate. A new name is not reported through OnFieldChanged either.
    if (!pField || pField->m_strName.CompareNoCase(kFieldName) != 0)
        return false;
    m_strName = strValue.IsEmpty() ? CWString(u"Unassigned") : strValue;
    return true;
}

void CAggregateMediaFile::GetFileNameObject(CFileName& out, int nResolveMode)
{
    // A resolved name needs one real file, so the first one stands for the group. Mode 0 and an
    // empty or absent list fall back to the base, which parses the aggregate's own "Filename"
    // value.
    CMediaFile* pFirst = nResolveMode != 0 && m_spFiles && m_spFiles->GetCount() > 0 ? m_spFiles->GetFileAt(0)
                                                                                     : nullptr;
    if (pFirst)
        pFirst->GetFileNameObject(out, nResolveMode);
    else
        CMediaFile::GetFileNameObject(out, nResolveMode);
}

bool CAggregateMediaFile::GetFiles(CMediaInfoArray& out)
{
    if (m_spFiles) {
        out.Append(*m_spFiles);
        return true;
    }
    out.Clear();
    // With key -1 there is nothing to add: out is left empty and the answer is still true.
    if (m_nKey != -1)
        out.Append(m_nKey);
    return true;
}

bool CAggregateMediaFile::SetFiles(CMediaInfoArray* pFiles, bool bAdopt)
{
    // Deletes the present list before looking at pFiles, so pFiles must not be that same list.
    // Null just clears; with bAdopt the record becomes the owner, otherwise it keeps a copy and
    // the caller's list stays the caller's.
    m_spFiles.reset();
    if (pFiles)
        m_spFiles = bAdopt ? std::unique_ptr<CMediaInfoArray>(pFiles) : std::make_unique<CMediaInfoArray>(*pFiles);
    return true;
}

bool CAggregateMediaFile::AttachFileList(CMediaInfoArray* pFiles)
{
    // The previous list stays with whoever attached it.
    (void)m_spFiles.release();
    // Unlike SetFiles, this borrows the list. Detach it with another call, null included, before
    // SetFiles or the record's destruction, because both delete whatever m_spFiles holds.
    m_spFiles.reset(pFiles);
    return true;
}

// ---- The file-changed test

bool HasFileChanged(CMediaFile* pRecord, int64_t nLastWriteTime, int64_t nSize)
{
    // Size decides first: a different size is a change whatever the times say.
    if (nSize != pRecord->GetInt64(kFieldFileSize))
        return true;
    // Both times must be in seconds on the same scale; a positive difference means the file is
    // later than the record.
    const int64_t nDelta = nLastWriteTime - pRecord->GetInt64(kFieldDateModified);
    if (nDelta == 0)
        return false;
    // A file system that keeps local times shows the same file shifted by whole hours when
    // the time zone or daylight saving changes.
    const bool bZoneShift = nDelta > 0 && nDelta % kSecondsPerHour == 0 &&
                            nDelta < kMaxTimeZoneShiftHours * kSecondsPerHour;
    // With equal sizes, a file 7200 seconds later (two hours) counts as unchanged. One 5400
    // seconds later (not whole hours), 28800 seconds later (the excluded eight hours) or 3600
    // seconds earlier counts as changed.
    return !bZoneShift;
}

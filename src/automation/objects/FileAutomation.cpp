/*
 * Presents one library file to automation clients as properties and methods. The object stores
 * just the file's key, and Record looks the record up again whenever a member needs it, so a file
 * that has left the library reads as empty instead of leaving a stale pointer. Simple properties
 * share two templates driven by a table of field names; properties with rules of their own, such
 * as the year and album artist, have separate handlers. Delete resets the key to -1, after which
 * the object stays without a record.
 */
#include "automation/objects/FileAutomation.h"

#include <chrono>
#include <climits>
#include <cstdint>

#include "app/core/HVCore.h"
#include "app/core/ToolsCore.h"
#include "automation/objects/FilesAutomation.h"
#include "automation/objects/PlaylistsAutomation.h"
#include "library/expressions/Expression.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/media/FileImageHelper.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "system/files/FileName.h"
#include "system/tools/AnalyzerHelper.h"
#include "ui/main/handlers/ToolsCommandHandler.h"

namespace {

// One row of the table below. A row's index is the template argument of GetField and PutField, and
// its DISPID is the index plus 1.
struct SFieldProperty {
    const char16_t* pszName;  // the property
    const char16_t* pszField; // the library field read and written
    // True reads the stored text as a clamped whole number and writes a 64-bit integer; false
    // passes text both ways.
    bool bInteger;
};

// Positions 1 to 21 of the map; AlbumArtist (31) comes after the methods.
constexpr SFieldProperty kFieldProperties[] = {
    {u"Filename", u"Filename", false},     {u"Artist", u"Artist", false},
    {u"Album", u"Album", false},           {u"Name", u"Name", false},
    {u"Filesize", u"File Size", true},     {u"Duration", u"Duration", true},
    {u"Genre", u"Genre", false},           {u"Year", u"Date (year)", true},
    {u"Comment", u"Comment", false},       {u"Bitrate", u"Bitrate", true},
    {u"Tracknumber", u"Track #", true},    {u"Filedate", u"Date Created", true},
    {u"Custom1", u"Custom 1", false},      {u"Custom2", u"Custom 2", false},
    {u"Custom3", u"Custom 3", false},      {u"PlayCounter", u"Number Plays", true},
    {u"LastPlayed", u"Last Played", true}, {u"Rating", u"Rating", true},
    {u"Filetype", u"File Type", false},    {u"Lyrics", u"Lyrics", false},
    {u"Notes", u"Notes", false},
};

// Days from 1899-12-30 to 1 January of the year: the date number of that day.
double DateNumberOfYear(int nYear)
{
    using namespace std::chrono;
    // 1 January 1900 gives 2, and 1 January 2000 gives 36526. Years up to 1899 give negative
    // numbers.
    const sys_days day = year(nYear) / January / 1;
    const sys_days epoch = 1899y / December / 30;
    return static_cast<double>((day - epoch).count());
}

constexpr int kDeleteLibraryOnly = 0;

} // namespace

// Reads the leading whole number of a text and ignores what follows: " -42 kb" gives -42, "3.5"
// gives 3, and a text without leading digits gives 0.
LONG ClampedDecimal(const CWString& strText)
{
    int i = 0;
    const int nLength = strText.GetLength();
    while (i < nLength && (strText[i] == u' ' || strText[i] == u'\t'))
        ++i;
    bool bNegative = false;
    if (i < nLength && (strText[i] == u'-' || strText[i] == u'+'))
        bNegative = strText[i++] == u'-';
    int64_t nValue = 0;
    for (; i < nLength && strText[i] >= u'0' && strText[i] <= u'9'; ++i) {
        nValue = nValue * 10 + (strText[i] - u'0');
        // Stops once the result is bound to be clamped, which also keeps the 64-bit value from
        // overflowing on long digit strings. "3000000000" passes the limit at its last digit and
        // ends as 2147483647.
        if (nValue > int64_t(INT_MAX) + 1)
            break;
    }
    if (bNegative)
        nValue = -nValue;
    return static_cast<LONG>(std::clamp<int64_t>(nValue, INT_MIN, INT_MAX));
}

CZNFileAutomation::CZNFileAutomation(int nKey) : m_nKey(nKey)
{
}

bool CZNFileAutomation::GetDispatchIID(IID* pIID) const
{
    *pIID = IID_IZNFileAutomation;
    return true;
}

// Null when the key is -1, the database or its file map is absent, or the map has no such file.
// Callers must check the result on every call.
CMediaFile* CZNFileAutomation::Record() const
{
    if (m_nKey == -1)
        return nullptr;
    HVDB* pDatabase = GetHVDB();
    CMediaFileMap* pMap = pDatabase ? pDatabase->GetFileMap() : nullptr;
    return pMap ? pMap->GetFile(m_nKey) : nullptr;
}

const CDispatchMap& CZNFileAutomation::GetDispatchMap() const
{
    // Built once for the class. Positions are the ids clients see, so the first 21 entries must
    // stay in table order and new members go at the end. GetFilename serves two entries, Filename
    // at 1 and GetAvailableFilename at 29.
    static const CDispatchMap s_map = [] {
        using C = CZNFileAutomation;
        CDispatchMap map;
        map.Property<&C::GetFilename, &C::PutField<0>>(kFieldProperties[0].pszName)
            .Property<&C::GetField<1>, &C::PutField<1>>(kFieldProperties[1].pszName)
            .Property<&C::GetField<2>, &C::PutField<2>>(kFieldProperties[2].pszName)
            .Property<&C::GetField<3>, &C::PutField<3>>(kFieldProperties[3].pszName)
            .Property<&C::GetField<4>, &C::PutField<4>>(kFieldProperties[4].pszName)
            .Property<&C::GetField<5>, &C::PutField<5>>(kFieldProperties[5].pszName)
            .Property<&C::GetField<6>, &C::PutField<6>>(kFieldProperties[6].pszName)
            .Property<&C::GetField<7>, &C::PutYear>(kFieldProperties[7].pszName)
            .Property<&C::GetField<8>, &C::PutField<8>>(kFieldProperties[8].pszName)
            .Property<&C::GetField<9>, &C::PutField<9>>(kFieldProperties[9].pszName)
            .Property<&C::GetField<10>, &C::PutField<10>>(kFieldProperties[10].pszName)
            .Property<&C::GetField<11>, &C::PutField<11>>(kFieldProperties[11].pszName)
            .Property<&C::GetField<12>, &C::PutField<12>>(kFieldProperties[12].pszName)
            .Property<&C::GetField<13>, &C::PutField<13>>(kFieldProperties[13].pszName)
            .Property<&C::GetField<14>, &C::PutField<14>>(kFieldProperties[14].pszName)
            .Property<&C::GetField<15>, &C::PutField<15>>(kFieldProperties[15].pszName)
            .Property<&C::GetField<16>, &C::PutField<16>>(kFieldProperties[16].pszName)
            .Property<&C::GetField<17>, &C::PutField<17>>(kFieldProperties[17].pszName)
            .Property<&C::GetField<18>, &C::PutField<18>>(kFieldProperties[18].pszName)
            .Property<&C::GetField<19>, &C::PutField<19>>(kFieldProperties[19].pszName)
            .Property<&C::GetField<20>, &C::PutField<20>>(kFieldProperties[20].pszName)
            .Method<&C::GetPlaylists>(u"GetPlaylists")
            .Method<&C::GetImageFile>(u"GetImageFile")
            .Method<&C::SetImageFile>(u"SetImageFile")
            .Method<&C::GetFormattedFileSize>(u"GetFormattedFileSize")
            .Method<&C::GetFormattedFileDate>(u"GetFormattedFileDate")
            .Method<&C::GetFormattedDuration>(u"GetFormattedDuration")
            .Method<&C::GetFormattedLastPlayed>(u"GetFormattedLastPlayed")
            .Method<&C::GetFilename>(u"GetAvailableFilename")
            .Method<&C::SaveToTag>(u"SaveToTag")
            .Property<&C::GetAlbumArtist, &C::PutField<21>>(u"AlbumArtist")
            .Method<&C::Get>(u"Get")
            .Method<&C::Set>(u"Set")
            .Method<&C::GetAlbumFiles>(u"GetAlbumFiles")
            .Method<&C::GetKeyMember>(u"GetKey")
            .Method<&C::DeleteFile>(u"DeleteFile")
            .Method<&C::RotateImage>(u"RotateImage")
            .Method<&C::GetFilledTemplate>(u"GetFilledTemplate")
            .Method<&C::SilentDeleteFile>(u"SilentDeleteFile")
            .Method<&C::UpdatePlaybackStats>(u"UpdatePlaybackStats")
            .Method<&C::SaveInfoToExternalFile>(u"SaveInfoToExternalFile")
            .Method<&C::UpdateFromFile>(u"UpdateFromFile")
            .Method<&C::UpdateDBLocation>(u"UpdateDBLocation")
            .Method<&C::SetNoDirty>(u"SetNoDirty")
            .Method<&C::GetFilenameEx>(u"GetFilenameEx");
        return map;
    }();
    return s_map;
}

// Reads the field's stored form. Integer properties are cut to a whole number, so a stored
// duration of "245.6" is returned as 245. Without a record the value is an empty string, which the
// integer branch turns into 0.
template <int nField>
HRESULT CZNFileAutomation::GetField(CDispatchCall& call)
{
    const SFieldProperty& field = kFieldProperties[nField];
    CMediaFile* pFile = Record();
    const CWString strValue = pFile ? pFile->GetString(field.pszField, kValueStored) : CWString();
    if (field.bInteger)
        return ReturnI4(call, ClampedDecimal(strValue));
    return ReturnString(call, strValue);
}

template <int nField>
HRESULT CZNFileAutomation::PutField(CDispatchCall& call)
{
    // Position 21 stands for AlbumArtist, whose put writes "Album Artist".
    constexpr SFieldProperty kAlbumArtist = {u"AlbumArtist", u"Album Artist", false};
    const SFieldProperty& field = [&]() -> const SFieldProperty& {
        // The choice is made at compile time: the table ends at index 20, so index 21 must never
        // be used on it, even in a branch that would not run.
        if constexpr (nField < 21)
            return kFieldProperties[nField];
        else
            return kAlbumArtist;
    }();
    CMediaFile* pFile = Record();
    // A put on a file that is gone is ignored and still reports success to the client.
    if (!pFile)
        return S_OK;
    if (field.bInteger)
        pFile->SetInt64(field.pszField, static_cast<int64_t>(PutInt(call)), true);
    else
        pFile->SetString(field.pszField, PutString(call), true);
    return S_OK;
}

// Takes the path from the record's file name object, not from the Filename field that PutField<0>
// writes.
HRESULT CZNFileAutomation::GetFilename(CDispatchCall& call)
{
    CMediaFile* pFile = Record();
    if (!pFile)
        return ReturnString(call, CWString());
    CFileName name;
    pFile->GetFileNameObject(name, 1);
    return ReturnString(call, name.GetPath());
}

// The year is read from "Date (year)" but written to "Date", as the day number of 1 January.
// Putting 2000 therefore stores 36526, and any month and day held before are lost.
HRESULT CZNFileAutomation::PutYear(CDispatchCall& call)
{
    CMediaFile* pFile = Record();
    if (!pFile)
        return S_OK;
    const LONG nYear = PutInt(call);
    // Zero means no date, so the field is cleared; passed on as a year it would become a real date
    // far in the past.
    if (nYear == 0)
        pFile->ClearField(u"Date", true);
    else
        pFile->SetDateTime(u"Date", DateNumberOfYear(nYear), true);
    return S_OK;
}

// The get asks the record for its album artist, while the put writes the "Album Artist" field
// directly.
HRESULT CZNFileAutomation::GetAlbumArtist(CDispatchCall& call)
{
    CMediaFile* pFile = Record();
    return ReturnString(call, pFile ? pFile->GetAlbumArtist() : CWString());
}

// The result is a new object made for the record, or a null object when there is no record.
HRESULT CZNFileAutomation::GetPlaylists(CDispatchCall& call)
{
    CMediaFile* pFile = Record();
    return ReturnObject(call, pFile ? new CZNPlaylistsAutomation(pFile) : nullptr);
}

HRESULT CZNFileAutomation::GetImageFile(CDispatchCall& call)
{
    CMediaFile* pFile = Record();
    if (!pFile)
        return ReturnString(call, CWString());
    return ReturnString(call, CFileImageHelper(pFile->GetDatabase()).GetImageFile(pFile, IntArg(call, 0)));
}

// Mode 1 records the image path in the library, and mode 2 puts the picture into the media file's
// own tags. Any other mode, including a missing argument, which reads as 0, does nothing and
// answers true before the record is even looked up.
HRESULT CZNFileAutomation::SetImageFile(CDispatchCall& call)
{
    const LONG nMode = IntArg(call, 1);
    if (nMode != 1 && nMode != 2)
        return ReturnBool(call, true);
    CMediaFile* pFile = Record();
    if (!pFile)
        return ReturnBool(call, false);
    const CWString strImage = StringArg(call, 0);
    if (nMode == 1) {
        pFile->SetString(u"Image File", strImage, true);
        // The album data is brought up to date after the image field has changed, so this has to
        // follow SetString.
        if (CMediaFileMap* pMap = pFile->GetDatabase()->GetFileMap())
            pMap->UpdateChangedAlbums();
        return ReturnBool(call, true);
    }
    // Into the media file's own tags.
    CFileName name;
    pFile->GetFileNameObject(name, 2);
    // Without a path there is no file to write to; the answer is still true.
    if (name.GetPath().IsEmpty())
        return ReturnBool(call, true);
    CAnalyzerHelper writer(name.GetPath());
    // GetInfo is asked only after a successful open. The file is saved only if the picture was
    // accepted, and the answer is true whatever the outcome, so clients cannot tell from it
    // whether the tags were written.
    if (CAnalyzerInfo* pInfo = writer.Open(false) ? writer.GetInfo() : nullptr) {
        if (pInfo->SetPicture(strImage))
            (void)writer.SaveInfo();
    }
    return ReturnBool(call, true);
}

// Shared by the four formatted getters. It asks for the display form of the field, where GetField
// asks for the stored one.
HRESULT CZNFileAutomation::Formatted(CDispatchCall& call, const char16_t* pszField)
{
    CMediaFile* pFile = Record();
    return ReturnString(call, pFile ? pFile->GetString(pszField, kValueDisplay) : CWString());
}

HRESULT CZNFileAutomation::GetFormattedFileSize(CDispatchCall& call)
{
    return Formatted(call, u"File Size");
}

HRESULT CZNFileAutomation::GetFormattedFileDate(CDispatchCall& call)
{
    return Formatted(call, u"Date Created");
}

HRESULT CZNFileAutomation::GetFormattedDuration(CDispatchCall& call)
{
    return Formatted(call, u"Duration");
}

HRESULT CZNFileAutomation::GetFormattedLastPlayed(CDispatchCall& call)
{
    return Formatted(call, u"Last Played");
}

HRESULT CZNFileAutomation::SaveToTag(CDispatchCall& call)
{
    CMediaFile* pFile = Record();
    // WriteTags must return more than 0 to count as success; 0 and negative results both read as
    // false.
    return ReturnBool(call, pFile && pFile->WriteTags(nullptr, 0) > 0);
}

HRESULT CZNFileAutomation::Get(CDispatchCall& call)
{
    CMediaFile* pFile = Record();
    const CWString strField = StringArg(call, 0);
    if (!pFile)
        return ReturnString(call, CWString());
    // A licence header of another platform's rights management: nothing here carries one.
    if (strField.Left(10).CompareNoCase(u"DRMHeader.") == 0)
        return ReturnString(call, CWString());
    // The second argument picks the display form when it is not 0; left out, it reads as 0 and
    // gives the stored form.
    return ReturnString(call, pFile->GetString(strField, IntArg(call, 1) != 0 ? kValueDisplay : kValueStored));
}

// Common part of Set and SetNoDirty, which differ only in the flag passed on to SetString. The
// first argument names the field and the second is its new text.
HRESULT CZNFileAutomation::SetWithMarking(CDispatchCall& call, bool bMarkChanged)
{
    CMediaFile* pFile = Record();
    if (!pFile)
        return ReturnBool(call, false);
    return ReturnBool(call, pFile->SetString(StringArg(call, 0), StringArg(call, 1), bMarkChanged));
}

HRESULT CZNFileAutomation::Set(CDispatchCall& call)
{
    return SetWithMarking(call, true);
}

HRESULT CZNFileAutomation::SetNoDirty(CDispatchCall& call)
{
    return SetWithMarking(call, false);
}

HRESULT CZNFileAutomation::GetAlbumFiles(CDispatchCall& call)
{
    CMediaFile* pFile = Record();
    if (!pFile)
        return ReturnObject(call, nullptr);
    // The new object's one reference passes to the client through ReturnObject.
    auto* pFiles = new CZNFilesAutomation;
    if (pFile->GetSourceKind() == kSourceAggregate) {
        // An album record of a grouped list: its own files.
        (void)pFile->GetFiles(pFiles->GetList());
    } else {
        // An ordinary file starts as a list holding only itself, which is then expanded to the
        // albums of its entries.
        pFiles->GetList().Append(m_nKey, 0);
        CMediaInfoArray::ExpandToAlbums(pFiles->GetList(), nullptr);
    }
    return ReturnObject(call, pFiles);
}

HRESULT CZNFileAutomation::GetKeyMember(CDispatchCall& call)
{
    return ReturnI4(call, m_nKey);
}

// Asks the tools core to delete a list holding just this file. It fails without a tools core or a
// record, so a second call after a success answers false.
bool CZNFileAutomation::Delete(int nMode)
{
    CHVToolsCore* pTools = GetToolsCore();
    if (!pTools || !Record())
        return false;
    CMediaInfoArray files(GetHVDB());
    files.Append(m_nKey, 0);
    if (!pTools->DeleteFiles(files, nullptr, true, true, true, CWString(), nMode))
        return false;
    // Reset only after a successful deletion. From here on Record gives null and GetKey answers
    // -1, while a failed deletion leaves the object usable.
    m_nKey = -1;
    return true;
}

HRESULT CZNFileAutomation::DeleteFile(CDispatchCall& call)
{
    // A missing mode reads as 0, which equals kDeleteLibraryOnly, so DeleteFile without an
    // argument does the same as SilentDeleteFile.
    return ReturnBool(call, Delete(IntArg(call, 0)));
}

HRESULT CZNFileAutomation::SilentDeleteFile(CDispatchCall& call)
{
    // Without an argument the file leaves the library only; the disk keeps it.
    return ReturnBool(call, Delete(kDeleteLibraryOnly));
}

HRESULT CZNFileAutomation::RotateImage(CDispatchCall& call)
{
    CMediaFile* pFile = Record();
    CHVToolsCore* pTools = GetToolsCore();
    // The cast gives null when the handler is of another class, and the rotation is then skipped.
    auto* pHandler = pTools ? dynamic_cast<CHVToolsCommandHandler*>(pTools->GetToolsCommandHandler()) : nullptr;
    if (pFile && pHandler)
        (void)pHandler->RotateImages(IntArg(call, 0), {SHandlerFile{m_nKey, pFile->GetString(u"Filename")}});
    // The answer is true whether or not a rotation took place.
    return ReturnBool(call, true);
}

// The argument is an expression, evaluated against this file's record in the record's own
// database. Without a record the result is empty.
HRESULT CZNFileAutomation::GetFilledTemplate(CDispatchCall& call)
{
    CMediaFile* pFile = Record();
    if (!pFile)
        return ReturnString(call, CWString());
    CExpression expression(pFile->GetDatabase(), StringArg(call, 0));
    return ReturnString(call, expression.Evaluate(pFile));
}

HRESULT CZNFileAutomation::UpdatePlaybackStats(CDispatchCall& call)
{
    CMediaFile* pFile = Record();
    const LONG nCount = IntArg(call, 0);
    // A missing, zero or negative count changes nothing.
    if (!pFile || nCount <= 0)
        return S_OK;
    // Seconds since the Unix epoch, taken once so that all plays of this call carry the same time.
    const int64_t nNow =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    // Each play is counted by its own pair of writes: with 7 plays stored and a count of 3, the
    // field goes to 8, 9 and 10.
    for (LONG i = 0; i < nCount; ++i) {
        pFile->SetInt64(u"Number Plays", pFile->GetInt64(u"Number Plays") + 1, true);
        pFile->SetInt64(u"Last Played", nNow, true);
    }
    return S_OK;
}

// Writes the tags to the file named by the argument instead of the media file; as in SaveToTag,
// only a result above 0 is success.
HRESULT CZNFileAutomation::SaveInfoToExternalFile(CDispatchCall& call)
{
    CMediaFile* pFile = Record();
    return ReturnBool(call, pFile && pFile->WriteTagsToFile(StringArg(call, 0), 0, nullptr) > 0);
}

HRESULT CZNFileAutomation::UpdateFromFile(CDispatchCall& call)
{
    CMediaFile* pFile = Record();
    if (!pFile)
        return ReturnBool(call, false);
    // The first two arguments are switches: any nonzero value turns them on, and left out they are
    // off.
    return ReturnBool(call, pFile->UpdateFromFile(IntArg(call, 0) != 0, IntArg(call, 1) != 0, false));
}

// The arguments are bit masks, the first to add and the second to remove. A mask of 0 skips its
// step.
HRESULT CZNFileAutomation::UpdateDBLocation(CDispatchCall& call)
{
    CMediaFile* pFile = Record();
    const uint32_t nAdd = static_cast<uint32_t>(IntArg(call, 0));
    const uint32_t nRemove = static_cast<uint32_t>(IntArg(call, 1));
    if (!pFile)
        return S_OK;
    // Adding also clears the bits of 0x110, even if the mask itself contains them. With flags
    // 0x112 and a mask of 0x4, the union is 0x116 and 0x6 is stored.
    if (nAdd != 0)
        pFile->SetSavedFlags((nAdd | pFile->GetSavedFlags()) & ~uint32_t(0x110), true);
    // Reads the flags again, so it works on the result of the step above and a bit given in both
    // masks ends up cleared. Removing 0x2 from 0x6 leaves 0x4.
    if (nRemove != 0)
        pFile->SetSavedFlags(pFile->GetSavedFlags() & ~nRemove, true);
    return S_OK;
}

// The caller chooses the mode that GetFilename fixes at 1; left out, it is 0. The result is the
// packed name, not the plain path.
HRESULT CZNFileAutomation::GetFilenameEx(CDispatchCall& call)
{
    CMediaFile* pFile = Record();
    if (!pFile)
        return ReturnString(call, CWString());
    CFileName name;
    pFile->GetFileNameObject(name, IntArg(call, 0));
    return ReturnString(call, name.GetPackedName());
}

// The import of the oldest library format: "mediafiles.zrd" as a container of version 9 or
// lower holding text pairs {path, values packed into one ";"-separated text}. The user is
// asked first; the field table is rebuilt from the built-in fields, one record is made per
// entry, and every record then re-reads its file. The next save writes the current format.
// Rulings:
// - An entry with fewer than the 18 fields every entry has is skipped (and logged); the
//   entries around it are imported.
// - An empty field 25 gives no saved flags: the record keeps those it was made with.
// - The packed analysis text of field 27 is "gain|peak": a part without a number at its
//   start carries no value, and the field is cleared.

#include <cstdint>
#include <iterator>
#include <memory>
#include <new>

#include "core/DateTime.h"
#include "core/DynArray.h"
#include "core/NumberText.h"
#include "core/ScopedLock.h"
#include "core/WStringArray.h"
#include "library/fields/FieldArray.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/HVDB.h"
#include "library/storage/ContainerFile.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "system/log/LogScope.h"
#include "system/modules/FieldNames.h"
#include "system/modules/IToolsProduct.h"
#include "system/tools/Dialogs.h"
#include "system/tools/MessageBox.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"

namespace {

// An entry needs at least this many ";" to be imported: 17 of them give 17 fields and the entry is
// skipped, 18 are enough. The fields after the 18th are optional.
constexpr int kRequiredFields = 18;
// Field numbers count from 1 up to this one. FillRecord ignores whatever an entry holds beyond it.
constexpr int kLastField = 27;
// The custom fields have the numbers 19 to 21, so this count, the name array and the three cases
// in SetField belong together: SetField indexes the array with the field number minus 19.
constexpr int kCustomFieldCount = 3;
constexpr int kAnalysisDecimals = 5;

// The ID3v1 genres, by number.
const char16_t* const kGenres[] = {u"Blues",
                                   u"Classic Rock",
                                   u"Country",
                                   u"Dance",
                                   u"Disco",
                                   u"Funk",
                                   u"Grunge",
                                   u"Hip-Hop",
                                   u"Jazz",
                                   u"Metal",
                                   u"New Age",
                                   u"Oldies",
                                   u"Other",
                                   u"Pop",
                                   u"R&B",
                                   u"Rap",
                                   u"Reggae",
                                   u"Rock",
                                   u"Techno",
                                   u"Industrial",
                                   u"Alternative",
                                   u"Ska",
                                   u"Death Metal",
                                   u"Pranks",
                                   u"Soundtrack",
                                   u"Euro-Techno",
                                   u"Ambient",
                                   u"Trip-Hop",
                                   u"Vocal",
                                   u"Jazz+Funk",
                                   u"Fusion",
                                   u"Trance",
                                   u"Classical",
                                   u"Instrumental",
                                   u"Acid",
                                   u"House",
                                   u"Game",
                                   u"Sound Clip",
                                   u"Gospel",
                                   u"Noise",
                                   u"Alt. Rock",
                                   u"Bass",
                                   u"Soul",
                                   u"Punk",
                                   u"Space",
                                   u"Meditative",
                                   u"Instrumental Pop",
                                   u"Instrumental Rock",
                                   u"Ethnic",
                                   u"Gothic",
                                   u"Darkwave",
                                   u"Techno-Industrial",
                                   u"Electronic",
                                   u"Pop-Folk",
                                   u"Eurodance",
                                   u"Dream",
                                   u"Southern Rock",
                                   u"Comedy",
                                   u"Cult",
                                   u"Gangsta",
                                   u"Top 40",
                                   u"Christian Rap",
                                   u"Pop/Funk",
                                   u"Jungle",
                                   u"Native American",
                                   u"Cabaret",
                                   u"New Wave",
                                   u"Psychadelic",
                                   u"Rave",
                                   u"Showtunes",
                                   u"Trailer",
                                   u"Lo-Fi",
                                   u"Tribal",
                                   u"Acid Punk",
                                   u"Acid Jazz",
                                   u"Polka",
                                   u"Retro",
                                   u"Musical",
                                   u"Rock & Roll",
                                   u"Hard Rock",
                                   u"Folk",
                                   u"Folk-Rock",
                                   u"National Folk",
                                   u"Swing",
                                   u"Fast Fusion",
                                   u"Bebop",
                                   u"Latin",
                                   u"Revival",
                                   u"Celtic",
                                   u"Bluegrass",
                                   u"Avantgarde",
                                   u"Gothic Rock",
                                   u"Progressive Rock",
                                   u"Psychedelic Rock",
                                   u"Symphonic Rock",
                                   u"Slow Rock",
                                   u"Big Band",
                                   u"Chorus",
                                   u"Easy Listening",
                                   u"Acoustic",
                                   u"Humour",
                                   u"Speech",
                                   u"Chanson",
                                   u"Opera",
                                   u"Chamber Music",
                                   u"Sonata",
                                   u"Symphony",
                                   u"Booty Bass",
                                   u"Primus",
                                   u"Porn Groove",
                                   u"Satire",
                                   u"Slow Jam",
                                   u"Club",
                                   u"Tango",
                                   u"Samba",
                                   u"Folklore",
                                   u"Ballad",
                                   u"Power Ballad",
                                   u"Rhythmic Soul",
                                   u"Freestyle",
                                   u"Duet",
                                   u"Punk Rock",
                                   u"Drum Solo",
                                   u"Acapella",
                                   u"Euro-House",
                                   u"Dance Hall",
                                   u"Goa",
                                   u"Drum & Bass",
                                   u"Club House",
                                   u"Hardcore",
                                   u"Terror",
                                   u"Indie",
                                   u"BritPop",
                                   u"Black Punk",
                                   u"Polsk Punk",
                                   u"Beat",
                                   u"Christian Gangsta",
                                   u"Heavy Metal",
                                   u"Black Metal",
                                   u"Crossover",
                                   u"Contemporary C",
                                   u"Christian Rock",
                                   u"Merengue",
                                   u"Salsa",
                                   u"Thrash Metal",
                                   u"Anime",
                                   u"JPop",
                                   u"SynthPop"};
// A genre's position in the table is its number, from 0 for Blues to 147 for SynthPop. A row lost
// or added by mistake would shift every genre after it, and the changed count stops the build.
static_assert(std::size(kGenres) == 148);

// The fields that take their text as it stands, by field number.
struct SPlainField {
    int m_nNumber;
    const char16_t* m_pszName;
};
// SetField searches this table before its switch, so a number listed here never reaches a case
// there. A field that needs converting must stay out of the table.
constexpr SPlainField kPlainFields[] = {{1, kFieldArtist},       {2, kFieldAlbum},        {3, kFieldName},
                                        {4, kFieldFileType},     {6, kFieldFileSize},     {7, kFieldDuration},
                                        {8, kFieldNumberPlays},  {13, kFieldComment},     {14, kFieldBitrate},
                                        {16, kFieldTrackNumber}, {17, kFieldDateCreated}, {18, kFieldImageFile},
                                        {22, kFieldLastPlayed}};

// Digits and hyphens make a number; any other character means the text is already a genre name.
// The hyphen is let through so that "-1" reaches the range check in GenreFromText and becomes no
// genre instead of a genre called "-1". Empty text is no number, which makes GenreFromText hand it
// back empty.
bool IsGenreNumber(const CWString& strText)
{
    if (strText.IsEmpty())
        return false;
    for (char16_t ch : strText.View()) {
        if ((ch < u'0' || ch > u'9') && ch != u'-')
            return false;
    }
    return true;
}

// Old entries hold either a genre's number or its name. "17" becomes "Rock", "Rock" stays as it
// is, and a number outside the table, such as "148", gives an empty text.
CWString GenreFromText(const CWString& strText)
{
    if (!IsGenreNumber(strText))
        return strText;
    const int nGenre = ParseLeadingInt(strText.View());
    return nGenre >= 0 && nGenre < int(std::size(kGenres)) ? CWString(kGenres[nGenre]) : CWString();
}

// The record's "Date" as the first day of the year (cleared for year 0).
void SetDateFromYear(CMediaFile* pRecord, int nYear)
{
    CDateTime date;
    // For year 0 the date keeps its initial value, which the test below turns into an empty text.
    // 1999 becomes the first of January 1999.
    if (nYear != 0)
        date.SetParts(nYear, 1, 1);
    pRecord->SetString(kFieldDate, date.GetValue() == 0 ? CWString() : date.ToLibraryText(), true);
}

// One value of the packed analysis text: cleared when the part has no number.
void SetAnalysisValue(CMediaFile* pRecord, const char16_t* pszField, const CWString& strPart)
{
    // The count of characters read tells a real zero from a text without a number: "0" is stored
    // as 0, while an empty part clears the field.
    int nRead = 0;
    const double dValue = TextToDouble(strPart, &nRead);
    if (nRead > 0)
        pRecord->SetNumber(pszField, dValue, kAnalysisDecimals, true);
    else
        pRecord->ClearField(pszField, true);
}

void SetAnalysisFromText(CMediaFile* pRecord, const CWString& strText)
{
    CWStringArray aParts;
    // Empty parts are kept so that the position still tells which value is meant: "|0.98" clears
    // the gain and sets the peak to 0.98. A text without "|" has no second part, and the peak is
    // cleared.
    aParts.Split(strText.View(), u"|", true, ESplitEmpty::Keep);
    SetAnalysisValue(pRecord, kFieldReplayGain, aParts.GetAtOrEmpty(0));
    SetAnalysisValue(pRecord, kFieldPeakLevel, aParts.GetAtOrEmpty(1));
}

// Carries the state of one import: the progress display and the custom field names met so far. It
// takes no lock itself; ImportLegacyLibrary holds the database lock around its whole use. It keeps
// references to the media database and the log scope, so both must outlive it.
class CLegacyImporter {
public:
    CLegacyImporter(CMediaDatabase& mfdb, CLogScope& scope)
        : m_mfdb(mfdb), m_pDatabase(mfdb.GetDatabase()), m_scope(scope)
    {
        // The default names, "Custom 1" to "Custom 3", stand until a CUSTOMFIELDS pair replaces
        // them.
        for (int i = 0; i < kCustomFieldCount; ++i)
            m_astrCustomNames[i] = CWString::FormatNew(u"Custom %d", i + 1);
    }

    bool Run(CMediaFileIOLoad& stream);
    void CloseBusyDisplay()
    {
        // The display exists only once the user has agreed, so after a refusal or a stream of a
        // newer version there is nothing to destroy.
        if (m_spBusy)
            m_spBusy->Destroy();
    }

private:
    bool AskToUpgrade() const;
    void ShowBusyText(const CWString& strText);
    void ReadEntries(CMediaFileIOLoad& stream);
    void SetCustomNames(const CWString& strNames);
    void ImportEntry(const CWString& strPath, const CWString& strValue);
    void FillRecord(CMediaFile* pRecord, const CWStringArray& aFields);
    void SetField(CMediaFile* pRecord, int nNumber, const CWString& strText);
    void AddMemberships(CMediaFile* pRecord, const CWString& strText);
    void UpdateFromFiles();

    CMediaDatabase& m_mfdb;
    HVDB* m_pDatabase;
    CLogScope& m_scope;
    std::unique_ptr<CBusyDisplay> m_spBusy;
    // Display names by position: index 0 belongs to "Custom 1". They name the field in the field
    // table; the values are set under the fixed "Custom n" name.
    CWString m_astrCustomNames[kCustomFieldCount];
};

bool CLegacyImporter::Run(CMediaFileIOLoad& stream)
{
    // A newer container is turned away before the user is asked and before the field table is
    // touched. The caller treats this like a refusal and goes on with an empty library.
    if (stream.GetVersion() >= kFirstNewFormatContainer)
        return false;
    m_pDatabase->CallHost(eHostLengthyOperation, 1);
    if (!AskToUpgrade()) {
        m_scope.Log(u"Upgrade refused");
        return false;
    }
    ShowBusyText(Translate(u"Upgrading library... (may take a long time)"));

    CFieldArray* pFields = m_mfdb.GetFieldArray();
    // The old format brings no field table of its own, so the import starts from the built-in
    // fields alone. SetField adds a custom field when a record has a value for it. This comes
    // after the question, so a refusal does not get here.
    pFields->RemoveAll();
    pFields->AddBuiltInFields(MergeEverything);
    // Must be set before ReadEntries takes the first string from the stream, because it selects
    // how the stream reads its strings.
    stream.m_bDecimalLengthStrings = true;
    ReadEntries(stream);

    // With the update suppressed the records keep just the imported values, and the library is
    // still marked for a full save.
    if (!m_pDatabase->GetSuppressLegacyUpdate())
        UpdateFromFiles();
    // Only a full save writes the records in the current format over the old file.
    m_mfdb.SetChangedFull();
    return true;
}

bool CLegacyImporter::AskToUpgrade() const
{
    // Without the product information the names are empty, but the question is still asked. Only
    // an explicit yes lets the import go on.
    const CProductInfo* pProduct = GetProductInfo();
    const CWString strName = pProduct ? CWString(pProduct->GetProductName()) : CWString();
    const CWString strShortName = pProduct ? CWString(pProduct->GetShortName()) : CWString();
    const CWString strText = strName + u" must upgrade your library and re-analyze your media files.\r\n" +
                             u"This could take a long time.  Would you like to continue?\r\n\r\n" + u"(note: " +
                             strShortName + u" can not run until you allow it to upgrade your library)";
    return AskMessageBox(strText, u"Confirm Library Upgrade", MB_YESNO, IDYES) == IDYES;
}

void CLegacyImporter::ShowBusyText(const CWString& strText)
{
    // The first call creates the display and later calls change its text, so the reading and the
    // file update share one display.
    if (!m_spBusy)
        m_spBusy = CreateBusyDisplay(nullptr, strText);
    else
        m_spBusy->SetText(strText.View());
}

void CLegacyImporter::ReadEntries(CMediaFileIOLoad& stream)
{
    // Each round takes one key and its value. A stream that ends between the two drops the lone
    // key, and the entries imported before it stay.
    for (;;) {
        CWString strKey;
        CWString strValue;
        try {
            strKey = stream.ReadString();
            strValue = stream.ReadString();
        } catch (const CFileException&) {
            // The end of the file ends the list as the end marker does.
            return;
        }
        // Both texts must be empty to end the list; a pair with just one empty text does not stop
        // the reading.
        if (strKey.IsEmpty() && strValue.IsEmpty())
            return;
        // The custom names apply to the entries read after this pair, since SetField uses them as
        // it goes. Folder pairs are passed over, and so is a value without ";", which cannot hold
        // a field. ImportEntry relies on that test when it drops the last part.
        if (strKey == u"CUSTOMFIELDS")
            SetCustomNames(strValue);
        else if (strKey != u"FOLDER" && strValue.Find(u';') >= 0)
            ImportEntry(strKey, strValue);
    }
}

void CLegacyImporter::SetCustomNames(const CWString& strNames)
{
    CWStringArray aNames;
    aNames.Split(strNames.View(), u"|", false, ESplitEmpty::Keep);
    // An empty part keeps the default name and parts after the third are ignored: "Mood||Key"
    // gives Mood, "Custom 2" and Key.
    for (int i = 0; i < kCustomFieldCount && i < aNames.GetCount(); ++i) {
        if (aNames[i].IsNotEmpty())
            m_astrCustomNames[i] = aNames[i];
    }
}

void CLegacyImporter::ImportEntry(const CWString& strPath, const CWString& strValue)
{
    // Field n is the text before the n-th ";"; what follows the last ";" is no field.
    CWStringArray aFields;
    // Empty fields are kept because a field is known only by its position. "a;b;c" splits into
    // three parts, and dropping the last leaves the fields a and b. The caller has made sure of at
    // least one ";", so the new size is never negative.
    aFields.Split(strValue.View(), u";", false, ESplitEmpty::Keep);
    aFields.SetSize(aFields.GetCount() - 1);
    if (aFields.GetCount() < kRequiredFields) {
        m_scope.Log(u"Entry with %d of %d fields skipped: %s", aFields.GetCount(), kRequiredFields, strPath);
        return;
    }
    // The record is created only after the field count has been checked, so a skipped entry leaves
    // nothing in the file map.
    CMediaFile* pRecord = m_mfdb.GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
    FillRecord(pRecord, aFields);
    // The packed text has no field for the media type, so every imported entry is set to audio.
    pRecord->SetString(kFieldMediaType, u"Audio", true);
    pRecord->SetString(kFieldFilename, strPath, false);
    // The values came from the library itself, not from an edit: no tags are written for them.
    pRecord->ClearPendingTagWrite();
}

void CLegacyImporter::FillRecord(CMediaFile* pRecord, const CWStringArray& aFields)
{
    // Field numbers start at 1 and the array at 0, hence the minus one below. An entry with 20
    // fields sets the numbers 1 to 20 and leaves 21 to 27 untouched on the record.
    const int nCount = std::min(aFields.GetCount(), kLastField);
    for (int nNumber = 1; nNumber <= nCount; ++nNumber)
        SetField(pRecord, nNumber, aFields[nNumber - 1]);
}

// Stores one field by its old number: the plain ones through the table, those that need converting
// through the switch. Between them they cover 1 to 27, apart from the four numbers that the
// default case drops.
void CLegacyImporter::SetField(CMediaFile* pRecord, int nNumber, const CWString& strText)
{
    for (const SPlainField& field : kPlainFields) {
        if (field.m_nNumber == nNumber) {
            pRecord->SetString(field.m_pszName, strText, true);
            return;
        }
    }
    switch (nNumber) {
    case 9:
        pRecord->SetString(kFieldGenre, GenreFromText(strText), true);
        break;
    case 10:
        SetDateFromYear(pRecord, ParseLeadingInt(strText.View()));
        break;
    case 19:
    case 20:
    case 21:
        // A custom field enters the field table only when some record has a value for it, so
        // unused ones do not appear. Number 20 gives custom field 2, whose display name is at
        // index 1. The call is repeated for every record with such a value.
        if (strText.IsNotEmpty()) {
            const int nCustom = nNumber - 18;
            m_mfdb.GetFieldArray()->AddCustomField(nCustom, m_astrCustomNames[nCustom - 1]);
            pRecord->SetString(CWString::FormatNew(u"Custom %d", nCustom), strText, true);
        }
        break;
    case 23:
        AddMemberships(pRecord, strText);
        break;
    case 24:
        // A rating of 0 stands for no rating and is stored as empty. Any other number keeps its
        // text as written instead of being formatted again.
        pRecord->SetString(kFieldRating, ParseLeadingInt(strText.View()) == 0 ? CWString() : strText, true);
        break;
    case 25:
        // The number is read as signed and then cast, which keeps the bits: -1 becomes 0xFFFFFFFF.
        // Flags with the top bit set therefore survive when written as a negative number.
        if (strText.IsNotEmpty())
            pRecord->SetSavedFlags(static_cast<uint32_t>(ParseLeadingInt(strText.View())), true);
        break;
    case 26:
        // A bare "0" or "1" is not taken as an artist's name. The whole text is compared, so a
        // name that merely starts with one of these digits stays.
        pRecord->SetString(kFieldAlbumArtist, strText == u"0" || strText == u"1" ? CWString() : strText, true);
        break;
    case 27:
        SetAnalysisFromText(pRecord, strText);
        break;
    default:
        break; // 5, 11, 12 and 15 held nothing the library keeps
    }
}

void CLegacyImporter::AddMemberships(CMediaFile* pRecord, const CWString& strText)
{
    CWStringArray aNumbers;
    aNumbers.Split(strText.View(), u"|", true, ESplitEmpty::Keep);
    // The numbers come in pairs of playlist and position: "3|0|7|12" puts the file at position 0
    // of playlist 3 and at position 12 of playlist 7. An odd number at the end has no partner and
    // is ignored, and an empty text adds nothing.
    for (int i = 0; i + 1 < aNumbers.GetCount(); i += 2) {
        const int nPlaylist = ParseLeadingInt(aNumbers[i].View());
        const int nPosition = ParseLeadingInt(aNumbers[i + 1].View());
        m_pDatabase->GetPLDB()->AddFileToPlaylist(pRecord, nPlaylist, nPosition, false, true);
    }
}

void CLegacyImporter::UpdateFromFiles()
{
    ShowBusyText(Translate(u"Upgrading file info... (may take a long time)"));
    CDynArray<CMediaFile*> aRecords;
    // The records are collected into a list of their own first, which also gives the total for the
    // progress text.
    m_mfdb.GetFileMap()->GetAllFiles(aRecords, 0xFFFFFFFF);
    const CWString strFormat = Translate(u"Upgrading file info... (%d of %d)");
    for (int i = 0; i < aRecords.GetCount(); ++i) {
        ShowBusyText(CWString::FormatNew(strFormat.GetString(), i + 1, aRecords.GetCount()));
        // The arguments force the reading even when the file looks unchanged, fill only empty
        // fields and set no defaults. Imported values therefore win over the file's tags, except
        // that the image file and the media type are taken whenever the file gives them. A record
        // whose file is not found keeps what was imported.
        aRecords[i]->UpdateFromFile(true, true, false);
    }
}

} // namespace

int CMediaDatabase::ImportLegacyLibrary(CMediaFileIOLoad& stream)
{
    // Held through the question, the reading and the update of the files, so that other users of
    // this lock do not meet a half-built library. The record code takes the same lock again while
    // setting values, so it has to allow nesting within one thread.
    CScopedLock lock(m_pDatabase->GetLock());
    CLogScope scope(eLogDatabase, u"CMediaDatabase::ImportLegacyLibrary");
    CLegacyImporter importer(*this, scope);
    bool bImported = false;
    try {
        // The flag changes only when Run returns, so an exception on the way counts as not
        // imported. A stream that simply ends early does not come here as an exception:
        // ReadEntries ends its list there and the import succeeds.
        bImported = importer.Run(stream);
    } catch (const CFileException&) {
    } catch (const std::bad_alloc&) {
    }
    // Refusal, a newer version and a failure all end here, and the reset also discards records
    // made before a failure. It has to come before the playlist clean-up, which then sees which
    // files are really left.
    if (!bImported) {
        scope.Log(u"Not imported -- proceeding with empty library");
        Reset(false);
    }
    // Memberships of files that did not come in go.
    m_pDatabase->GetPLDB()->CleanUpAllPlaylists(true);
    importer.CloseBusyDisplay();
    scope.Log(u"Result: %d", bImported ? 1 : 0);
    return bImported ? 1 : 0;
}

/*
 * Loads, limits and stores the ripping options and one settings record for each optical drive, and
 * answers questions about a drive's copy mode and read speed. The constructor makes a record per
 * drive and calls LoadSettings, which fills the members from two tables, limits the process counts
 * and parses the records. Incomplete or renamed records are written back at once, so merely
 * constructing the page can change the stored settings. Other code makes a short-lived page just
 * to read the current values.
 */
#include "disc/rip/RipOptions.h"

#include <algorithm>

#include "core/NumberText.h"
#include "platform/disc/CdDriveTable.h"
#include "platform/volumes/VolumeProvider.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/Translation.h"
#include "ui/main/editors/KeywordPresets.h"
#include "ui/main/options/EncodingPage.h"

namespace {

// Upper limit for encoding processes, whatever the number of drives.
constexpr int kMaxEncodingLimit = 4;

// One row ties a setting's name to the member that holds it and to its default. Loading and saving
// walk the same rows, so a new option needs a member and a row, not code in both.
struct SBoolSetting {
    const char16_t* pszName;
    bool CRipOptionsPage::*pMember;
    bool bDefault;
};
constexpr SBoolSetting kBoolSettings[] = {
    {u"Ripping - Show Kordex Multi Match", &CRipOptionsPage::bShowMultiMatch, true},
    {u"Ripping - Show Kordex Submission", &CRipOptionsPage::bShowSubmission, true},
    {u"Ripping - Show Kordex Failure", &CRipOptionsPage::bShowFailure, true},
    {u"Ripping - Overwrite Existing", &CRipOptionsPage::bOverwrite, false},
    {u"Ripping - Cue File Support", &CRipOptionsPage::bCueFiles, false},
    {u"Ripping - Auto Create Secure Mode Log File", &CRipOptionsPage::bSecureLog, false},
};

struct SIntSetting {
    const char16_t* pszName;
    int CRipOptionsPage::*pMember;
    int nDefault;
};
constexpr SIntSetting kIntSettings[] = {
    {u"Ripping - Volume", &CRipOptionsPage::nVolume, 32767},
    {u"Ripping - Max Ripping Processes", &CRipOptionsPage::nMaxRipping, 1},
    {u"Ripping - Max Encoding Processes", &CRipOptionsPage::nMaxEncoding, 1},
    {u"Ripping - Max Combined Processes", &CRipOptionsPage::nMaxCombined, 1},
};

std::vector<CWString> OpticalDrives()
{
    std::vector<CWString> astrDrives;
    for (const SVolumeInfo& volume : GetVolumeProvider().GetVolumes()) {
        if (volume.m_bOptical)
            astrDrives.push_back(volume.m_strDevice);
    }
    return astrDrives;
}

} // namespace

// Reads "interface,mode,name,speed,further,last". Fields that are missing leave their members as
// they were: "1,2" sets nInterface to 1 and nCopyMode to 2 and returns false. True means at least
// six fields, though the sixth is not read.
bool CDReaderRecord::Parse(const CWString& strValue)
{
    CWStringArray aFields;
    int nStart = 0;
    for (int nComma = strValue.Find(u',');; nComma = strValue.Find(u',', nStart)) {
        aFields.Add(nComma < 0 ? strValue.MidFrom(nStart) : strValue.Mid(nStart, nComma - nStart));
        if (nComma < 0)
            break;
        nStart = nComma + 1;
    }
    // The loop adds one empty field even for an empty text, so the count is forced to 0 and no
    // number is read from it.
    const int nCount = strValue.IsEmpty() ? 0 : aFields.GetCount();
    const auto Number = [&](int nIndex, int& nValue) {
        if (nIndex < nCount)
            nValue = static_cast<int>(TextToInt64(aFields[nIndex]));
    };
    Number(0, nInterface);
    Number(1, nCopyMode);
    if (nCount > 2)
        strName = aFields[2];
    Number(3, nReadSpeed);
    Number(4, nFurther);
    return nCount >= 6;
}

bool CDReaderRecord::TakeSystemName(const CWString& strSystemName)
{
    // The comma separates the fields of the stored record, so one in the name would shift the
    // fields after it. "CD,Reader" becomes "CD Reader".
    CWString strClean = strSystemName;
    (void)strClean.ReplaceChar(u',', u' ');
    strClean.Trim();
    // False means nothing changed: an empty system name does not wipe the known one, and an equal
    // one causes no saving.
    if (strClean.IsEmpty() || strClean == strName)
        return false;
    strName = strClean;
    return true;
}

CWString CDReaderRecord::Format() const
{
    // Writes six fields, the number that Parse needs to call a record complete. Their order must
    // stay the same as in Parse.
    return CWString::FormatNew(u"%d,%d,%s,%d,%d,%d", nInterface, nCopyMode, strName, nReadSpeed, nFurther, 0);
}

CRipOptionsPage::CRipOptionsPage(CWnd* pParentWnd) : CRipOptionsPage(OpticalDrives(), pParentWnd)
{
}

CRipOptionsPage::CRipOptionsPage(std::vector<CWString> astrDrives, CWnd* pParentWnd)
    : CDialog(kAdvancedRippingDlgId, pParentWnd),
      // Without a saved choice a rip encodes with what the Encoding options show as chosen.
      m_spEncoders(std::make_unique<CEncoderManager>(kDefaultEncoderName, 0, u"Ripping"))
{
    // The records have to exist before LoadSettings, which looks up stored values by drive name
    // and limits the ripping processes by their count.
    for (CWString& strDrive : astrDrives) {
        CDReaderRecord record;
        record.strDrive = std::move(strDrive);
        m_aRecords.push_back(std::move(record));
    }
    LoadSettings();
}

void CRipOptionsPage::LoadSettings()
{
    CSettingsKey preferences;
    const bool bOpen = preferences.Open(kPreferencesKeyName);
    // If the preferences cannot be opened, the members still get the table defaults.
    for (const SBoolSetting& setting : kBoolSettings)
        this->*setting.pMember = bOpen ? preferences.ReadInt(setting.pszName, setting.bDefault ? 1 : 0) != 0
                                       : setting.bDefault;
    for (const SIntSetting& setting : kIntSettings)
        this->*setting.pMember = bOpen ? preferences.ReadInt(setting.pszName, setting.nDefault) : setting.nDefault;
    // Needs the numbers read just above. The limits apply to the members; the stored values change
    // only if the settings are saved.
    ClampLimits();
    m_strCueTemplate = CKeywordWnd::GetCurrentPreset(kCueTemplateSet, kDefaultCueTemplates);
    CSettingsKey readers;
    const bool bReaders = readers.Open(kCDReaderKey);
    bool bComplete = true;
    // The system's drives are not listed when there is no record to match them with.
    const std::vector<SCdDrive> aSystemDrives = m_aRecords.empty() ? std::vector<SCdDrive>() : ListCdDrives();
    for (CDReaderRecord& record : m_aRecords) {
        const CWString strValue = bReaders ? readers.ReadString(u"LastCDROMType-" + record.strDrive) : CWString();
        // Parse stands first so that it runs for each record, even after an earlier one was
        // incomplete.
        bComplete = record.Parse(strValue) && bComplete;
        for (const SCdDrive& drive : aSystemDrives)
            if (CWString::FromUtf8(drive.strDevice) == record.strDrive &&
                record.TakeSystemName(CWString::FromUtf8(drive.strName)))
                bComplete = false;
    }
    // Saving fills in missing fields and new drive names, so the next load finds complete records.
    // It also writes the limited process counts.
    if (!bComplete && !m_aRecords.empty())
        SaveSettings();
}

void CRipOptionsPage::SaveSettings()
{
    CSettingsKey preferences;
    if (preferences.Open(kPreferencesKeyName, kSettingsCreate)) {
        for (const SBoolSetting& setting : kBoolSettings)
            (void)preferences.WriteInt(setting.pszName, this->*setting.pMember ? 1 : 0);
        for (const SIntSetting& setting : kIntSettings)
            (void)preferences.WriteInt(setting.pszName, this->*setting.pMember);
    }
    CSettingsKey readers;
    if (!readers.Open(kCDReaderKey, kSettingsCreate))
        return;
    for (const CDReaderRecord& record : m_aRecords)
        (void)readers.WriteString(u"LastCDROMType-" + record.strDrive, record.Format());
}

void CRipOptionsPage::ClampLimits()
{
    // Counts at least one drive, because std::clamp needs an upper bound that is not below the
    // lower one.
    const int nDrives = std::max(1, static_cast<int>(m_aRecords.size()));
    const bool bOnTheFly = m_spEncoders->SupportsBufferInput() != 0;
    nMaxRipping = std::clamp(nMaxRipping, 1, nDrives);
    nMaxEncoding = std::clamp(nMaxEncoding, 1, kMaxEncodingLimit);
    // With an encoder that takes audio as it is read, each rip also does its encoding, so the
    // combined count follows the ripping count.
    if (bOnTheFly)
        nMaxCombined = nMaxRipping;
    // Example with two drives: a ripping count of 5 becomes 2, an encoding count of 9 becomes 4,
    // and a combined count of 10 becomes 6. With buffer input the combined count is 2.
    nMaxCombined = std::clamp(nMaxCombined, 1, nMaxRipping + (bOnTheFly ? 0 : nMaxEncoding));
}

const CDReaderRecord* CRipOptionsPage::FindRecord(const CWString& strDrive) const
{
    const auto it = std::find_if(m_aRecords.begin(), m_aRecords.end(), [&](const CDReaderRecord& record) {
        // Ignores case, so "d:" finds the record of "D:".
        return record.strDrive.CompareNoCase(strDrive.View()) == 0;
    });
    return it == m_aRecords.end() ? nullptr : &*it;
}

CDReaderRecord* CRipOptionsPage::FindRecord(const CWString& strDrive)
{
    // Casting const away is allowed here, because this overload is called on a page that is not
    // const.
    return const_cast<CDReaderRecord*>(std::as_const(*this).FindRecord(strDrive));
}

// Stored mode 1 gives 5 and mode 2 gives 3. Other values, and drives without a record, give 4.
int CRipOptionsPage::GetCopyModeForDrive(const CWString& strDrive) const
{
    const CDReaderRecord* pRecord = FindRecord(strDrive);
    if (pRecord && pRecord->nCopyMode == 1)
        return 5;
    if (pRecord && pRecord->nCopyMode == 2)
        return 3;
    return 4;
}

int CRipOptionsPage::GetReadSpeedForDrive(const CWString& strDrive) const
{
    const CDReaderRecord* pRecord = FindRecord(strDrive);
    // The stored value is an index, not a speed: 1 means 8 and 4 means 1. An index outside 0 to 4
    // or an unknown drive gives 0, which GetDriveDescriptions shows as "Max".
    static constexpr int kSpeeds[] = {0, 8, 4, 2, 1};
    return pRecord && pRecord->nReadSpeed >= 0 && pRecord->nReadSpeed <= 4 ? kSpeeds[pRecord->nReadSpeed] : 0;
}

std::vector<CWString> CRipOptionsPage::GetDriveDescriptions() const
{
    static const char16_t* const kModes[] = {u"Normal", u"ModeSecure", u"ModeAnalog"};
    static const char16_t* const kInterfaces[] = {u"IDE", u"ASPI", u"Auto"};
    std::vector<CWString> astrLines;
    for (const CDReaderRecord& record : m_aRecords) {
        // Stored numbers are checked before they index the tables: a mode out of range shows as
        // "Normal", an interface out of range as "Unknown".
        const CWString strMode = record.nCopyMode >= 0 && record.nCopyMode <= 2 ? kModes[record.nCopyMode] : u"Normal";
        const CWString strInterface = record.nInterface >= 0 && record.nInterface <= 2 ? kInterfaces[record.nInterface]
                                                                                       : u"Unknown";
        const int nSpeed = GetReadSpeedForDrive(record.strDrive);
        const CWString strSpeed = nSpeed == 0 ? Translate(u"Max") : CWString::FormatNew(u"%d", nSpeed);
        astrLines.push_back(CWString::FormatNew(u"Drive %s %s  Mode:%s  Type:%s  Speed:%s", record.strDrive,
                                                record.strName, strMode, strInterface, strSpeed));
    }
    return astrLines;
}

void GetLookupPromptOptions(bool& bShowMultiMatch, bool& bShowSubmission, bool& bShowFailure)
{
    // A new page reads the settings on each call, so a changed option counts from the next lookup
    // on.
    const CRipOptionsPage options;
    bShowMultiMatch = options.bShowMultiMatch;
    bShowSubmission = options.bShowSubmission;
    bShowFailure = options.bShowFailure;
}

/*
 * Shows the disc-burning options as a property list and writes them back on OK. OnInitialize
 * detects the drives and then LoadOptions builds the rows; commands and changed rows arrive in
 * OnOptionsTreeCtrlEvent, and SaveOptions stores the result. Rows are found again by their
 * translated path, so building, reading and command matching all depend on RowPath giving the same
 * text. The sound and the ISO level have no value row and wait in members until the save. Drive
 * names, speeds and the burning dialogs come from the writer list, which may be null.
 */
#include "ui/main/options/BurningPage.h"

#include "app/core/OptionsDialogRunner.h"
#include "core/NumberText.h"
#include "core/WStringArray.h"
#include "system/files/PathText.h"
#include "system/folders/Folders.h"
#include "system/log/LogScope.h"
#include "system/net/HelpTopics.h"
#include "system/settings/SettingsHelper.h"
#include "system/tools/Dialogs.h"
#include "system/tools/Translation.h"
#include "ui/main/options/OptionsDlgHelper.h"

namespace {

constexpr char16_t kBurnGeneral[] = u"General";
constexpr char16_t kBurnAudio[] = u"Audio Burning";
constexpr char16_t kBurnData[] = u"Data Burning";
constexpr char16_t kBurnDrives[] = u"Drives";
constexpr char16_t kBurnChooseSound[] = u"Choose sound...";
constexpr char16_t kBurnDirect[] = u"Decode files directly to disc";
constexpr char16_t kBurnEffects[] = u"Apply cross-fade and DSP effects";
constexpr char16_t kBurnEffectsSettings[] = u"Cross-fade and DSP Settings...";
constexpr char16_t kBurnFileSystem[] = u"File System";
constexpr char16_t kBurnIsoOptions[] = u"Advanced ISO Options...";
constexpr char16_t kBurnRedetect[] = u"Redetect...";
constexpr char16_t kBurnDefaultSound[] = u"chord.wav";
constexpr int kBurnSoundId = 52;
constexpr int kBurnIsoId = 54;
constexpr int kBurnDirectId = 58;
constexpr int kBurnFileSystemId = 62;

// A check box bound to a setting id: group, label, id.
struct SBurnCheck {
    const char16_t* pszGroup;
    const char16_t* pszLabel;
    int nSettingId;
};
// The tables keep untranslated text; LoadOptions translates it as it adds the rows and binds each
// row to its setting id.
constexpr SBurnCheck kGeneralChecks[] = {
    {kBurnGeneral, u"Test mode (will not burn to disc)", 59},
    {kBurnGeneral, u"Eject after burning", 57},
    {kBurnGeneral, u"Play sound after burning", 53},
};
constexpr SBurnCheck kAudioChecks[] = {
    {kBurnAudio, u"Write CD-Text", 60},
    {kBurnAudio, kBurnEffects, 55},
};
constexpr SBurnCheck kDataChecks[] = {
    {kBurnData, u"Close disc when burning is complete", 61},
};

// Reads the digits at the start of the text and stops at the first other character; text without
// leading digits gives 0. The bound on the value stops long input before int can overflow:
// "1234567" ends at 123456, and no result exceeds 999999.
int LeadingNumber(const CWString& strText)
{
    int nValue = 0;
    for (int i = 0; i < strText.GetLength() && strText[i] >= u'0' && strText[i] <= u'9' && nValue < 100000; ++i)
        nValue = nValue * 10 + (strText[i] - u'0');
    return nValue;
}

OptionsWriterListMaker& WriterListMaker()
{
    static OptionsWriterListMaker s_fnMaker;
    return s_fnMaker;
}

} // namespace

void SetOptionsWriterListMaker(OptionsWriterListMaker fnMaker)
{
    WriterListMaker() = std::move(fnMaker);
    if (!WriterListMaker()) {
        // Without a maker the page could not get its drives, so its registration is replaced by
        // null.
        RegisterOptionsPage(kOptionsPageBurning, nullptr);
        return;
    }
    RegisterOptionsPage(kOptionsPageBurning, [](const COptionsDlgHelper& helper) {
        // The maker is looked up and run each time a page is created, so every page owns a writer
        // list of its own. release() hands the window from the pointer to the derived class over
        // to one of the base class.
        return VXWndPtr<CPropertiesPageWnd>(MakeVXWnd<CPropertiesCDWriterDlg>(WriterListMaker()(),
                                                                              helper.m_bBurningFlag1 != 0,
                                                                              helper.m_bBurningFlag2 != 0)
                                                .release());
    });
}

// Translates the group but not the label: callers pass a label already translated, or a drive name
// that must stay as it is. Untranslated, a result reads "General\Eject after burning".
CWString CPropertiesCDWriterDlg::RowPath(const char16_t* pszGroup, const CWString& strLabel)
{
    return Translate(pszGroup) + u"\\" + strLabel;
}

CPropertiesCDWriterDlg::CPropertiesCDWriterDlg(std::unique_ptr<IOptionsWriterList> spWriters, bool bShowAudio,
                                               bool bShowData)
    : m_spWriters(std::move(spWriters)), m_bShowAudio(bShowAudio), m_bShowData(bShowData)
{
    // Both values are edited in memory only and reach the settings in SaveOptions, so closing the
    // page without saving leaves the stored ones alone.
    m_strSound = GetSettingsHelper().GetString(kBurnSoundId);
    m_nIsoLevel = GetSettingsHelper().GetInt(kBurnIsoId);
}

CPropertiesCDWriterDlg::~CPropertiesCDWriterDlg() = default;

void CPropertiesCDWriterDlg::OnInitialize()
{
    CPropertiesBaseDlg::OnInitialize();
    // No reload is asked for here, since LoadOptions follows at once and the rows would be built
    // twice.
    DetectWriters(false);
    LoadOptions();
}

void CPropertiesCDWriterDlg::OnHelp()
{
    (void)OpenHelpTopic(kBurningSettingsHelpTopic);
}

void CPropertiesCDWriterDlg::DetectWriters(bool bReload)
{
    // Lives until the function returns, so the notice also covers the reload of the rows.
    std::unique_ptr<CBusyDisplay> spBusy = CreateBusyDisplay(
        GetHwnd(), Translate(u"Please wait while the program detects your CD writing devices."));
    if (m_spWriters)
        m_spWriters->DetectDrives();
    if (bReload)
        LoadOptions();
}

// Discards the rows and builds them anew for the drives now known. The chosen sound and ISO level
// are not read again here, so they survive a redetect.
void CPropertiesCDWriterDlg::LoadOptions()
{
    (void)ApplyEffectsToDirectDecoding();
    VXPropertyList& rows = GetRows();
    rows.ClearRows();
    // With no writer list or no drives, only the Drives group and its "Redetect..." row are shown;
    // the option groups are left out.
    const std::vector<CWString> astrDrives = m_spWriters ? m_spWriters->GetDriveNames() : std::vector<CWString>();
    // Generic in the table type because the arrays have different lengths.
    const auto addChecks = [&rows](const auto& aChecks) {
        for (const SBurnCheck& check : aChecks)
            (void)rows.AddChoiceSettingRow(RowPath(check.pszGroup, Translate(check.pszLabel)), check.nSettingId,
                                           CWString());
    };
    if (!astrDrives.empty()) {
        (void)rows.AddGroupRows(Translate(kBurnGeneral) + u"\\", 0);
        addChecks(kGeneralChecks);
        (void)rows.AddCommandRow(RowPath(kBurnGeneral, Translate(kBurnChooseSound)));
        if (m_bShowAudio) {
            (void)rows.AddGroupRows(Translate(kBurnAudio) + u"\\", 0);
            // Direct decoding needs a writer that protects against underruns.
            const int bDirect = m_spWriters->HasUnderrunProtection() ? GetSettingsHelper().GetInt(kBurnDirectId) : 0;
            (void)rows.AddRow(CWString(), RowPath(kBurnAudio, Translate(kBurnDirect)), IntToText(bDirect != 0 ? 1 : 0));
            addChecks(kAudioChecks);
            (void)rows.AddCommandRow(RowPath(kBurnAudio, Translate(kBurnEffectsSettings)));
        }
        if (m_bShowData) {
            (void)rows.AddGroupRows(Translate(kBurnData) + u"\\", 0);
            addChecks(kDataChecks);
            // Any stored value but 1 is shown as 0, the ISO 9660 choice.
            const int nFileSystem = GetSettingsHelper().GetInt(kBurnFileSystemId) == 1 ? 1 : 0;
            (void)rows.AddNumberRow(RowPath(kBurnData, Translate(kBurnFileSystem)), nFileSystem,
                                    Translate(u"ISO 9660 (Recommended)|UDF"), nullptr, 1);
            (void)rows.AddCommandRow(RowPath(kBurnData, Translate(kBurnIsoOptions)));
        }
    }
    (void)rows.AddGroupRows(Translate(kBurnDrives) + u"\\", 0);
    // A drive is known by its position in the name list, and the same index is used for its speeds
    // here and in SaveOptions.
    for (size_t i = 0; i < astrDrives.size(); ++i) {
        CWStringArray astrChoices;
        for (const CWString& strChoice : m_spWriters->GetSpeedChoices(static_cast<int>(i)))
            astrChoices.Add(strChoice);
        (void)rows.AddNumberRow(RowPath(kBurnDrives, astrDrives[i]), m_spWriters->GetSpeedChoice(static_cast<int>(i)),
                                astrChoices.Join(u"|"), nullptr, 1);
    }
    (void)rows.AddCommandRow(RowPath(kBurnDrives, Translate(kBurnRedetect)));
    rows.LoadRows(nullptr, nullptr);
}

// Lets the writer list decide whether direct decoding may stay as it is while effects are on. If
// the row is 1 and the answer is false, the row becomes 0 and the result is true; if the answer
// matches the row, nothing is written and the result is false. With effects off the writer list is
// not asked at all.
bool CPropertiesCDWriterDlg::ApplyEffectsToDirectDecoding()
{
    VXPropertyList& rows = GetRows();
    if (!m_spWriters || rows.GetRowValueNumber(RowPath(kBurnAudio, Translate(kBurnEffects))) == 0)
        return false;
    const CWString strDirect = RowPath(kBurnAudio, Translate(kBurnDirect));
    const bool bDirect = rows.GetRowValueNumber(strDirect) != 0;
    const bool bAllowed = m_spWriters->AllowsDirectDecodingWithEffects(bDirect);
    if (bAllowed == bDirect)
        return false;
    rows.SetRowValueNumber(strDirect, bAllowed ? 1 : 0, 1);
    return true;
}

int CPropertiesCDWriterDlg::OnOK(WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    const int nResult = SaveOptions();
    LogLine(eLogGeneral, u"CPropertiesCDWriterDlg::OnOK", u"Save return value: %d", nResult);
    return nResult;
}

// Gives 1 on every path: a failure to store the speeds is only logged.
int CPropertiesCDWriterDlg::SaveOptions()
{
    if (!m_spWriters)
        return 1;
    VXPropertyList& rows = GetRows();
    const std::vector<CWString> astrDrives = m_spWriters->GetDriveNames();
    // Without drives the option rows were never built, so the stored options are kept and not
    // overwritten.
    if (!astrDrives.empty()) {
        // Only rows that exist are bound; a missing group writes nothing.
        rows.SaveBoundSettings();
        if (m_bShowAudio && rows.FindRowByPath(RowPath(kBurnAudio, Translate(kBurnDirect))))
            (void)GetSettingsHelper().SetInt(kBurnDirectId,
                                             rows.GetRowValueNumber(RowPath(kBurnAudio, Translate(kBurnDirect))));
        if (m_bShowData)
            (void)GetSettingsHelper().SetInt(kBurnFileSystemId,
                                             rows.GetRowValueNumber(RowPath(kBurnData, Translate(kBurnFileSystem))));
        (void)GetSettingsHelper().SetString(kBurnSoundId, m_strSound);
        (void)GetSettingsHelper().SetInt(kBurnIsoId, m_nIsoLevel);
    }
    for (size_t i = 0; i < astrDrives.size(); ++i) {
        // The text is read and not the row's number, because SetDriveSpeed takes the speed itself,
        // while the row's number is the one GetSpeedChoice supplied. An empty text leaves that
        // drive's speed unchanged.
        CWString strChoice;
        (void)rows.GetRowValueText(RowPath(kBurnDrives, astrDrives[i]), strChoice, 1);
        if (strChoice.IsEmpty())
            continue;
        // "Max" is 0; "8 X" is 8.
        m_spWriters->SetDriveSpeed(static_cast<int>(i), LeadingNumber(strChoice));
    }
    // The loop only hands the speeds over; this one call stores them for all drives.
    if (!m_spWriters->SaveSettings())
        LogLine(eLogGeneral, u"CPropertiesCDWriterDlg::SaveOptions", u"The writers' speeds could not be stored");
    return 1;
}

int CPropertiesCDWriterDlg::OnOptionsTreeCtrlEvent(int nEvent, const CWString& strPath)
{
    // The path is not examined: a change in any row triggers the check of effects against direct
    // decoding.
    if (nEvent == kVXPropertyNoticeChanged) {
        (void)ApplyEffectsToDirectDecoding();
        return 1;
    }
    if (nEvent != kVXPropertyNoticeCommand || !m_spWriters)
        return 1;
    // A command row carries no id, so it is recognised by rebuilding its translated path and
    // comparing without regard to case.
    const auto is = [&strPath](const char16_t* pszGroup, const char16_t* pszLabel) {
        return strPath.CompareNoCase(RowPath(pszGroup, Translate(pszLabel)).View()) == 0;
    };
    if (is(kBurnGeneral, kBurnChooseSound)) {
        ChooseSound();
    } else if (is(kBurnDrives, kBurnRedetect)) {
        DetectWriters(true);
    } else if (is(kBurnData, kBurnIsoOptions)) {
        // The dialog works on a copy, so the level is kept unless it reports success.
        int nLevel = m_nIsoLevel;
        if (m_spWriters->RunIsoOptions(nLevel))
            m_nIsoLevel = nLevel;
    } else if (is(kBurnAudio, kBurnEffectsSettings)) {
        const CWString strDirect = RowPath(kBurnAudio, Translate(kBurnDirect));
        // The dialog may change the flag; it goes back into the row only on success, and into the
        // settings only with SaveOptions.
        bool bDirect = GetRows().GetRowValueNumber(strDirect) != 0;
        if (m_spWriters->RunEffectsDialog(bDirect))
            GetRows().SetRowValueNumber(strDirect, bDirect ? 1 : 0, 1);
    }
    return 1;
}

void CPropertiesCDWriterDlg::ChooseSound()
{
    // The default sound is a bare file name with no folder, so its place is looked up first;
    // another sound's own path already gives the folder to open.
    const CWString strFolder = m_strSound == kBurnDefaultSound ? GetPathFolder(FindDataFile(kBurnDefaultSound))
                                                               : GetPathFolder(m_strSound);
    const CWString strChosen = RunFileDialog(EFileDialogMode::Open, strFolder, u"Sounds (*.wav)|*.wav||", u"wav");
    // An empty result keeps the earlier sound.
    if (strChosen.IsNotEmpty())
        m_strSound = strChosen;
}

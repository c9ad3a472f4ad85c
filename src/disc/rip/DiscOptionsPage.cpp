/*
 * Fills the page's rows from the settings and the media check's action table, and writes them back
 * when the page is confirmed. A row is found by its translated group and label, so loading, saving
 * and the command events all build its path through RowPath. Check boxes are bound to setting ids
 * and saved through the row list, while the sound and the two disc actions are kept in members and
 * saved separately. A newly chosen sound therefore stays in memory until SaveOptions runs.
 */
#include "disc/rip/DiscOptionsPage.h"

#include <algorithm>

#include "app/core/OptionsDialogRunner.h"
#include "disc/rip/RipOptions.h"
#include "platform/afx/Wnd.h"
#include "platform/volumes/VolumeProvider.h"
#include "system/files/PathText.h"
#include "system/folders/Folders.h"
#include "system/log/LogScope.h"
#include "system/net/HelpTopics.h"
#include "system/settings/SettingsHelper.h"
#include "system/tools/Dialogs.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"
#include "tools/mediacheck/MediaCheck.h"
#include "ui/main/options/OptionsDlgHelper.h"

namespace {

constexpr char16_t kGeneralGroup[] = u"General";
constexpr char16_t kRippingGroup[] = u"CD Ripping";
constexpr char16_t kAutoPlayGroup[] = u"AutoPlay";
constexpr char16_t kChooseSoundRow[] = u"Choose sound...";
constexpr char16_t kAdvancedRow[] = u"Advanced Ripping Options...";
constexpr char16_t kAudioCDRow[] = u"Audio CD";
constexpr char16_t kDVDRow[] = u"DVD";
constexpr char16_t kDefaultSound[] = u"chord.wav";
constexpr int kSoundSettingId = 51;
constexpr int kDVDRipOption = 43;

// A bound check box: group, label, setting id.
struct SCheckRow {
    const char16_t* pszGroup;
    const char16_t* pszLabel;
    int nSettingId;
};
// Sorted by label within their group, then "Play sound after ripping" after them.
constexpr SCheckRow kSortedChecks[] = {
    {kGeneralGroup, u"Use digital playback of audio CDs", 44},
    {kRippingGroup, u"Enable auto-rip mode", 45},
    {kRippingGroup, u"Analyze audio during ripping", 46},
    {kRippingGroup, u"Get cover art from internet after ripping", 47},
    {kRippingGroup, u"Show recently ripped playlist after ripping", 48},
    {kRippingGroup, u"Eject CD after ripping", 49},
};
constexpr SCheckRow kPlaySoundCheck = {kRippingGroup, u"Play sound after ripping", 50};

// The static inside the function is built on first use, so the runner can be set or asked for
// whatever the order of static initialization.
std::function<void(CWnd*)>& AdvancedRippingRunner()
{
    static std::function<void(CWnd*)> s_fnRunner;
    return s_fnRunner;
}

// The first match wins; -1 tells the callers that the entry is not in the list.
int IndexOf(const CWStringArray& astrItems, const CWString& strItem)
{
    for (int i = 0; i < astrItems.GetCount(); ++i) {
        if (astrItems[i] == strItem)
            return i;
    }
    return -1;
}

// The tab shown first: the first optical drive holding a disc, else the first one.
CWString FirstDrive()
{
    CWString strFirst;
    for (const SVolumeInfo& volume : GetVolumeProvider().GetVolumes()) {
        if (!volume.m_bOptical)
            continue;
        if (volume.m_bReady)
            return volume.m_strDevice;
        // Remembered only as a fallback, since a later drive may still hold a disc. Without an
        // optical drive the result stays empty.
        if (strFirst.IsEmpty())
            strFirst = volume.m_strDevice;
    }
    return strFirst;
}

} // namespace

void CPropertiesCDDBDlg::SetAdvancedRippingRunner(std::function<void(CWnd* pParent)> fnRunner)
{
    AdvancedRippingRunner() = std::move(fnRunner);
}

CWString CPropertiesCDDBDlg::RowPath(const char16_t* pszGroup, const char16_t* pszLabel)
{
    return Translate(pszGroup) + u"\\" + Translate(pszLabel);
}

CPropertiesCDDBDlg::CPropertiesCDDBDlg()
{
    LogLine(eLogGeneral, u"CPropertiesCDDBDlg::CPropertiesCDDBDlg", u"CD & DVD page");
}

void CPropertiesCDDBDlg::OnInitialize()
{
    CPropertiesBaseDlg::OnInitialize();
    LoadOptions();
    // Comes after LoadOptions, which empties the list and adds the rows anew.
    GetRows().LoadRows(nullptr, nullptr);
}

void CPropertiesCDDBDlg::OnHelp()
{
    (void)OpenHelpTopic(kCDSettingsHelpTopic);
}

void CPropertiesCDDBDlg::LoadOptions()
{
    VXPropertyList& rows = GetRows();
    // Without this a second load would list the rows twice.
    rows.ClearRows();
    for (const char16_t* pszGroup : {kGeneralGroup, kRippingGroup, kAutoPlayGroup})
        (void)rows.AddGroupRows(Translate(pszGroup) + u"\\", 0);
    std::vector<const SCheckRow*> apChecks;
    for (const SCheckRow& row : kSortedChecks)
        apChecks.push_back(&row);
    // The table is constant, so pointers to its rows are sorted, by label as the user reads it in
    // the current language. The group takes no part in the comparison, yet the rows of one group
    // still come out in label order.
    std::stable_sort(apChecks.begin(), apChecks.end(), [](const SCheckRow* a, const SCheckRow* b) {
        return Translate(a->pszLabel).CompareNoCase(Translate(b->pszLabel).View()) < 0;
    });
    // Added after the sort so that in any language it stays directly above the "Choose sound..."
    // row it belongs to.
    apChecks.push_back(&kPlaySoundCheck);
    for (const SCheckRow* pRow : apChecks)
        (void)rows.AddChoiceSettingRow(RowPath(pRow->pszGroup, pRow->pszLabel), pRow->nSettingId, CWString());
    (void)rows.AddCommandRow(RowPath(kRippingGroup, kChooseSoundRow));
    // The command row holds no value of its own, so the chosen file is kept here until it is
    // saved.
    m_strSound = GetSettingsHelper().GetString(kSoundSettingId);
    (void)rows.AddCommandRow(RowPath(kRippingGroup, kAdvancedRow));

    // Fresh lists, so that a reload carries nothing over from the load before.
    m_audio = SActions();
    m_dvd = SActions();
    AddActionRow(kDiscAudioCD, kAudioCDRow, m_audio);
    AddActionRow(kDiscDVD, kDVDRow, m_dvd);
}

// Turns the media check's actions for one disc kind into a row with a list of choices. The stored
// names and the shown translations share their indexes, which is what lets SaveAction get from the
// text in the row back to the name to store.
void CPropertiesCDDBDlg::AddActionRow(int nKind, const char16_t* pszLabel, SActions& actions)
{
    CMediaCheck check;
    int nIndex = 0;
    int nAsk = 0;
    check.LookupAction(nKind, actions.astrStored, nIndex, nAsk);
    // DVD ripping is the product's to offer.
    if (nKind == kDiscDVD && !GetProductOption(kDVDRipOption)) {
        const int nRip = IndexOf(actions.astrStored, kMediaActionRip);
        if (nRip >= 0) {
            actions.astrStored.RemoveAt(nRip);
            if (nIndex == nRip)
                nIndex = 0;
        }
    }
    actions.astrStored.Add(kAskEveryTime);
    // Translated as one text, so that a translation keeps the entries' number and order.
    (void)actions.astrShown.Split(Translate(actions.astrStored.Join(u"|")).View(), u"|", false, ESplitEmpty::Keep);
    // A translation that splits into another number of entries would pair texts with the wrong
    // actions, so the row then shows the stored names themselves.
    if (actions.astrShown.GetCount() != actions.astrStored.GetCount())
        actions.astrShown = actions.astrStored;
    // The ask flag overrides the looked-up action. The ask entry was added last: with two actions
    // before it the count is 3 and its index 2.
    if (nAsk)
        nIndex = actions.astrStored.GetCount() - 1;
    (void)GetRows().AddNumberRow(RowPath(kAutoPlayGroup, pszLabel), nIndex, actions.astrShown.Join(u"|"), nullptr, 1);
}

int CPropertiesCDDBDlg::OnOK(WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    const int nResult = SaveOptions();
    LogLine(eLogGeneral, u"CPropertiesCDDBDlg::OnOK", u"Save return value: %d", nResult);
    return nResult;
}

int CPropertiesCDDBDlg::SaveOptions()
{
    // Covers only the rows tied to a setting id; the sound and the disc actions follow by hand.
    GetRows().SaveBoundSettings();
    (void)GetSettingsHelper().SetString(kSoundSettingId, m_strSound);
    LogLine(eLogGeneral, u"CPropertiesCDDBDlg::SaveOptions", u"Saving audio action");
    SaveAction(kDiscAudioCD, kAudioCDRow, m_audio);
    LogLine(eLogGeneral, u"CPropertiesCDDBDlg::SaveOptions", u"Saving DVD action");
    SaveAction(kDiscDVD, kDVDRow, m_dvd);
    return 1;
}

// Reads the text chosen in the row and takes the stored name at the same index. A text that is not
// among the shown ones is passed on as it stands.
void CPropertiesCDDBDlg::SaveAction(int nKind, const char16_t* pszLabel, const SActions& actions)
{
    CWString strChoice;
    (void)GetRows().GetRowValueText(RowPath(kAutoPlayGroup, pszLabel), strChoice, 1);
    const int nShown = IndexOf(actions.astrShown, strChoice);
    const CWString strName = nShown >= 0 ? actions.astrStored[nShown] : strChoice;
    CMediaCheck check;
    // Asking is a flag beside the action, not an action itself: the current action is handed back
    // with the flag at 1, so it is not replaced by the ask text. Any other choice sets the flag to
    // 0.
    if (strName == kAskEveryTime)
        check.SetAction(nKind, check.GetAction(nKind), 1);
    else
        check.SetAction(nKind, strName, 0);
}

int CPropertiesCDDBDlg::OnOptionsTreeCtrlEvent(int nEvent, const CWString& strPath)
{
    if (nEvent != kVXPropertyNoticeCommand)
        return 1;
    // The paths are rebuilt in the current language, as they were when the rows were added; a row
    // that matches neither is ignored.
    if (strPath.CompareNoCase(RowPath(kRippingGroup, kChooseSoundRow).View()) == 0)
        ChooseSound();
    else if (strPath.CompareNoCase(RowPath(kRippingGroup, kAdvancedRow).View()) == 0)
        OpenAdvancedRipping();
    return 1;
}

CWString CPropertiesCDDBDlg::GetSoundFolder() const
{
    // The default sound is stored as a bare file name without a folder, so the data file has to be
    // located first to get one.
    if (m_strSound == kDefaultSound)
        return GetPathFolder(FindDataFile(kDefaultSound));
    return GetPathFolder(m_strSound);
}

void CPropertiesCDDBDlg::ChooseSound()
{
    const CWString strChosen = RunFileDialog(EFileDialogMode::Open, GetSoundFolder(), u"Sounds (*.wav)|*.wav||",
                                             u"wav");
    // An empty result leaves the earlier sound in place.
    if (strChosen.IsNotEmpty())
        m_strSound = strChosen;
}

void CPropertiesCDDBDlg::OpenAdvancedRipping()
{
    CWnd* pParent = CWnd::FromHandle(GetHwnd());
    LogLine(eLogGeneral, u"CPropertiesCDDBDlg::OnOptionsTreeCtrlEvent", u"Advanced Ripping Options");
    // A runner that is set replaces the dialog altogether, and the drives are then not looked up.
    if (AdvancedRippingRunner()) {
        AdvancedRippingRunner()(pParent);
        return;
    }
    CRipOptionsPage dialog(pParent);
    dialog.SetFirstDrive(FirstDrive());
    (void)dialog.DoModal();
}

void InstallDiscOptionsPage()
{
    RegisterOptionsPage(kOptionsPageDisc, [](const COptionsDlgHelper&) {
        // The page is made anew on each call; release() hands its ownership over to the pointer
        // type the registration expects.
        return VXWndPtr<CPropertiesPageWnd>(MakeVXWnd<CPropertiesCDDBDlg>().release());
    });
}

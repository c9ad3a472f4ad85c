/*
 * Shows the podcast engine's settings as property rows and writes the edited ones back.
 * LoadOptions copies the engine's values into m_values in shown units and builds the rows from
 * them; row events then update m_values and set a bit in m_nChanged for each member that differs.
 * OnOK validates once more before SaveOptions uses those bits to decide what goes to the engine.
 * Rows are found by their translated path, so RowPath has to build the same text when a row is
 * added, read or compared.
 */
#include "media/podcast/PodcastOptionsPage.h"

#include <algorithm>
#include <span>

#include "app/core/OptionsDialogRunner.h"
#include "app/core/ToolsCore.h"
#include "core/NumberText.h"
#include "media/podcast/Podcast.h"
#include "media/podcast/PodcastPropertiesDlgs.h"
#include "media/podcast/PodcastScheduler.h"
#include "system/log/LogScope.h"
#include "system/net/HelpTopics.h"
#include "system/tools/Dialogs.h"
#include "system/tools/Translation.h"
#include "ui/main/editors/PodcastPresets.h"
#include "ui/main/options/OptionsDlgHelper.h"

namespace {

constexpr char16_t kDirectoryGroup[] = u"Podcast Directory";
constexpr char16_t kDownloadingGroup[] = u"Downloading New Episodes";
constexpr char16_t kDeletingGroup[] = u"Deleting Old Episodes";
constexpr char16_t kRepositoryRow[] = u"Repository";
constexpr char16_t kRulesRow[] = u"Tag and File Renaming Rules...";
constexpr char16_t kOnlyWhenFullRow[] = u"Delete only when max disk space exceeded";
constexpr char16_t kKeepRow[] = u"Keep Orphan Episodes";
constexpr char16_t kRefreshInterval[] = u"refresh_interval";
constexpr char16_t kRetryInterval[] = u"retry_interval";
constexpr char16_t kMaxTries[] = u"max_tries";

using SValues = CPropertiesPodcastDlg::SValues;

// Bits of the changed members.
enum : uint32_t {
    // Each bit guards one write in SaveOptions, except kDownloadsBit, which covers two engine
    // limits, and kOrphanBit, which covers the three orphan limits as one choice.
    kCheckBit = 1u << 0,
    kRetryBit = 1u << 1,
    kTriesBit = 1u << 2,
    kFreeBit = 1u << 3,
    kDownloadsBit = 1u << 4,
    kTotalBit = 1u << 5,
    kOrphanBit = 1u << 6,
    kOnlyWhenFullBit = 1u << 7,
    kFolderBit = 1u << 8,
};

// A number row: group, label, the member, its upper bound and its bit; validated in this order.
struct SNumberRow {
    const char16_t* pszGroup;
    const char16_t* pszLabel;
    // A pointer to member lets ValidateNumbers and LoadOptions reach the right field of m_values
    // through the table, without a branch for each row.
    int SValues::*pnMember;
    int nMaximum;
    uint32_t nBit;
};
// Positions matter: kDownloadRowOrder refers to rows 0 to 4 by index and LoadOptions takes row 5
// as the total limit, so moving an entry means changing both.
constexpr SNumberRow kNumberRows[] = {
    {kDownloadingGroup, u"Check for new episodes every %s min", &SValues::nCheckMinutes, 10080, kCheckBit},
    {kDownloadingGroup, u"After a download error retry in %s min", &SValues::nRetryMinutes, 1440, kRetryBit},
    {kDownloadingGroup, u"Attempt each download at most %s times", &SValues::nTries, 1000, kTriesBit},
    {kDownloadingGroup, u"Allow up to %s simultaneous downloads", &SValues::nDownloads, 20, kDownloadsBit},
    {kDownloadingGroup, u"Stop Downloading when less than %s GB free", &SValues::nFreeGigabytes, 1000000, kFreeBit},
    {kDeletingGroup, u"Delete when all episodes exceed %s GB", &SValues::nTotalGigabytes, 1000000, kTotalBit},
};
// The order in which the rows stand under "Downloading New Episodes".
constexpr int kDownloadRowOrder[] = {0, 1, 2, 4, 3};

// The orphan limits are kept in the settings with the presets' "none".
static_assert(kPodcastNoLimit == kNoEpisodeLimit);

// The names come from the same preset list that the event handler indexes with the row's choice
// number, so both must keep one order.
CWString KeepChoicesText()
{
    return Translate(JoinPresetNames(GetEpisodeKeepPresets()));
}

// A bag value, the engine's default where the bag has none.
int BagValue(const CPodcastDownloadSettings& settings, const char16_t* pszName)
{
    // A negative number is taken as "not set"; a stored 0 is a real value and is kept.
    const int nValue = settings.GetInt(pszName);
    return nValue >= 0 ? nValue : GetDefaultPodcastSetting(pszName);
}

int SecondsToMinutes(int nSeconds)
{
    // Rounds to the nearest minute: 89 seconds give 119 / 60 = 1, and 90 seconds give 120 / 60 =
    // 2.
    return (nSeconds + 30) / 60;
}

int MegabytesToGigabytes(uint32_t nMegabytes)
{
    // Rounds to the nearest GB: 1535 MB give 1 and 1536 MB give 2. The sum is made in 64 bits so
    // that adding 512 to a value near the 32-bit limit cannot wrap.
    return static_cast<int>((static_cast<uint64_t>(nMegabytes) + 512) / 1024);
}

// "12" -> 12; "", "12x", "-3" and "+3" -> false.
bool ParseUnsigned(const CWString& strText, int nMaximum, int& nValue)
{
    // At most ten characters are accepted, which keeps the largest parsed number, 9999999999, far
    // inside 64 bits before it is bounded.
    if (strText.IsEmpty() || strText.GetLength() > 10)
        return false;
    int64_t nParsed = 0;
    for (int i = 0; i < strText.GetLength(); ++i) {
        if (strText[i] < u'0' || strText[i] > u'9')
            return false;
        nParsed = nParsed * 10 + (strText[i] - u'0');
    }
    // Out-of-range numbers are bounded, not refused: with a maximum of 1000, "0" becomes 1 and
    // "5000" becomes 1000. nValue is left untouched when the function returns false.
    nValue = static_cast<int>(std::clamp<int64_t>(nParsed, 1, nMaximum));
    return true;
}

} // namespace

int FindPodcastKeepChoice(uint32_t nCount, uint32_t nMegabytes, uint32_t nDays)
{
    // Caps the unsigned limit before the cast, since a value above INT32_MAX would turn negative
    // and look like a tiny limit.
    const auto AsInt = [](uint32_t nValue) { return static_cast<int>(std::min<uint32_t>(nValue, INT32_MAX)); };
    return PickEpisodeKeepPreset(GetEpisodeKeepPresets(), AsInt(nCount), AsInt(nMegabytes), AsInt(nDays));
}

CWString CPropertiesPodcastDlg::RowPath(const char16_t* pszGroup, const char16_t* pszLabel)
{
    return Translate(pszGroup) + u"\\" + Translate(pszLabel);
}

// Without an engine argument the page asks the tools core for one. The pointer may still be null
// afterwards; the page then shows the default values and SaveOptions writes nothing.
CPropertiesPodcastDlg::CPropertiesPodcastDlg(CPodcast* pPodcast) : m_pPodcast(pPodcast)
{
    if (!m_pPodcast) {
        CHVToolsCore* pTools = GetToolsCore();
        m_pPodcast = pTools ? dynamic_cast<CPodcast*>(pTools->GetPodcasting(true)) : nullptr;
    }
}

void CPropertiesPodcastDlg::OnInitialize()
{
    CPropertiesBaseDlg::OnInitialize();
    LoadOptions();
    GetRows().LoadRows(nullptr, nullptr);
}

void CPropertiesPodcastDlg::OnHelp()
{
    (void)OpenHelpTopic(kPodcastSettingsHelpTopic);
}

void CPropertiesPodcastDlg::LoadOptions()
{
    if (m_pPodcast) {
        const CPodcast& podcast = *m_pPodcast;
        m_values.nCheckMinutes = SecondsToMinutes(BagValue(podcast.downloadSettings, kRefreshInterval));
        m_values.nRetryMinutes = SecondsToMinutes(BagValue(podcast.downloadSettings, kRetryInterval));
        m_values.nTries = BagValue(podcast.downloadSettings, kMaxTries);
        m_values.nFreeGigabytes = MegabytesToGigabytes(podcast.min_free_disk);
        m_values.nDownloads = static_cast<int>(podcast.max_download_threads);
        m_values.nTotalGigabytes = MegabytesToGigabytes(podcast.max_total_disk);
        m_values.nOrphanCount = podcast.max_orphaned_episodes;
        m_values.nOrphanMegabytes = podcast.max_orphaned_disk;
        m_values.nOrphanDays = podcast.max_orphaned_days;
        m_values.bOnlyWhenFull = podcast.keep_space_needed != 0 ? 1 : 0;
        m_values.strFolder = podcast.repository;
        // A working copy: the rules dialog is given this member, and the engine's own rules change
        // only in SaveOptions.
        m_rules = podcast.tagSettings;
    }
    // The values now match the engine, so earlier change bits must go before the rows are built
    // again.
    m_nChanged = 0;
    VXPropertyList& rows = GetRows();
    rows.ClearRows();
    for (const char16_t* pszGroup : {kDirectoryGroup, kDownloadingGroup, kDeletingGroup})
        (void)rows.AddGroupRows(Translate(pszGroup) + u"\\", 0);
    (void)rows.AddCommandRow(RowPath(kDirectoryGroup, kRepositoryRow));
    // Follows the display order, which puts the free-space row (index 4) before the simultaneous
    // downloads (index 3).
    for (int nRow : kDownloadRowOrder) {
        const SNumberRow& row = kNumberRows[nRow];
        (void)rows.AddNumberEditRow(RowPath(row.pszGroup, row.pszLabel), m_values.*row.pnMember, 0, 0);
    }
    (void)rows.AddCommandRow(RowPath(kDownloadingGroup, kRulesRow));
    // The total limit belongs to the deleting group, so it is left out of the loop above and added
    // after the rules command.
    const SNumberRow& total = kNumberRows[5];
    (void)rows.AddNumberEditRow(RowPath(total.pszGroup, total.pszLabel), m_values.nTotalGigabytes, 0, 0);
    (void)rows.AddRow(CWString(), RowPath(kDeletingGroup, kOnlyWhenFullRow), IntToText(m_values.bOnlyWhenFull));
    (void)rows.AddNumberRow(
        RowPath(kDeletingGroup, kKeepRow),
        FindPodcastKeepChoice(m_values.nOrphanCount, m_values.nOrphanMegabytes, m_values.nOrphanDays),
        KeepChoicesText(), nullptr, 1);
    // The command row shows the folder.
    rows.SetRowValueText(RowPath(kDirectoryGroup, kRepositoryRow), m_values.strFolder, 0);
    rows.RefreshRows();
}

int CPropertiesPodcastDlg::OnOptionsTreeCtrlEvent(int nEvent, const CWString& strPath)
{
    // Command rows open a dialog at once. The rules dialog needs a real engine to refer to, hence
    // the null check; its null feed argument means the podcast-wide rules are edited.
    if (nEvent == kVXPropertyNoticeCommand) {
        if (strPath.CompareNoCase(RowPath(kDirectoryGroup, kRepositoryRow).View()) == 0)
            ChooseRepository();
        else if (strPath.CompareNoCase(RowPath(kDownloadingGroup, kRulesRow).View()) == 0 && m_pPodcast) {
            CHVPodcastTagPropertiesDlg dialog(m_rules, *m_pPodcast, nullptr);
            (void)dialog.DoModal();
        }
        return 1;
    }
    if (nEvent == kVXPropertyNoticeChanged && strPath.CompareNoCase(RowPath(kDeletingGroup, kKeepRow).View()) == 0) {
        const int nChoice = GetRows().GetRowValueNumber(strPath);
        const std::span<const SEpisodeLimitPreset> aChoices = GetEpisodeKeepPresets();
        // The bounds check covers a row without a valid choice, which must not index the presets;
        // the limits then stay as they were.
        if (nChoice >= 0 && nChoice < static_cast<int>(aChoices.size())) {
            const SEpisodeLimitPreset& choice = aChoices[static_cast<size_t>(nChoice)];
            m_values.nOrphanCount = static_cast<uint32_t>(choice.nEpisodes);
            m_values.nOrphanMegabytes = static_cast<uint32_t>(choice.nSizeMB);
            m_values.nOrphanDays = static_cast<uint32_t>(choice.nDays);
            // One bit stands for all three limits, so SaveOptions never combines a new count with
            // an old size or age.
            m_nChanged |= kOrphanBit;
        }
        return 1;
    }
    // Any other event rechecks all number rows and the check row, whichever path it names;
    // unchanged rows set no bit.
    ValidateNumbers();
    return 1;
}

void CPropertiesPodcastDlg::ValidateNumbers()
{
    VXPropertyList& rows = GetRows();
    // Each row's text is parsed, bounded and compared with the stored member. Typing "007" where 7
    // is stored changes no value, but the text differs from "7" and is rewritten.
    for (const SNumberRow& row : kNumberRows) {
        const CWString strPath = RowPath(row.pszGroup, row.pszLabel);
        CWString strText;
        (void)rows.GetRowValueText(strPath, strText);
        strText.Trim();
        int nValue = 0;
        if (ParseUnsigned(strText, row.nMaximum, nValue) && nValue != m_values.*row.pnMember) {
            m_values.*row.pnMember = nValue;
            m_nChanged |= row.nBit;
        }
        // Shows the bounded value, or the previous one for text that is no number.
        if (strText != IntToText(m_values.*row.pnMember))
            rows.SetRowValueNumber(strPath, m_values.*row.pnMember, 1);
    }
    const int bOnlyWhenFull = rows.GetRowValueNumber(RowPath(kDeletingGroup, kOnlyWhenFullRow)) != 0 ? 1 : 0;
    if (bOnlyWhenFull != m_values.bOnlyWhenFull) {
        m_values.bOnlyWhenFull = bOnlyWhenFull;
        m_nChanged |= kOnlyWhenFullBit;
    }
}

void CPropertiesPodcastDlg::ChooseRepository()
{
    // An empty result means no folder was chosen, so the old one stays. A chosen folder is held in
    // m_values and reaches the engine only on OK.
    const CWString strChosen = BrowseForFolder(GetHwnd(), Translate(u"Select Download Directory"), m_values.strFolder,
                                               1);
    if (strChosen.IsEmpty())
        return;
    m_values.strFolder = strChosen;
    m_nChanged |= kFolderBit;
    GetRows().SetRowValueText(RowPath(kDirectoryGroup, kRepositoryRow), strChosen, 1);
}

int CPropertiesPodcastDlg::OnOK(WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    // Has to run before SaveOptions: it picks up row text that no event has reported yet and sets
    // the bits that SaveOptions depends on.
    ValidateNumbers();
    SaveOptions();
    return 1;
}

// One pass on the UI thread, which owns the engine's settings: the workers never see half of it.
void CPropertiesPodcastDlg::SaveOptions()
{
    if (!m_pPodcast)
        return;
    CPodcast& podcast = *m_pPodcast;
    CLogScope scope(eLogPodcast, u"CPropertiesPodcastDlg::SaveOptions");
    if (m_nChanged & kCheckBit)
        podcast.downloadSettings.Set(kRefreshInterval, m_values.nCheckMinutes * 60);
    if (m_nChanged & kRetryBit)
        podcast.downloadSettings.Set(kRetryInterval, m_values.nRetryMinutes * 60);
    if (m_nChanged & kTriesBit)
        podcast.downloadSettings.Set(kMaxTries, m_values.nTries);
    if (m_nChanged & kFolderBit)
        podcast.repository = m_values.strFolder;
    if (m_nChanged & kDownloadsBit) {
        podcast.max_download_threads = static_cast<uint32_t>(m_values.nDownloads);
        // The overall worker limit is derived from the download limit and must move with it: 5
        // downloads give 5 + 3 = 8 workers, and 20 give 30.
        podcast.max_total_threads = static_cast<uint32_t>(WorkerLimit(m_values.nDownloads));
    }
    // Back to MB. The row's maximum of 1000000 GB gives 1024000000, which still fits in 32 bits;
    // the total limit below has the same bound.
    if (m_nChanged & kFreeBit)
        podcast.min_free_disk = static_cast<uint32_t>(m_values.nFreeGigabytes) * 1024;
    if (m_nChanged & kTotalBit)
        podcast.max_total_disk = static_cast<uint32_t>(m_values.nTotalGigabytes) * 1024;
    if (m_nChanged & kOrphanBit) {
        podcast.max_orphaned_episodes = m_values.nOrphanCount;
        podcast.max_orphaned_disk = m_values.nOrphanMegabytes;
        podcast.max_orphaned_days = m_values.nOrphanDays;
    }
    if (m_nChanged & kOnlyWhenFullBit)
        podcast.keep_space_needed = static_cast<uint32_t>(m_values.bOnlyWhenFull);
    // The rules have no change bit and are copied back on every save.
    podcast.tagSettings = m_rules;
    podcast.SetDirty();
    scope.Log(u"Changed: 0x%x", m_nChanged);
    // Runs after all limits are stored, so the purge works with the new values. It is skipped when
    // there is no scheduler or the library cannot be written.
    if (CPodcastScheduler* pScheduler = podcast.GetScheduler(); pScheduler && IsPodcastLibraryWritable()) {
        pScheduler->SetPurgeNow();
        pScheduler->TallyAndPurge();
    }
}

void InstallPodcastOptionsPage()
{
    RegisterOptionsPage(kOptionsPagePodcast, [](const COptionsDlgHelper&) {
        // A new page is made for each call, so its engine is looked up when the page is created
        // and not at registration. release hands the window over to the pointer of the base type.
        return VXWndPtr<CPropertiesPageWnd>(MakeVXWnd<CPropertiesPodcastDlg>().release());
    });
}

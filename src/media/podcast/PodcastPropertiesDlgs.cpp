/*
 * Lets the user edit a feed's name, address, download and keep limits, and the tag and file naming
 * rules of a feed or of all podcasts. The feed dialog copies the settings in its constructor, maps
 * the stored limits to list entries with ChoosePodcastEntry, and writes everything back through
 * Apply once CheckEntries has passed. The rules dialog works on the rule set it is given, which
 * for a feed is the feed dialog's own copy. Feed fields are read and written under the feed's
 * lock. A handler registered at start-up opens the feed dialog for adding or editing.
 */
#include "media/podcast/PodcastPropertiesDlgs.h"

#include <algorithm>
#include <mutex>

#include "media/download/DownloadNotify.h"
#include "media/podcast/Podcast.h"
#include "media/podcast/PodcastFeed.h"
#include "media/podcast/PodcastScheduler.h"
#include "media/podcast/Subscribe.h"
#include "platform/controls/ComboBox.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogScope.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"
#include "ui/main/commands/DialogTexts.h"
#include "ui/main/editors/KeywordPresets.h"
#include "ui/main/handlers/HandlerServices.h"
#include "ui/main/handlers/PlaylistsCommandHandler.h"
#include "ui/main/viewinfo/PodcastViewInfos.h"
#include "ui/main/views/ViewTab.h"

namespace {

// These ids, like those in kTagFields, must match the controls of the dialog templates, because
// the controls are looked up by number.
constexpr int kNameEdit = 1950;
constexpr int kUrlEdit = 1948;
constexpr int kDownloadList = 1945;
constexpr int kKeepList = 1946;
constexpr int kTagButton = 1970;
constexpr int kRestoreButton = 1967;

constexpr char16_t kAutoMaxEpisodes[] = u"auto_max_episodes";
constexpr char16_t kPurgeMaxEpisodes[] = u"purge_max_episodes";
constexpr char16_t kPurgeMaxDisk[] = u"purge_max_disk";
constexpr char16_t kPurgeMaxDays[] = u"purge_max_days";

// One line of the rules dialog. pszField is the key under which the rule is read and stored, so it
// must not change with the wording of the dialog.
struct STagField {
    const char16_t* pszField;
    int nControl;
    // The presets, keywords and set name go to the field's CKeywordWnd; the first two are lists
    // separated by a vertical bar.
    const char16_t* pszPresets;
    const char16_t* pszKeywords;
    const char16_t* pszSetName;
};
// m_aspFields is filled in this order and shares its index with this table in ShowRules and OnOK.
constexpr STagField kTagFields[] = {
    {u"Genre", 1966, u"Podcast|[category]|[genre]", u"[feed]|[date]|[site]|[ymd]|[time]|[title]|[category]|[genre]",
     u"Podcast Tag - Genre"},
    {u"Artist", 1012, u"[feed]|[site]|[ymd] [feed]|[artist]", u"[feed]|[date]|[site]|[ymd]|[time]|[title]|[artist]",
     u"Podcast Tag - Artist"},
    {u"Album", 1014, u"[feed]|[ymd] [feed]|[album]", u"[feed]|[date]|[site]|[ymd]|[time]|[title]|[album]",
     u"Podcast Tag - Album"},
    {u"Name", 1008, u"[title]|[ymd] [title]|[date]|[name]", u"[feed]|[date]|[site]|[ymd]|[time]|[title]|[name]",
     u"Podcast Tag - Name"},
    {u"Comment", 1971, u"[description]|[comment]", u"[feed]|[date]|[site]|[ymd]|[time]|[title]|[description]|[comment]",
     u"Podcast Tag - Comment"},
    {u"Directory", 1004, u"[feed]|[site]", u"[feed]|[date]|[site]|[ymd]|[time]|[title]", u"Podcast Tag - Directory"},
    {u"Filename", 1029, u"[ymd] [title]|[title]|[date]|[name]", u"[feed]|[date]|[site]|[ymd]|[time]|[title]",
     u"Podcast Tag - Filename"},
};

int Clamped(int nValue)
{
    // Negative values and those above the limit both count as unlimited; 0 stays 0.
    return nValue < 0 || nValue > kPodcastUnlimited ? kPodcastUnlimited : nValue;
}

void FillList(const CDialog& dialog, int nId, const std::vector<SPodcastChoice>& aChoices, int nSelected)
{
    CWnd* pList = dialog.GetDlgItem(nId);
    if (!pList)
        return;
    // The position in the list serves as the index into aChoices later, so every choice is added
    // in order and the control must not sort. The translated text is a temporary that lives until
    // SendMessage returns.
    for (const SPodcastChoice& choice : aChoices)
        pList->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Translate(choice.pszText).GetString()));
    pList->SendMessage(CB_SETCURSEL, static_cast<WPARAM>(nSelected));
}

int SelectedEntry(const CDialog& dialog, int nId)
{
    CWnd* pList = dialog.GetDlgItem(nId);
    const int nSelected = pList ? static_cast<int>(pList->SendMessage(CB_GETCURSEL)) : 0;
    // CB_GETCURSEL gives -1 when nothing is selected; that, like a missing control, becomes the
    // first entry.
    return std::max(nSelected, 0);
}

// The feed's place in the active view tab.
void ShowFeedPlace(const CWString& strFeedUrl)
{
    CHVViewTab* pTab = GetActiveViewTab();
    if (!pTab)
        return;
    CHVPodcastFeedViewInfo viewInfo(strFeedUrl);
    (void)CHVViewTabView::Of(*pTab).ShowViewInfo(viewInfo, 0, false);
}

} // namespace

const std::vector<SPodcastChoice>& PodcastDownloadChoices()
{
    // Built once and shared. The dialog keeps positions in this list, not the texts or counts, so
    // the list control has to be filled from this same order.
    static const std::vector<SPodcastChoice> s_aChoices = {
        {u"Only Episodes I Select", 0}, {u"Newest Episode", 1},
        {u"2 Newest Episodes", 2},      {u"5 Newest Episodes", 5},
        {u"10 Newest Episodes", 10},    {u"20 Newest Episodes", 20},
        {u"30 Newest Episodes", 30},    {u"All Episodes", kPodcastUnlimited},
    };
    return s_aChoices;
}

const std::vector<SPodcastChoice>& PodcastKeepChoices()
{
    constexpr int kAll = kPodcastUnlimited;
    // Each entry sets at most one limit: a number of episodes, a size in MB or an age in days. The
    // sizes count 1 GB as 1000 MB.
    static const std::vector<SPodcastChoice> s_aChoices = {
        {u"All Episodes", kAll},       {u"Newest Episode", 1},        {u"2 Newest Episodes", 2},
        {u"5 Newest Episodes", 5},     {u"10 Newest Episodes", 10},   {u"20 Newest Episodes", 20},
        {u"30 Newest Episodes", 30},   {u"50 Newest Episodes", 50},   {u"100 Newest Episodes", 100},
        {u"Newest 20 MB", kAll, 20},   {u"Newest 50 MB", kAll, 50},   {u"Newest 100 MB", kAll, 100},
        {u"Newest 200 MB", kAll, 200}, {u"Newest 500 MB", kAll, 500}, {u"Newest 1 GB", kAll, 1000},
        {u"Newest 2 GB", kAll, 2000},  {u"Newest 5 GB", kAll, 5000},  {u"Newest 10 GB", kAll, 10000},
        {u"3 Days", kAll, kAll, 3},    {u"10 Days", kAll, kAll, 10},  {u"30 Days", kAll, kAll, 30},
        {u"90 Days", kAll, kAll, 90},  {u"1 Year", kAll, kAll, 366},
    };
    return s_aChoices;
}

// Finds the tightest choice that allows at least as much as the given limits in all three
// respects. For the download list with 3 episodes and 0 for disk and days, the entries for 0, 1
// and 2 are skipped and "5 Newest Episodes" has the smallest sum, so the result is 3, its
// position.
int ChoosePodcastEntry(const std::vector<SPodcastChoice>& aChoices, int nEpisodes, int nDiskMB, int nDays)
{
    const int nDisk = Clamped(nDiskMB);
    // Tests the raw disk value, because Clamped has already hidden whether it lay above the limit;
    // such a value makes the episode count unlimited too.
    const int nEpisodesSeen = nDiskMB > kPodcastUnlimited ? kPodcastUnlimited : Clamped(nEpisodes);
    const int nDaysSeen = Clamped(nDays);
    int nBest = -1;
    int64_t nBestSum = 0;
    for (size_t i = 0; i < aChoices.size(); ++i) {
        const SPodcastChoice& choice = aChoices[i];
        if (choice.nEpisodes < nEpisodesSeen || choice.nDiskMB < nDisk || choice.nDays < nDaysSeen)
            continue;
        // Summed in 64 bits so that several unlimited values cannot overflow an int.
        const int64_t nSum = int64_t{choice.nEpisodes} + choice.nDiskMB + choice.nDays;
        // The strict comparison keeps the earlier entry when two sums are equal.
        if (nBest < 0 || nSum < nBestSum) {
            nBest = static_cast<int>(i);
            nBestSum = nSum;
        }
    }
    // Falls back to the first entry when no choice is large enough, so the result is a usable
    // index for a list that is not empty.
    return nBest < 0 ? 0 : nBest;
}

// ---- CHVPodcastTagPropertiesDlg

CHVPodcastTagPropertiesDlg::CHVPodcastTagPropertiesDlg(CPodcastTagSettings& rules, CPodcast& podcast,
                                                       CPodcastFeed* pFeed, CWnd* pParent)
    : CDialog(kPodcastTagPropertiesDlgId, pParent), m_rules(rules), m_podcast(podcast), m_pFeed(pFeed)
{
}

CHVPodcastTagPropertiesDlg::~CHVPodcastTagPropertiesDlg() = default;

CWString CHVPodcastTagPropertiesDlg::ShownRule(const CWString& strField, bool bRestore) const
{
    // Restoring starts from an empty rule instead of the stored one. For a feed, an unset rule is
    // replaced by the podcast-wide one; whatever is still empty is reported as kTagDefault.
    CWString strRule = bRestore ? CWString() : m_rules.GetTemplate(strField);
    if (m_pFeed && IsTagTemplateUnset(strRule))
        strRule = m_podcast.tagSettings.GetTemplate(strField);
    return strRule.IsEmpty() ? CWString(kTagDefault) : strRule;
}

CKeywordWnd* CHVPodcastTagPropertiesDlg::GetFieldControl(int nIndex) const
{
    // Null for an index outside the table and for any index before OnInitDialog has made the
    // controls. The dialog keeps ownership.
    return nIndex >= 0 && nIndex < static_cast<int>(m_aspFields.size()) ? m_aspFields[size_t(nIndex)].get() : nullptr;
}

BOOL CHVPodcastTagPropertiesDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    TranslateDialogTexts(*this, {kRestoreButton, IDOK, IDCANCEL});
    // Starts from an empty list, so the control indexes match kTagFields even if the dialog is
    // initialised again.
    m_aspFields.clear();
    for (const STagField& field : kTagFields) {
        // The controls are made here and not in the constructor because they need the dialog's
        // window handle.
        auto spControl = std::make_unique<CKeywordWnd>();
        (void)spControl->Initialize(GetSafeHwnd(), field.nControl, field.pszPresets, field.pszKeywords,
                                    field.pszSetName, false, true);
        m_aspFields.push_back(std::move(spControl));
    }
    ShowRules(false);
    return TRUE;
}

void CHVPodcastTagPropertiesDlg::ShowRules(bool bRestore)
{
    for (size_t i = 0; i < m_aspFields.size(); ++i) {
        const CWString strRule = ShownRule(kTagFields[i].pszField, bRestore);
        // The default marker is shown as an empty field; OnOK turns an empty field back into the
        // marker.
        m_aspFields[i]->SetText(strRule == kTagDefault ? CWString() : strRule);
    }
}

BOOL CHVPodcastTagPropertiesDlg::OnCmdMsg(UINT nID, int nCode)
{
    if (nID == kRestoreButton) {
        // Only the shown texts change here. The rule set is touched in OnOK, so cancelling after a
        // restore leaves it as it was.
        ShowRules(true);
        return TRUE;
    }
    return CDialog::OnCmdMsg(nID, nCode);
}

void CHVPodcastTagPropertiesDlg::OnOK()
{
    for (size_t i = 0; i < m_aspFields.size(); ++i) {
        const CWString strText = m_aspFields[i]->GetText();
        // Every field is written, an empty one as kTagDefault, so that clearing a field replaces
        // its former rule.
        m_rules.Set(kTagFields[i].pszField, strText.IsEmpty() ? CWString(kTagDefault) : strText);
        m_aspFields[i]->SavePresets();
    }
    CDialog::OnOK();
}

// ---- CHVPodcastFeedEditPropertiesDlg

CHVPodcastFeedEditPropertiesDlg::CHVPodcastFeedEditPropertiesDlg(CPodcast& podcast,
                                                                 std::shared_ptr<CPodcastFeed> spFeed,
                                                                 const CWString& strName, const CWString& strUrl,
                                                                 CWnd* pParent)
    : CDialog(kPodcastFeedPropertiesDlgId, pParent),
      m_podcast(podcast),
      m_spFeed(std::move(spFeed)),
      m_strName(strName),
      m_strUrl(strUrl)
{
    int nAuto = 0;
    int nEpisodes = 0;
    int nDisk = 0;
    int nDays = 0;
    if (m_spFeed) {
        // Held for the whole read, so the name, address, limits and rules belong to one state of
        // the feed.
        std::lock_guard<std::recursive_mutex> lock(m_spFeed->GetLock());
        // For an existing feed its own name and address replace the ones passed to the
        // constructor.
        m_strName = m_spFeed->name;
        m_strUrl = m_spFeed->GetUrl();
        nAuto = m_spFeed->downloadSettings.GetInt(kAutoMaxEpisodes);
        // The feed's own download limit is read first, and GetSetting is asked only when that
        // gives -1.
        if (nAuto == -1)
            nAuto = m_spFeed->GetSetting(kAutoMaxEpisodes);
        nEpisodes = m_spFeed->GetSetting(kPurgeMaxEpisodes);
        nDisk = m_spFeed->GetSetting(kPurgeMaxDisk);
        nDays = m_spFeed->GetSetting(kPurgeMaxDays);
        m_rules = m_spFeed->tagSettings;
    } else {
        // A new feed starts from the podcast-wide limits and with no rules of its own.
        nAuto = m_podcast.downloadSettings.GetInt(kAutoMaxEpisodes);
        nEpisodes = m_podcast.downloadSettings.GetInt(kPurgeMaxEpisodes);
        nDisk = m_podcast.downloadSettings.GetInt(kPurgeMaxDisk);
        nDays = m_podcast.downloadSettings.GetInt(kPurgeMaxDays);
        m_rules.Clear();
    }
    // The download list limits only the number of episodes; 0 for disk and days rules out no
    // entry.
    m_nDownloadEntry = ChoosePodcastEntry(PodcastDownloadChoices(), nAuto, 0, 0);
    m_nKeepEntry = ChoosePodcastEntry(PodcastKeepChoices(), nEpisodes, nDisk, nDays);
}

BOOL CHVPodcastFeedEditPropertiesDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    TranslateDialogTexts(*this, {kTagButton, IDOK, IDCANCEL});
    SetDlgItemText(kNameEdit, m_strName.GetString());
    SetDlgItemText(kUrlEdit, m_strUrl.GetString());
    FillList(*this, kDownloadList, PodcastDownloadChoices(), m_nDownloadEntry);
    FillList(*this, kKeepList, PodcastKeepChoices(), m_nKeepEntry);
    return TRUE;
}

BOOL CHVPodcastFeedEditPropertiesDlg::OnCmdMsg(UINT nID, int nCode)
{
    if (nID == kTagButton) {
        // The dialog edits this dialog's m_rules; Apply later copies them to the feed, so
        // cancelling the feed dialog drops them.
        CHVPodcastTagPropertiesDlg dialog(m_rules, m_podcast, m_spFeed ? m_spFeed.get() : nullptr, this);
        (void)dialog.DoModal();
        return TRUE;
    }
    return CDialog::OnCmdMsg(nID, nCode);
}

CWString CHVPodcastFeedEditPropertiesDlg::CheckEntries(const CWString& strName, const CWString& strUrl) const
{
    // A match counts as a clash only when it is a different feed, so an edited feed may keep its
    // name and address. For a new feed m_spFeed is null and every match is a clash.
    const auto isOther = [this](const std::shared_ptr<CPodcastFeed>& spFound) {
        return spFound && spFound != m_spFeed;
    };
    // The checks run in a fixed order and stop at the first failure, whose translated message is
    // returned; an empty string means the entries are accepted.
    if (strName.IsEmpty())
        return Translate(u"Please enter a Name for this Feed");
    if (isOther(m_podcast.GetFeedByName(strName)))
        return Translate(u"Please enter a unique Name");
    if (strUrl.IsEmpty())
        return Translate(u"Please enter a URL for this Feed");
    if (isOther(m_podcast.GetFeedByURL(strUrl)))
        return Translate(u"Please enter a unique URL");
    return CWString();
}

CWString CHVPodcastFeedEditPropertiesDlg::EntryName(const CWString& strName, const CWString& strUrl)
{
    // The title is fetched only when there is an address but no name. With both empty the name
    // stays empty and CheckEntries reports it.
    return strName.IsEmpty() && strUrl.IsNotEmpty() ? FetchFeedTitle(strUrl) : strName;
}

std::shared_ptr<CPodcastFeed> CHVPodcastFeedEditPropertiesDlg::Apply(const CWString& strName, const CWString& strUrl,
                                                                     int nDownloadEntry, int nKeepEntry)
{
    // Updates the feed being edited, or creates one and adds it to the engine first. The entries
    // are not checked here, so callers run CheckEntries beforehand.
    std::shared_ptr<CPodcastFeed> spFeed = m_spFeed;
    if (!spFeed) {
        spFeed = std::make_shared<CPodcastFeed>(&m_podcast, strName, strUrl);
        m_podcast.AddFeed(spFeed);
    }
    // Bounds the position before indexing: -1 takes the first entry and a position past the end
    // takes the last.
    const SPodcastChoice& download =
        PodcastDownloadChoices()[size_t(std::clamp(nDownloadEntry, 0, int(PodcastDownloadChoices().size()) - 1))];
    const SPodcastChoice& keep =
        PodcastKeepChoices()[size_t(std::clamp(nKeepEntry, 0, int(PodcastKeepChoices().size()) - 1))];
    {
        std::lock_guard<std::recursive_mutex> lock(spFeed->GetLock());
        spFeed->name = strName;
        spFeed->SetUrl(strUrl);
        // Clears the count of tries made before the edit, which also raises the feed's rank in
        // CPodcastItem::Compare.
        spFeed->tries = 0;
        spFeed->downloadSettings.Set(kAutoMaxEpisodes, download.nEpisodes);
        // All three keep limits are written together. Going from a size limit to a number of
        // episodes must also replace the old size, or both would apply.
        spFeed->downloadSettings.Set(kPurgeMaxEpisodes, keep.nEpisodes);
        spFeed->downloadSettings.Set(kPurgeMaxDisk, keep.nDiskMB);
        spFeed->downloadSettings.Set(kPurgeMaxDays, keep.nDays);
        spFeed->tagSettings = m_rules;
    }
    // A requested item ranks ahead of one that is not requested in CPodcastItem::Compare. The flag
    // is atomic, so it can be set after the lock is released.
    spFeed->requested = 1;
    m_podcast.SetDirty();
    // Remembers a feed just created, so another call updates it instead of adding a second one.
    m_spFeed = spFeed;
    return spFeed;
}

void CHVPodcastFeedEditPropertiesDlg::OnOK()
{
    CWString strName = GetDlgItemText(kNameEdit);
    CWString strUrl = GetDlgItemText(kUrlEdit);
    // Trimming comes first, so a name made of blanks counts as empty and stored values carry no
    // outer spaces.
    strName.Trim();
    strUrl.Trim();
    // An address alone names the feed by its own title, shown as the name.
    if (strName.IsEmpty()) {
        strName = EntryName(strName, strUrl);
        SetDlgItemText(kNameEdit, strName.GetString());
    }
    const CWString strError = CheckEntries(strName, strUrl);
    if (strError.IsNotEmpty()) {
        ShowMessageBox(strError, Translate(u"Podcast Field Entry Error"));
        // Returns without calling the base OnOK, which leaves the dialog open with the entries for
        // correction.
        return;
    }
    const std::shared_ptr<CPodcastFeed> spFeed = Apply(strName, strUrl, SelectedEntry(*this, kDownloadList),
                                                       SelectedEntry(*this, kKeepList));
    LogLine(eLogPodcast, u"CHVPodcastFeedEditPropertiesDlg::OnOK", u"Feed %s saved", strName);
    ShowFeedPlace(strUrl);
    // A new or renamed feed changes the feed list as an import does: the tree reads its feeds
    // again and selects the place just shown.
    (void)PostHVCommandArgs(HVC_PODCAST_OPML_IMPORTED, 0);
    // Runs after Apply, so the purge and the update see the new limits and the request. Without a
    // writable library the feed is still saved, but neither is asked for.
    if (IsPodcastLibraryWritable() && m_podcast.GetScheduler()) {
        m_podcast.GetScheduler()->SetPurgeNow();
        m_podcast.GetScheduler()->RequestUpdate();
    }
    CDialog::OnOK();
}

void InstallPodcastPropertiesDialogs()
{
    // The opener returns false when there is no engine or the feed to edit cannot be found. Once
    // the dialog has been shown it returns true, even if the user cancelled.
    SetHandlerToolOpener(EHandlerTool::PodcastFeed, [](const std::vector<SHandlerFile>& aFiles) {
        CPodcast* pPodcast = GetPodcastEngine();
        if (!pPodcast)
            return false;
        std::shared_ptr<CPodcastFeed> spFeed;
        // Edit Feed names the feed of the place on screen.
        const bool bEdit = !aFiles.empty() && aFiles.front().nKey == kEditCurrentPodcastFeed;
        if (bEdit) {
            const CHVViewInfo* pViewInfo = GetCurrentViewInfo();
            // No current view, or a view whose address matches no feed, leaves spFeed null; the
            // check below then stops an edit from turning into adding a new feed.
            spFeed = pViewInfo ? pPodcast->GetFeedByURL(pViewInfo->GetFeedURL()) : nullptr;
            if (!spFeed)
                return false;
        }
        // A null feed opens the dialog for adding, with empty name and address; otherwise the
        // constructor takes both from the feed.
        CHVPodcastFeedEditPropertiesDlg dialog(*pPodcast, spFeed, CWString(), CWString());
        (void)dialog.DoModal();
        return true;
    });
}

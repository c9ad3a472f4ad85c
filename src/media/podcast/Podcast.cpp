/*
 * Holds the podcast settings, feeds, web entries and time windows and carries them to and from
 * podcast.xml. Init sets defaults, reads the file over them and starts the scheduler for a
 * writable library; the destructor drops the scheduler, saves if something changed, then clears.
 * The feed list is guarded by m_feedsLock, which is not recursive, so a method releases it before
 * calling another that takes it. Settings, web entries and time windows have no lock of their own
 * here.
 */
#include "media/podcast/Podcast.h"

#include <filesystem>
#include <system_error>

#include "app/core/HVCore.h"
#include "app/core/ToolsCore.h"
#include "core/CharCase.h"
#include "library/databases/DatabaseRights.h"
#include "library/fields/FieldArray.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "media/podcast/PodcastScheduler.h"
#include "media/podcast/PodcastXml.h"
#include "media/podcast/SubscriptionFetch.h"
#include "system/associations/DesktopAssociations.h"
#include "system/files/FileOps.h"
#include "system/log/LogScope.h"
#include "system/settings/Preferences.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"
#include "ui/main/options/FileLocationPage.h"

namespace {

constexpr char16_t kUnreadableSuffix[] = u".unreadable";

// The slash is added only when missing, so "/home/music" and "/home/music/" both give
// "/home/music/Podcast/".
CWString DefaultRepository()
{
    CPropertiesFileLocationDlg reader;
    CWString strFolder = reader.GetRecordedLocation(0);
    if (strFolder.IsNotEmpty() && strFolder[strFolder.GetLength() - 1] != u'/')
        strFolder += u'/';
    return strFolder + u"Podcast/";
}

} // namespace

bool IsPodcastLibraryWritable()
{
    HVDB* pDatabase = GetHVDB();
    CDatabaseRights* pRights = pDatabase ? pDatabase->GetDatabaseRights() : nullptr;
    // Busy: a library server is moving the library.
    return pRights && !pRights->IsReadOnly() && pRights->IsReady();
}

CPodcast* GetPodcastEngine()
{
    CHVToolsCore* pTools = GetToolsCore();
    return pTools ? dynamic_cast<CPodcast*>(pTools->GetPodcasting(false)) : nullptr;
}

CPodcast::CPodcast() = default;

namespace {

constexpr char16_t kLinkHandlersSetting[] = u"Podcast - Link Handlers Registered";

// The desktop hands subscription links to the program: registered once, so a default the user
// chooses later stays theirs.
void RegisterSubscriptionLinkHandlers()
{
    if (g_PreferencesKey.ReadInt(kLinkHandlersSetting, 0) != 0)
        return;
    BeginFileAssociationChanges();
    bool bOk = true;
    // The call stands left of &&, so the other schemes are still registered after one has failed.
    for (const char16_t* pszScheme : {u"feed", u"itpc", u"pcast", u"podcast"})
        bOk = RegisterProtocolHandlers(pszScheme, true) && bOk;
    bOk = FinishFileAssociationChanges() && bOk;
    // Written only after full success, so a partial registration is tried again at the next Init.
    if (bOk)
        (void)g_PreferencesKey.WriteInt(kLinkHandlersSetting, 1);
}

} // namespace

void CPodcast::Init()
{
    CLogScope scope(eLogPodcast, u"CPodcast::Init");
    RegisterSubscriptionLinkHandlers();
    if (HVDB* pDatabase = GetHVDB())
        pDatabase->GetFieldArray()->AddPodcastFields();
    // ReadConfiguration can return before its own reset, as when there is no podcast element, so
    // the defaults are set here first.
    RemoveConfig();
    if (!ReadConfiguration())
        scope.Log(u"podcast.xml was not read whole: %s", m_strReadError);
    // Without a writable library the scheduler stays null, so its users have to test it, as
    // RequestUpdate does.
    if (IsPodcastLibraryWritable()) {
        scheduler = std::make_unique<CPodcastScheduler>(this);
        keepDate = -100.0;
        (void)scheduler->StartOperation();
    }
}

CPodcast::~CPodcast()
{
    CLogScope scope(eLogPodcast, u"CPodcast::~CPodcast");
    (void)CancelSubscriptions();
    // The scheduler was given this object's address, so it goes before the configuration is saved
    // and cleared.
    scope.Log(u"Deleting scheduler");
    scheduler.reset();
    scope.Log(u"Saving configuration");
    if (CanRun())
        (void)WriteConfiguration();
    scope.Log(u"Clearing configuration data");
    RemoveConfig();
}

bool CPodcast::CanRun() const
{
    return IsPodcastLibraryWritable() && dirty != 0;
}

void CPodcast::RequestUpdate(int nDownloadMode)
{
    CLogScope scope(eLogPodcast, u"CPodcast::RequestUpdate");
    scope.Log(u"Automatic downloads %s", CWString(nDownloadMode ? u"on" : u"off"));
    enable_download = nDownloadMode ? 1 : 0;
    dirty = 1;
    if (IsPodcastLibraryWritable() && scheduler)
        scheduler->RequestUpdate();
}

// Puts settings back to their defaults and empties the lists, so that a new read does not mix with
// an earlier configuration. The scheduler, keepDate, the read error and the mark for keeping an
// unreadable copy stay as they are.
void CPodcast::RemoveConfig()
{
    CLogScope scope(eLogPodcast, u"CPodcast::RemoveConfig");
    scope.Log(u"Resetting member variables");
    version = 0;
    repository = DefaultRepository();
    max_total_disk = 1000000;
    min_free_disk = 1000;
    max_total_threads = 3;
    max_download_threads = 2;
    max_orphaned_disk = 1000000;
    max_orphaned_episodes = 1000;
    max_orphaned_days = 1000;
    keep_space_needed = 1;
    show_deleted_episodes = 1;
    enable_download = 1;
    // Defaults are no change to save; a caller that wants them written sets dirty after this call.
    dirty = 0;
    ResetPodcastDownloadSettings(downloadSettings);
    ResetPodcastTagSettings(tagSettings);
    scope.Log(u"Deleting times");
    timeRanges.clear();
    scope.Log(u"Deleting feeds");
    {
        std::lock_guard lock(m_feedsLock);
        feeds.clear();
    }
    scope.Log(u"Deleting web browsers");
    webEntries.clear();
}

CWString CPodcast::GetConfigurationPath() const
{
    HVDB* pDatabase = GetHVDB();
    // Folder and name are joined as they stand, with no separator added; without a database the
    // path is empty.
    return pDatabase ? CWString::FormatNew(u"%s%s", pDatabase->GetLibraryFolder(), CWString(u"podcast.xml"))
                     : CWString();
}

bool CPodcast::ReadConfiguration()
{
    CLogScope scope(eLogPodcast, u"CPodcast::ReadConfiguration");
    m_strReadError.Empty();
    const CWString strPath = GetConfigurationPath();
    CXmlDocument document;
    // A file that does not load is replaced by an empty podcast element, so the steps below run as
    // for a new configuration: defaults, one time window, version 0 raised to 2.
    if (!document.LoadFile(strPath)) {
        // A file that is there but does not parse is the user's: it is kept before any save.
        m_bKeepUnreadableCopy = FileExists(strPath);
        g_PreferencesKey.WriteInt(u"Stock Podcasts Loaded", 0);
        (void)document.Parse(u"<podcast/>");
        dirty = 1;
    }
    if (!document.HasContent()) {
        scope.Log(u"Poorly formed XML: %s", strPath);
        return false;
    }
    const int nRootPos = document.FindNextMatch(0, 0, u"podcast");
    if (!nRootPos) {
        scope.Log(u"No <podcast> element");
        m_bKeepUnreadableCopy = true;
        return false;
    }
    RemoveConfig();
    try {
        // Values are stored as they are read, so an error part way keeps the elements before it
        // and leaves later ones at their defaults.
        ReadChildren(document, nRootPos);
    } catch (const SPodcastParseError& error) {
        m_strReadError = CWString::FormatNew(u"Podcast Database Error -- %s tag=%s value=%s\n", error.strContext,
                                             error.strElement, error.strValue);
        m_bKeepUnreadableCopy = true;
        return false;
    }
    if (timeRanges.empty())
        timeRanges.push_back(GetDefaultPodcastTimeRange());
    // Upgrade steps by file version. A file without one counts as 0 and gets all three: tag
    // settings reset, auto_max_episodes set to 0, version raised to 2. Version 1 skips the tag
    // reset.
    if (version == 0)
        ResetPodcastTagSettings(tagSettings);
    if (version <= 1)
        downloadSettings.Set(u"auto_max_episodes", 0);
    if (version < 2) {
        version = 2;
        dirty = 1;
    }
    return true;
}

void CPodcast::ReadChildren(CXmlDocument& document, int nRootPos)
{
    // One row for each number setting. A new one has to be written in WriteConfiguration too, or
    // it returns to its default after a save and reload; bFlag picks the reader.
    struct SScalar {
        const char16_t* pszName;
        uint32_t CPodcast::*pMember;
        bool bFlag;
    };
    static constexpr SScalar kScalars[] = {
        {u"version", &CPodcast::version, false},
        {u"max_total_disk", &CPodcast::max_total_disk, false},
        {u"min_free_disk", &CPodcast::min_free_disk, false},
        {u"max_total_threads", &CPodcast::max_total_threads, false},
        {u"max_download_threads", &CPodcast::max_download_threads, false},
        {u"max_orphaned_disk", &CPodcast::max_orphaned_disk, false},
        {u"max_orphaned_days", &CPodcast::max_orphaned_days, false},
        {u"max_orphaned_episodes", &CPodcast::max_orphaned_episodes, false},
        {u"keep_space_needed", &CPodcast::keep_space_needed, true},
        {u"show_deleted_episodes", &CPodcast::show_deleted_episodes, true},
        {u"enable_download", &CPodcast::enable_download, true},
    };
    ForEachPodcastChild(document, nRootPos, [&](int nPos) {
        const CWString strName = document.GetNodeName();
        for (const SScalar& scalar : kScalars) {
            if (strName.CompareNoCase(scalar.pszName) != 0)
                continue;
            if (scalar.bFlag)
                ReadPodcastFlag(document, u"podcast", this->*scalar.pMember);
            else
                ReadPodcastUInt(document, u"podcast", this->*scalar.pMember);
            return;
        }
        if (strName.CompareNoCase(u"repository") == 0) {
            ReadPodcastText(document, repository);
        } else if (strName.CompareNoCase(u"download") == 0) {
            ReadDownloadSettings(document, nPos, downloadSettings);
        } else if (strName.CompareNoCase(u"tag") == 0) {
            ReadTagSettings(document, nPos, tagSettings);
        } else if (strName.CompareNoCase(u"time") == 0) {
            // Built before AddTimeRange raises the size, so the third window is named "Default
            // time[2]".
            const CWString strContext = CWString::FormatNew(u"%s time[%d]", CWString(u"Default"),
                                                            static_cast<int>(timeRanges.size()));
            ReadTimeRange(document, nPos, strContext, AddTimeRange());
        } else if (strName.CompareNoCase(u"feed") == 0) {
            int nCount = 0;
            {
                // Released before AddFeed, which takes the lock itself. The count covers feeds
                // accepted so far, so one that ReadConfig refuses does not move the index on.
                std::lock_guard lock(m_feedsLock);
                nCount = static_cast<int>(feeds.size());
            }
            auto spFeed = std::make_shared<CPodcastFeed>(this, CWString(), CWString());
            if (spFeed->ReadConfig(document, nPos, CWString::FormatNew(u"feed[%d]", nCount)))
                AddFeed(spFeed);
        } else if (strName.CompareNoCase(u"web") == 0) {
            // The reference points into the vector and holds until another entry is added, which
            // does not happen while this one is filled.
            SPodcastWebEntry& entry = AddWebEntry();
            ForEachPodcastChild(document, nPos, [&](int) {
                if (document.GetNodeName().CompareNoCase(u"name") == 0)
                    ReadPodcastText(document, entry.name);
                else if (document.GetNodeName().CompareNoCase(u"url") == 0)
                    ReadPodcastText(document, entry.url);
            });
        }
    });
}

bool CPodcast::WriteConfiguration()
{
    CLogScope scope(eLogPodcast, u"CPodcast::WriteConfiguration");
    if (!IsPodcastLibraryWritable())
        return false;
    const CWString strPath = GetConfigurationPath();
    // If the copy fails, nothing is written and the flag stays set, so the next save tries the
    // copy again before overwriting the file.
    if (m_bKeepUnreadableCopy && FileExists(strPath)) {
        std::error_code error;
        std::filesystem::copy_file(strPath.ToUtf8(), (strPath + kUnreadableSuffix).ToUtf8(),
                                   std::filesystem::copy_options::overwrite_existing, error);
        if (error) {
            scope.Log(u"The unreadable podcast.xml could not be kept aside: nothing written");
            return false;
        }
        scope.Log(u"The unreadable podcast.xml is kept as %s", strPath + kUnreadableSuffix);
        // Cleared once the copy exists: copying again at a later save would replace it with the
        // newly written file.
        m_bKeepUnreadableCopy = false;
    }
    // An older number would make the next read run the upgrade steps over the user's values.
    version = 2;
    CXmlDocument document;
    (void)document.AddElement(CWString(), u"podcast");
    WritePodcastUInt(document, u"version", version);
    WritePodcastUInt(document, u"max_total_disk", max_total_disk);
    WritePodcastUInt(document, u"min_free_disk", min_free_disk);
    WritePodcastUInt(document, u"max_total_threads", max_total_threads);
    WritePodcastUInt(document, u"max_download_threads", max_download_threads);
    WritePodcastUInt(document, u"max_orphaned_disk", max_orphaned_disk);
    WritePodcastUInt(document, u"max_orphaned_days", max_orphaned_days);
    WritePodcastUInt(document, u"max_orphaned_episodes", max_orphaned_episodes);
    WritePodcastUInt(document, u"keep_space_needed", keep_space_needed);
    WritePodcastUInt(document, u"show_deleted_episodes", show_deleted_episodes);
    WritePodcastUInt(document, u"enable_download", enable_download);
    WritePodcastText(document, u"repository", repository);
    WriteDownloadSettings(document, downloadSettings);
    WriteTagSettings(document, tagSettings);
    for (const PodcastTimeRange& range : timeRanges)
        WriteTimeRange(document, range);
    // GetFeeds gives a copy, so m_feedsLock is not held while the feeds write themselves.
    for (const auto& spFeed : GetFeeds())
        spFeed->WriteConfig(document);
    for (const SPodcastWebEntry& entry : webEntries) {
        (void)document.AddElement(CWString(), u"web", eXmlAddChild);
        (void)document.EnterElement();
        WritePodcastText(document, u"name", entry.name);
        WritePodcastText(document, u"url", entry.url);
        (void)document.LeaveElement();
    }
    dirty = 0;
    const bool bSaved = document.SaveFile(strPath);
    scope.Log(bSaved ? u"Saved %s" : u"Could not save %s", strPath);
    return bSaved;
}

// The first match wins and -1 means none. The lock is gone on return, so the index can be out of
// date by the time a caller uses it.
int CPodcast::FindFeedByName(const CWString& strName)
{
    std::lock_guard lock(m_feedsLock);
    for (size_t i = 0; i < feeds.size(); ++i) {
        if (feeds[i]->name.CompareNoCase(strName) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

std::shared_ptr<CPodcastFeed> CPodcast::GetFeedByName(const CWString& strName)
{
    // Searched before locking, since one thread must not lock a std::mutex twice. The list may
    // shrink in between, so the index is checked against the size again.
    const int nIndex = FindFeedByName(strName);
    std::lock_guard lock(m_feedsLock);
    return nIndex >= 0 && nIndex < static_cast<int>(feeds.size()) ? feeds[static_cast<size_t>(nIndex)] : nullptr;
}

int CPodcast::FindFeedByURL(const CWString& strUrl)
{
    // With or without a trailing "/", an address is one feed (older configurations kept it).
    const auto fnWithoutSlash = [](std::u16string_view sv) {
        // Strips the whole run of slashes, so "HOST/feed//" and "host/feed" match.
        while (!sv.empty() && sv.back() == u'/')
            sv.remove_suffix(1);
        return sv;
    };
    const std::u16string_view svUrl = fnWithoutSlash(strUrl.View());
    std::lock_guard lock(m_feedsLock);
    for (size_t i = 0; i < feeds.size(); ++i) {
        if (EqualsNoCaseUnits(fnWithoutSlash(feeds[i]->GetUrl().View()), svUrl))
            return static_cast<int>(i);
    }
    return -1;
}

std::shared_ptr<CPodcastFeed> CPodcast::GetFeedByURL(const CWString& strUrl)
{
    const int nIndex = FindFeedByURL(strUrl);
    std::lock_guard lock(m_feedsLock);
    return nIndex >= 0 && nIndex < static_cast<int>(feeds.size()) ? feeds[static_cast<size_t>(nIndex)] : nullptr;
}

std::shared_ptr<CPodcastFeed> CPodcast::GetFeedOfRecord(CMediaFile* pRecord)
{
    return pRecord ? GetFeedByURL(pRecord->GetString(u"Feed URL")) : nullptr;
}

void CPodcast::AddFeed(const std::shared_ptr<CPodcastFeed>& spFeed)
{
    std::lock_guard lock(m_feedsLock);
    feeds.push_back(spFeed);
}

std::vector<std::shared_ptr<CPodcastFeed>> CPodcast::GetFeeds()
{
    // The copied shared pointers let a caller walk the list without the lock while feeds are added
    // or deleted.
    std::lock_guard lock(m_feedsLock);
    return feeds;
}

// A negative index means the last feed; an empty list or an index past the end gives false. The
// lock is released before the message boxes and the record removal, with the shared pointer
// keeping the feed alive.
bool CPodcast::DeleteFeed(int nIndex)
{
    std::shared_ptr<CPodcastFeed> spFeed;
    {
        std::lock_guard lock(m_feedsLock);
        if (feeds.empty())
            return false;
        if (nIndex < 0)
            nIndex = static_cast<int>(feeds.size()) - 1;
        if (nIndex >= static_cast<int>(feeds.size()))
            return false;
        spFeed = feeds[static_cast<size_t>(nIndex)];
    }
    if (spFeed->IsDownloading()) {
        ShowMessageBox(Translate(u"Cannot delete this feed, it is being downloaded."), Translate(u"Information"));
        return false;
    }
    if (spFeed->IsEpisodeDownloading()) {
        ShowMessageBox(Translate(u"Cannot delete feed, a download is in progress"), Translate(u"Information"));
        return false;
    }
    spFeed->RemoveAnnouncedRecords();
    std::lock_guard lock(m_feedsLock);
    // Erased by pointer, because positions may have shifted while the lock was free.
    std::erase(feeds, spFeed);
    return true;
}

// The reference is good until the list grows or shrinks, so fill the entry in before the next
// change.
SPodcastWebEntry& CPodcast::AddWebEntry()
{
    return webEntries.emplace_back();
}

// A negative index removes the last entry; one past the end does nothing.
void CPodcast::RemoveWebEntry(int nIndex)
{
    if (webEntries.empty())
        return;
    if (nIndex < 0)
        nIndex = static_cast<int>(webEntries.size()) - 1;
    if (nIndex < static_cast<int>(webEntries.size()))
        webEntries.erase(webEntries.begin() + nIndex);
}

int CPodcast::FindWebEntry(const CWString& strName) const
{
    for (size_t i = 0; i < webEntries.size(); ++i) {
        if (webEntries[i].name.CompareNoCase(strName) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

PodcastTimeRange& CPodcast::AddTimeRange()
{
    return timeRanges.emplace_back();
}

// Windows are tried in list order, so the first wins where two overlap; a date in none of them
// gets the default window.
const PodcastTimeRange& CPodcast::FindTimeRange(double dDate) const
{
    for (const PodcastTimeRange& range : timeRanges) {
        if (range.Contains(dDate))
            return range;
    }
    return GetDefaultPodcastTimeRange();
}

/*
 * Installs an in-memory engine with one feed and gives it episodes from a folder. The engine goes
 * in before the library is looked at, so the feed exists even when no library is open and the
 * answer is 0. With a library, the podcast fields are added first, then the files, and last the
 * two URLs that tie each file to the feed.
 */
#include "ui/main/viewinfo/ScriptedPodcast.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <memory>
#include <vector>

#include "core/Clock.h"
#include "core/DateTime.h"
#include "core/ScopedLock.h"
#include "library/fields/FieldArray.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "system/log/LogScope.h"
#include "ui/main/viewinfo/PodcastViewInfos.h"

namespace fs = std::filesystem;

namespace {

constexpr char16_t kScriptedSite[] = u"https://podcasts.invalid/";

// Directory iteration has no fixed order, so the paths are sorted to give the same order on each
// run. A folder that cannot be opened sets the error code instead of throwing and yields no files.
std::vector<fs::path> FolderFiles(const CWString& strFolder)
{
    std::vector<fs::path> aFiles;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(strFolder.ToUtf8(), error)) {
        if (entry.is_regular_file(error))
            aFiles.push_back(entry.path());
    }
    std::sort(aFiles.begin(), aFiles.end());
    return aFiles;
}

} // namespace

int InstallScriptedPodcast(const CWString& strFolder)
{
    auto spFeeds = std::make_shared<CHVPodcastFeedList>();
    SHVPodcastFeed feed;
    feed.strUrl = kScriptedFeedUrl;
    feed.strName = kScriptedFeedName;
    feed.bLoaded = true;
    feed.nMaxTries = 3;
    feed.dUpdated = CDateTime::FromUnixTime(std::time(nullptr)).GetValue();
    feed.strDescription = u"Episodes of the scripted feed.";
    feed.strWebsite = kScriptedSite;
    // A fresh tick keeps IsPodcastFeedDue false for the first 60 seconds.
    feed.nRefreshedTick = CClock::Get().GetTickCount64();
    spFeeds->AddFeed(feed);
    SetPodcasting(spFeeds);
    HVDB* pDatabase = GetHVDB();
    if (!pDatabase)
        return 0;
    // The episodes' fields, which the podcasting engine asks of the library.
    pDatabase->GetFieldArray()->AddPodcastFields();
    CMediaInfoArray episodes(pDatabase);
    for (const fs::path& path : FolderFiles(strFolder))
        (void)pDatabase->GetMFDB()->AddFile(CWString::FromUtf8(path.string()), &episodes, kSavedInLibrary,
                                            kListModeAppend, false, false, kAnalyzeNew, 0, 0, 0, false);
    CScopedLock lock(pDatabase->GetLock());
    for (int i = 0; i < episodes.GetCount(); ++i) {
        CMediaFile* pFile = episodes.GetFileAt(i);
        if (!pFile)
            continue;
        // CHVPodcastFeedViewInfo::GetFiles depends on both values: "Feed URL" must equal the
        // feed's URL for the feed's list, and "Episode URL" must not be empty for "Downloaded
        // Podcasts".
        pFile->SetString(kViewInfoFeedUrl, kScriptedFeedUrl, false);
        pFile->SetString(u"Episode URL", CWString(kScriptedSite) + pFile->GetString(u"Name"), false);
    }
    LogLine(eLogGeneral, u"InstallScriptedPodcast", u"%s: %d episodes", kScriptedFeedName, episodes.GetCount());
    return episodes.GetCount();
}

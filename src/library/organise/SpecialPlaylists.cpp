// The lists the program fills or creates itself (recently imported, acquired, the stock
// smartlists) and the smartlist templates offered to the user.

#include <algorithm>

#include "core/Calendar.h"
#include "core/Clock.h"
#include "core/ScopedLock.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/organise/Playlist.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "system/modules/FieldNames.h"
#include "system/tools/ProductInfo.h"

namespace {

constexpr int kOptionRecentlyImported = 69;
constexpr int kOptionRecentlyAcquired = 70;
constexpr int kTextRecentlyImported = 21;
constexpr int kTextRecentlyAcquired = 23;

// Trimming a recent list: the newest files always stay, files younger than a week too, and
// a list with nothing younger than a month goes.
constexpr int kRecentKeepNewest = 50;
constexpr double kRecentKeepDays = 7.0;
constexpr double kRecentListLifeDays = 30.0;
// Lies above both limits, so a file without an import date can be trimmed and cannot keep a list
// alive. TrimRecentList also starts its search for the youngest file from it.
constexpr double kMissingImportAgeDays = 365.0;

struct SSmartlistTemplate {
    const char16_t* m_pszName;
    const char16_t* m_pszSearch;
};

// The names become map keys in GetDefaultSmartlists, so no two may be equal. The comment on that
// method in the header gives the number of entries and has to follow when one is added or removed.
constexpr SSmartlistTemplate kSmartlistTemplates[] = {
    {u"All Files (empty search)", u""},
    {u"Audio -- All", u"[media type]=[audio]"},
    {u"Audio -- Bitrate -- High bitrate tracks", u"[media type]=[audio] [bitrate]=>=160"},
    {u"Audio -- Bitrate -- Low bitrate tracks", u"[media type]=[audio] [bitrate]=<=64"},
    {u"Audio -- Duration -- Tracks longer than ten minutes", u"[media type]=[audio] [duration]=>600"},
    {u"Audio -- Duration -- Tracks shorter than one minute", u"[media type]=[audio] [duration]=<60"},
    {u"Audio -- Favorites -- All Favorites (4 and 5 rated)", u"[rating]=4-5 [media type]=[audio]"},
    {u"Audio -- Favorites -- Have not heard recently", u"[rating]=4-5 [last played]=>7d [media type]=[audio]"},
    {u"Audio -- Favorites -- Listened to today", u"[rating]=4-5 [last played]=<1d [media type]=[audio]"},
    {u"Audio -- Favorites -- One audio CD worth", u"[rating]=4-5 [media type]=[audio] ~sort=[Random] ~t=74"},
    {u"Audio -- Favorites -- One data CD worth", u"[rating]=4-5 [media type]=[audio] ~sort=[Random] ~s=650"},
    {u"Audio -- Random -- One audio CD worth", u"[media type]=[audio] ~sort=[Random] ~t=74"},
    {u"Audio -- Random -- One data CD worth", u"[media type]=[audio] ~sort=[Random] ~s=650"},
    {u"Audio -- Random -- One hour", u"[media type]=[audio] ~sort=[Random] ~t=60"},
    {u"Audio -- Recently Imported -- Imported this week",
     u"[media type]=[audio] [date imported]=<7d ~sort=[date imported]-d"},
    {u"Audio -- Recently Imported -- Imported today",
     u"[media type]=[audio] [date imported]=<1d ~sort=[date imported]-d"},
    {u"Audio -- Recently Imported -- Last 100 tracks", u"[media type]=[audio] ~sort=[date imported]-d ~n=100"},
    {u"Audio -- Task -- Empty properties",
     u"[media type]=[audio] ([album]=[] or [name]=[] or [artist]=[] or [genre]=[] or [track #]==0)"},
    {u"Audio -- Task -- Incomplete albums", u"[media type]=[audio] completealbum==0"},
    {u"Audio -- Task -- Needs audio analysis",
     u"[media type]=[audio] ([replay gain]==0 or [peak level]==0 or [bpm]==0 or [intensity]==0)"},
    {u"Audio -- Task -- No images", u"[media type]=[audio] imagefile=[]"},
    {u"Audio -- Task -- Not rated", u"[media type]=[audio] [rating]==0"},
    {u"Audio -- Task -- Possible duplicates", u"[media type]=[audio] ~dup=[artist],[name] ~sort=[artist],[name]"},
    {u"Audio -- Top Hits -- 100 most played", u"[media type]=[audio] ~sort=[number plays]-d ~n=100"},
    {u"Audio -- Top Hits -- Haven't heard for over a year", u"[media type]=[audio] [last played]=>1y"},
    {u"Audio -- Top Hits -- Listened to today", u"[media type]=[audio] [last played]=<1d"},
    {u"Image & Video -- All", u"[media type]=[image],[video]"},
    {u"Image & Video -- Large display size", u"[width]=>1024 [height]=>768 [media type]=[image],[video]"},
    {u"Image & Video -- Small display size", u"[width]=<320 [height]=<240 [media type]=[image],[video]"},
    {u"Image & Video -- Imported this week",
     u"[media type]=[image],[video] [date imported]=<7d ~sort=[date imported]-d"},
    {u"Image & Video -- Taken in the last 3 months", u"[media type]=[image],[video] [date]=<90d"},
    {u"Podcasts -- Audio Podcasts (sorted by Date)",
     u"[media type]=[audio] (-[feed url]=[] or [media sub type]=[Podcast]) ~sort=[date],[artist],[album]"},
    {u"Podcasts -- Audio Podcasts (sorted by Feed)",
     u"[media type]=[audio] (-[feed url]=[] or [media sub type]=[Podcast]) ~sort=[artist],[album],[track]"},
    {u"Podcasts -- Video Podcasts",
     u"[media type]=[video] (-[feed url]=[] or [media sub type]=[Podcast]) ~sort=[artist],[album],[track]"},
    {u"Podcasts -- Photo Podcasts",
     u"[media type]=[image] (-[feed url]=[] or [media sub type]=[Podcast]) ~sort=[artist],[album],[track]"},
    {u"Handheld -- Fill with audio (shuffled)", u"[media type]=[audio] ~sort=[Random] ~fill"},
    {u"Handheld -- 2GB Audio (shuffled)", u"[media type]=[audio] ~sort=[Random] ~s=2000"},
    {u"Handheld -- 5GB Video (shuffled)", u"[media type]=[video] ~sort=[Random] ~s=5000"},
    {u"Handheld -- 500 Photos (shuffled)", u"[media type]=[image] ~sort=[Random] ~n=500"},
    {u"Handheld -- 200 Most recent photos", u"[media type]=[image] ~sort=[Date] ~n=200"},
};

// Days since the file was imported; a file without a date counts as a year old. Both local
// dates take the bias in force now, so their difference is that of the seconds.
double GetImportAgeDays(CMediaInfoArray& list, int nIndex, int64_t nNowSeconds)
{
    // A null entry is treated like a file without a date.
    CMediaFile* pFile = list.GetFileAt(nIndex);
    const int64_t nImported = pFile ? pFile->GetInt64(kFieldDateImported) : 0;
    if (nImported == 0)
        return kMissingImportAgeDays;
    // Converted before dividing, so parts of a day count: 302400 seconds are 3.5 days. An import
    // date later than now gives a negative age, which counts as young.
    return static_cast<double>(nNowSeconds - nImported) / kSecondsPerDay;
}

} // namespace

// Finds the list by ID; the path matters only when the list has to be made. An existing list that
// was renamed or moved therefore stays where it is, but its search is replaced by strSearch.
// Returns the ID, or 0 when the list could not be made.
int CPlaylistsExDB::CreateDefaultSmartlist(const CWString& strPath, const CWString& strSearch, int nID)
{
    CRefPtr<CPlaylistEx> spPlaylist = GetPlaylistByID(nID);
    if (!spPlaylist) {
        CreatePlaylistByPath(strPath, PLAYLIST_KIND_SMARTLIST, 0, true, true, CRefPtr<CPlaylistEx>(), nID, true);
        // Looked up again instead of using the returned number, so success means that the list can
        // be found under the requested ID.
        spPlaylist = GetPlaylistByID(nID);
    }
    if (!spPlaylist)
        return 0;
    spPlaylist->SetProperty(u"Search", strSearch);
    spPlaylist->GetProperties().SetInt(u"Default Smartlist Version", 1);
    return spPlaylist->GetID();
}

void CPlaylistsExDB::AddFilesToSpecialList(std::span<CMediaFile* const> apFiles, const CWString& strName, int nID)
{
    if (apFiles.empty())
        return;
    // Held from the lookup to the last file, so no other thread that takes the lock can delete the
    // list in between. CreatePlaylistByPath takes the same lock again inside, so it must allow
    // nesting on one thread.
    CScopedLock lock(m_pDatabase->GetLock());
    // Found by ID and not by name, so a renamed list goes on being filled and no second one
    // appears.
    if (!GetPlaylistByID(nID))
        CreatePlaylistByPath(strName, PLAYLIST_KIND_PLAYLIST, 0, true, false, CRefPtr<CPlaylistEx>(), nID, true);
    CRefPtr<CPlaylistEx> spPlaylist = GetPlaylistByID(nID);
    // Also ends here when creation failed, or when the ID belongs to a smartlist or group, which
    // takes no files from here.
    if (!spPlaylist || spPlaylist->GetKind() != PLAYLIST_KIND_PLAYLIST)
        return;
    // Appending keeps the newest files at the end, the order TrimRecentList relies on when it
    // walks from the back.
    for (CMediaFile* pFile : apFiles)
        spPlaylist->AddFile(pFile, kPlaylistAppend, false);
}

void CPlaylistsExDB::OnFilesImported(std::span<CMediaFile* const> apFiles)
{
    // The option is read on each call, so switching it off stops the filling but leaves an
    // existing list in place. The text names the list only when it is first made.
    if (!apFiles.empty() && GetProductOption(kOptionRecentlyImported))
        AddFilesToSpecialList(apFiles, GetProductText(kTextRecentlyImported), kPlaylistRecentlyImported);
}

void CPlaylistsExDB::OnFileAcquired(CMediaFile* pFile)
{
    // The span points at this function's own parameter, so it is valid only until the call
    // returns.
    if (GetProductOption(kOptionRecentlyAcquired))
        AddFilesToSpecialList({&pFile, 1}, GetProductText(kTextRecentlyAcquired), kPlaylistRecentlyAcquired);
}

void CPlaylistsExDB::TrimRecentList(int nID, bool bDeleteNow)
{
    // Held from reading the files to writing them back; otherwise a file added meanwhile would be
    // lost when the trimmed copy replaces the list.
    CScopedLock lock(m_pDatabase->GetLock());
    CRefPtr<CPlaylistEx> spPlaylist = GetPlaylistByID(nID);
    // An ID that now belongs to a smartlist or group is left alone, even with bDeleteNow.
    if (!spPlaylist || spPlaylist->GetKind() != PLAYLIST_KIND_PLAYLIST)
        return;
    CMediaInfoArray files(m_pDatabase);
    spPlaylist->GetFiles(&files, true, false, nullptr);
    if (bDeleteNow) {
        DeletePlaylist(nID);
        return;
    }
    const int64_t nNow = CClock::Get().GetUnixTimeSeconds();
    double dYoungest = kMissingImportAgeDays;
    CWString strPreviousAlbum;
    // The count before trimming. It stays fixed so that the newest 50 are judged by their original
    // places while files are removed.
    const int nCount = files.GetCount();
    // From the newest back: older files stay while they complete the album kept after them.
    for (int i = nCount - 1; i >= 0; --i) {
        const double dAge = GetImportAgeDays(files, i, nNow);
        // Taken before the decision to remove, so it covers all files of the list.
        dYoungest = std::min(dYoungest, dAge);
        const CWString strAlbum = files.GetFieldByNameAt(i, kFieldAlbum);
        // With 60 files, indexes 10 to 59 stay whatever their age and 0 to 9 are judged by it.
        // With 50 or fewer the limit is 0 or below, and no file counts as old.
        const bool bOld = dAge >= kRecentKeepDays && i < nCount - kRecentKeepNewest;
        // An old file stays when the file after it was kept and has the same album, ignoring case,
        // so a whole run of one album survives together. Files without an album never match.
        const bool bSameAlbum = strPreviousAlbum.IsNotEmpty() && strAlbum.CompareNoCase(strPreviousAlbum) == 0;
        if (bOld && !bSameAlbum) {
            // Walking downwards keeps the indexes still to be visited valid after a removal.
            files.RemoveAt(i);
            // Ends the run: an old track further down is not kept for an album that was
            // interrupted by a removed file.
            strPreviousAlbum.Empty();
        } else {
            strPreviousAlbum = strAlbum;
        }
    }
    // Overrides the rule of the newest 50: a list whose files are all 40 days old is deleted
    // whole. An empty list goes too, as its youngest age is still 365; at exactly 30 days the list
    // stays.
    if (dYoungest > kRecentListLifeDays)
        DeletePlaylist(nID);
    else
        SetPlaylistFiles(nID, files, false);
}

void CPlaylistsExDB::GetDefaultSmartlists(CStringToStringMap& mapOut)
{
    mapOut.RemoveAll();
    for (const SSmartlistTemplate& entry : kSmartlistTemplates)
        mapOut.SetValue(entry.m_pszName, entry.m_pszSearch);
}

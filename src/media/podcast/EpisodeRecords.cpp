// The podcast episodes' library records: made when a feed is read, their fields from the
// episode and the tag templates, and the file's place once it is downloaded.

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <unordered_map>

#include "core/DateTime.h"
#include "core/ScopedLock.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/media/FileImageHelper.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/search/SortInfo.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "media/podcast/Podcast.h"
#include "media/podcast/PodcastFeed.h"
#include "media/podcast/PodcastScheduler.h"
#include "system/associations/FileAssociations.h"
#include "system/files/FileOps.h"
#include "system/files/PathText.h"
#include "system/log/LogScope.h"
#include "tools/tagging/FilePathRules.h"

namespace {

constexpr int kMaxPathLength = 259;
// Once a record of the feed has a track number this high, RenumberTracks numbers the feed's
// records again from 1 instead of counting on from it.
constexpr int kRenumberTrackLimit = 9000;

CWString HostOfUrl(const CWString& strUrl)
{
    const int nScheme = strUrl.Find(u"://");
    CWString strHost = nScheme >= 0 ? strUrl.MidFrom(nScheme + 3) : strUrl;
    // The path goes before the '@' is looked for, so an '@' in a path or query is not taken for
    // the end of a user name. The port goes last, because a password part may hold a colon too.
    strHost = strHost.SpanExcluding(u"/?#");
    const int nAt = strHost.ReverseFind(u'@');
    if (nAt >= 0)
        strHost = strHost.MidFrom(nAt + 1);
    return strHost.SpanExcluding(u":");
}

// A value from outside that goes into a path: one safe name, and no bracket that the path
// rules would read as a field.
CWString SafePathValue(const CWString& strValue)
{
    CWString strSafe = MakeSafePath(strValue, eSafeName);
    strSafe.ReplaceChar(u'[', u'(');
    strSafe.ReplaceChar(u']', u')');
    return strSafe;
}

// The two fields whose expanded text becomes part of a file path; ExpandTagTemplate passes the
// values it puts into them through SafePathValue.
bool IsPathTemplate(const CWString& strField)
{
    return strField.CompareNoCase(u"Directory") == 0 || strField.CompareNoCase(u"Filename") == 0;
}

// Tries a rename first and falls back to a copy, as a rename fails between two file systems. The
// result is true once the target is complete, even if the source could not be removed after the
// copy. The copy refuses a target that already exists.
bool MoveFileTo(const CWString& strFrom, const CWString& strTo)
{
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(strTo.ToUtf8()).parent_path(), error);
    // This call sets the error anew, so a failure to create the folders shows up here as a failed
    // rename.
    std::filesystem::rename(strFrom.ToUtf8(), strTo.ToUtf8(), error);
    if (!error)
        return true;
    std::filesystem::copy_file(strFrom.ToUtf8(), strTo.ToUtf8(), error);
    if (error)
        return false;
    std::filesystem::remove(strFrom.ToUtf8(), error);
    return true;
}

} // namespace

// False also when the episode has no feed. WriteRecordFields asks this before it lets the feed's
// own tags replace what a template produced.
bool CPodcastEpisode::HasExplicitTagTemplate(const CWString& strField) const
{
    std::shared_ptr<CPodcastFeed> spFeed = GetFeed();
    return spFeed && !IsTagTemplateUnset(spFeed->GetTagTemplate(strField, false));
}

// Copies the template's plain text and replaces each known [placeholder]; an unknown one stays as
// written. With a feed named "News", "[feed] - [foo]" gives "News - [foo]". Without a feed the
// result is empty, which ApplyTagTemplate takes as nothing to write.
CWString CPodcastEpisode::ExpandTagTemplate(const CWString& strField)
{
    std::shared_ptr<CPodcastFeed> spFeed = GetFeed();
    if (!spFeed)
        return CWString();
    const CWString strTemplate = spFeed->GetTagTemplate(strField, true);
    const bool bPath = IsPathTemplate(strField);
    HVDB* pDatabase = GetHVDB();
    CMediaFile* pRecord = nullptr;
    if (pDatabase) {
        // UpdateRecord reaches this through WriteRecordFields with the same lock already held, so
        // the lock must let its own thread take it again.
        CScopedLock lock(pDatabase->GetLock());
        pRecord = GetRecord(false);
    }
    const CDateTime dateValue(date);
    // One pass from the start: a value put in is never read again as a placeholder.
    CWString strResult;
    int nPos = 0;
    while (nPos < strTemplate.GetLength()) {
        const int nOpen = strTemplate.Find(u'[', nPos);
        const int nClose = nOpen >= 0 ? strTemplate.Find(u']', nOpen) : -1;
        // An opening bracket with no closing one after it is plain text, and so is the rest of the
        // template.
        if (nOpen < 0 || nClose < 0) {
            strResult += strTemplate.MidFrom(nPos);
            break;
        }
        strResult += strTemplate.Mid(nPos, nOpen - nPos);
        const CWString strName = strTemplate.Mid(nOpen, nClose - nOpen + 1);
        CWString strValue;
        bool bKnown = true;
        static constexpr const char16_t* kRecordFields[][2] = {
            {u"[genre]", u"Genre"}, {u"[artist]", u"Artist"},   {u"[album]", u"Album"},
            {u"[name]", u"Name"},   {u"[comment]", u"Comment"}, {u"[composer]", u"Composer"},
        };
        const auto* pRecordField = std::find_if(std::begin(kRecordFields), std::end(kRecordFields),
                                                [&](const auto& pair) { return strName == pair[0]; });
        // Without a record, a record placeholder such as [genre] matches none of the later names
        // either, so it stays in the result as literal text.
        if (pRecordField != std::end(kRecordFields) && pRecord)
            strValue = pRecord->GetString(pRecordField[0][1]);
        else if (strName == u"[feed]")
            strValue = spFeed->name;
        else if (strName == u"[description]")
            strValue = description;
        else if (strName == u"[date]")
            strValue = dateValue.Format(u"%x");
        else if (strName == u"[ymd]")
            strValue = dateValue.Format(u"%Y-%m-%d");
        else if (strName == u"[time]")
            strValue = dateValue.Format(u"%X");
        else if (strName == u"[title]")
            strValue = title;
        else if (strName == u"[site]")
            strValue = HostOfUrl(spFeed->GetUrl());
        else if (strName == u"[category]")
            strValue = spFeed->GetCategory();
        else
            bKnown = false;
        // Just the inserted value is made safe; the template's own text passes unchanged, so a
        // separator written in a Directory template still divides folders.
        if (bKnown)
            strResult += bPath ? SafePathValue(strValue) : strValue;
        else
            strResult += strName;
        nPos = nClose + 1;
    }
    return strResult;
}

// An empty expansion or a lone "-" leaves the field as it is, so a template of "-" keeps the value
// the record already has.
void CPodcastEpisode::ApplyTagTemplate(CMediaFile* pRecord, const CWString& strField)
{
    const CWString strValue = ExpandTagTemplate(strField);
    if (strValue.IsEmpty() || strValue == u"-")
        return;
    (void)pRecord->SetString(strField, strValue, false);
}

// Returns an empty path when there is no podcast or record, and UpdateRecord then leaves the file
// where it is.
CWString CPodcastEpisode::MakeTargetPath(CMediaFile* pRecord)
{
    const CWString strDirectory = ExpandTagTemplate(u"Directory");
    CWString strName = ExpandTagTemplate(u"Filename");
    // The name must stay a single path part, and separators can still come from the template's own
    // text: "News/Today" becomes "News-Today".
    strName.ReplaceChar(u'\\', u'-');
    strName.ReplaceChar(u'/', u'-');
    CWString strResult;
    if (!podcast || !pRecord)
        return strResult;
    const CWString strCurrent = pRecord->GetString(u"Filename");
    (void)BuildFilePathFromRules(podcast->repository, strResult, strCurrent, pRecord, strDirectory, strName,
                                 pRecord->GetString(u"File Type"), true, false, kMaxPathLength, false);
    return strResult;
}

// Writes the fields under the library's lock, and for a new download then moves the file with the
// lock released and takes it again to store the new path. Without a feed, database or record
// nothing happens.
void CPodcastEpisode::UpdateRecord(bool bNewDownload)
{
    std::shared_ptr<CPodcastFeed> spFeed = GetFeed();
    HVDB* pDatabase = GetHVDB();
    if (!spFeed || !pDatabase)
        return;
    CMediaFile* pRecord = nullptr;
    {
        CScopedLock lock(pDatabase->GetLock());
        pRecord = GetRecord(false);
        if (!pRecord)
            return;
        WriteRecordFields(pRecord, *spFeed, bNewDownload);
    }
    if (!bNewDownload)
        return;
    // The downloaded file moves to its place by the templates (built without the library's
    // lock); where it cannot, it stays where it is.
    const CWString strDownloaded = pRecord->GetString(u"Filename");
    const CWString strTarget = MakeTargetPath(pRecord);
    // A target equal to the present path is no move, so the file is not renamed or copied onto
    // itself.
    const bool bMoved = strTarget.IsNotEmpty() && strTarget != strDownloaded && MoveFileTo(strDownloaded, strTarget);
    CScopedLock lock(pDatabase->GetLock());
    // The record may have been removed or replaced while the lock was free for the move, so the
    // pointer is used for writing only if the look-up still gives the same one.
    if (GetRecord(false) != pRecord)
        return;
    if (bMoved)
        (void)pRecord->SetString(u"Filename", strTarget, true);
    // The feed's cover art (a checked local picture) becomes the episode's picture; an
    // episode's own image address is not fetched unchecked.
    const CWString strImage = itunesImage.IsNotEmpty() ? itunesImage : spFeed->image;
    if (strImage.StartsWith(u"/", ECase::Sensitive))
        (void)CFileImageHelper(pDatabase).SetFileImage(pRecord, strImage, nullptr, true, false, true, true);
}

// Templates are applied first, then the feed's own tags over them; Album, Artist, Comment and Name
// keep the template's value where one was set explicitly. The caller holds the library's lock.
void CPodcastEpisode::WriteRecordFields(CMediaFile* pRecord, CPodcastFeed& feed, bool bNewDownload)
{
    const CPodcastFeed* spFeed = &feed;
    (void)pRecord->SetString(u"Feed URL", spFeed->GetUrl(), false);
    (void)pRecord->SetString(u"Episode URL", url, false);
    (void)pRecord->SetString(u"Media Sub Type", u"Podcast", false);
    (void)pRecord->SetDateTime(u"Date", date, false);
    // The order counts: a template is expanded against what the record holds at that moment, so a
    // Name template with [artist] reads the Artist after its own template was applied.
    for (const char16_t* pszField : {u"Genre", u"Artist", u"Album", u"Name", u"Composer", u"Comment"})
        ApplyTagTemplate(pRecord, pszField);
    if (!HasExplicitTagTemplate(u"Album") && spFeed->title.IsNotEmpty())
        (void)pRecord->SetString(u"Album", spFeed->title, false);
    if (itunesAuthor.IsNotEmpty()) {
        if (!HasExplicitTagTemplate(u"Artist"))
            (void)pRecord->SetString(u"Artist", itunesAuthor, false);
        (void)pRecord->SetString(u"Composer", itunesAuthor, false);
    }
    (void)pRecord->SetString(u"Description",
                             itunesSummary.IsNotEmpty() ? itunesSummary : pRecord->GetString(u"Comment"), false);
    if (itunesSubtitle.IsNotEmpty()) {
        if (!HasExplicitTagTemplate(u"Comment"))
            (void)pRecord->SetString(u"Comment", itunesSubtitle, false);
        // A title under 10 characters, such as "Ep 12", gives way to the subtitle. The episode's
        // own title changes too, so a [title] in the path that MakeTargetPath builds afterwards
        // expands to the subtitle.
        if (title.GetLength() < 10 && !HasExplicitTagTemplate(u"Name")) {
            title = itunesSubtitle;
            (void)pRecord->SetString(u"Name", itunesSubtitle, false);
        }
    }
    if (itunesKeywords.IsNotEmpty()) {
        CWString strKeywords = itunesKeywords;
        // The comma with a blank goes first: "news, tech" becomes "news;tech", where replacing the
        // bare comma first would leave a blank before "tech".
        strKeywords.Replace(u", ", u";");
        strKeywords.Replace(u",", u";");
        (void)pRecord->SetString(u"Keywords", strKeywords, false);
    }
    // The feed's duration just fills a gap; one already in the record is kept.
    if (itunesDuration.IsNotEmpty() && pRecord->IsFieldEmpty(u"Duration"))
        (void)pRecord->SetInt64(u"Duration", ParseEpisodeDuration(itunesDuration), false);
    const CWString strImage = itunesImage.IsNotEmpty() ? itunesImage : spFeed->image;
    // For a new download UpdateRecord deals with the picture itself, after the file has been
    // moved.
    if (strImage.IsNotEmpty() && !bNewDownload)
        (void)pRecord->SetString(u"Image File", strImage, false);
}

// The Feed URL that WriteRecordFields stores is what ties a record to its feed. Without a database
// the list is left as it was.
void CPodcastFeed::GetLibraryFiles(CMediaInfoArray& files)
{
    HVDB* pDatabase = GetHVDB();
    if (!pDatabase)
        return;
    const CWString strField = u"Feed URL";
    CMediaInfoArray::FillFromFileMap(files, pDatabase->GetFileMap(),
                                     kEpisodeInLibrary | kEpisodeDeleted | kEpisodeRecord | kEpisodeKeepForever,
                                     &strField, &url);
}

void CPodcastFeed::RemoveAnnouncedRecords()
{
    HVDB* pDatabase = GetHVDB();
    if (!pDatabase)
        return;
    CMediaInfoArray files(pDatabase);
    GetLibraryFiles(files);
    CScopedLock lock(pDatabase->GetLock());
    for (int i = 0; i < files.GetCount(); ++i) {
        CMediaFile* pRecord = files.GetFileAt(i);
        // The comparison is for equality: a record with any further flag inside kSavedLastingMask
        // stays.
        if (pRecord && (pRecord->GetSavedFlags() & kSavedLastingMask) == kEpisodeRecord)
            (void)pDatabase->GetFileMap()->RemoveFile(pRecord, false);
    }
}

// Matches the feed's episodes with their library records by address, creates the missing records,
// then has RenumberTracks bring flags and track numbers up to date. Returns whether anything
// changed.
bool CPodcastFeed::UpdateDB(bool bNotify)
{
    CLogScope scope(eLogPodcast, u"CPodcastFeed::UpdateDB");
    std::lock_guard feedLock(m_lock);
    scope.Log(u"URL: %s", RedactUrl(url));
    HVDB* pDatabase = GetHVDB();
    // A feed not yet loaded must stop here: RenumberTracks clears kEpisodeRecord from records
    // whose episode it cannot find.
    if (!pDatabase || !IsPodcastLibraryWritable() || !loaded)
        return false;
    // The feed's lock is taken before the library's; code that needs both must keep this order, or
    // two threads could wait on each other.
    CScopedLock lock(pDatabase->GetLock());
    CMediaInfoArray files(pDatabase);
    GetLibraryFiles(files);
    std::unordered_map<std::u16string, int> mapByUrl;
    for (int i = 0; i < files.GetCount(); ++i) {
        CWString strEpisodeUrl = files.GetFieldByNameAt(i, u"Episode URL");
        strEpisodeUrl.MakeLower();
        // Keys are in lower case, as in the look-up below. Where two records share an address, the
        // first one stays in the map.
        mapByUrl.emplace(std::u16string(strEpisodeUrl.View()), i);
    }
    bool bChanged = false;
    for (const auto& spEpisode : episodes) {
        CWString strKey = spEpisode->GetUrl();
        strKey.MakeLower();
        const auto it = mapByUrl.find(std::u16string(strKey.View()));
        if (it != mapByUrl.end()) {
            CMediaFile* pRecord = files.GetFileAt(it->second);
            if (pRecord) {
                // A known episode takes over its record's key and date, and the record's fields
                // are not written again. RenumberTracks relies on the key to see that the two
                // belong together.
                spEpisode->fileKey = pRecord->GetKey();
                spEpisode->date = pRecord->GetDateTime(u"Date");
            }
            continue;
        }
        CMediaFile* pRecord = pDatabase->GetFileMap()->CreateFile(kSourceLibrary, kEpisodeRecord);
        if (!pRecord)
            continue;
        spEpisode->fileKey = pRecord->GetKey();
        // Filename holds the episode's address at first; RenumberTracks compares it with Episode
        // URL to recognise a record that still has no file of its own.
        const CWString strType = spEpisode->GetFileType();
        (void)pRecord->SetString(u"Filename", spEpisode->GetUrl(), false);
        (void)pRecord->SetString(u"File Type", strType, false);
        (void)pRecord->SetString(u"Media Type", GetExtensionDescriptionType(strType), false);
        (void)pRecord->SetInt64(u"File Size", spEpisode->GetSize(), false);
        spEpisode->UpdateRecord(false);
        // Appended so that RenumberTracks gives the new record a number as well.
        files.Append(pRecord->GetKey());
        bChanged = true;
    }
    // The call stands on the left of the ||, so it runs even when records were already added.
    bChanged = RenumberTracks(files) || bChanged;
    scope.Log(u"%d episodes, %d records", static_cast<int>(episodes.size()), files.GetCount());
    if (bChanged && bNotify && podcast && podcast->GetScheduler())
        podcast->GetScheduler()->RequestUpdate();
    return bChanged;
}

// Walks the feed's records in sorted order, corrects their flags and makes the track numbers rise
// without large gaps, changing as few numbers as it can below kRenumberTrackLimit.
bool CPodcastFeed::RenumberTracks(CMediaInfoArray& files)
{
    HVDB* pDatabase = GetHVDB();
    if (!pDatabase)
        return false;
    int nMaxTrack = 0;
    for (int i = 0; i < files.GetCount(); ++i) {
        if (CMediaFile* pRecord = files.GetFileAt(i))
            nMaxTrack = std::max(nMaxTrack, pRecord->GetInt(u"Track #"));
    }
    CSortInfo sort(pDatabase);
    sort.AddFieldColumn(u"Date", false);
    sort.AddFieldColumn(u"Name", false);
    sort.AddFieldColumn(u"Track #", false);
    files.Sort(sort, false);
    bool bChanged = false;
    int nLast = 0;
    for (int i = 0; i < files.GetCount(); ++i) {
        CMediaFile* pRecord = files.GetFileAt(i);
        if (!pRecord)
            continue;
        uint32_t nFlags = pRecord->GetSavedFlags();
        const CWString strEpisodeUrl = pRecord->GetString(u"Episode URL");
        std::shared_ptr<CPodcastEpisode> spEpisode = FindEpisode(strEpisodeUrl);
        // The key is compared too: of two records with the same address, just the one its episode
        // points to counts as the feed's.
        if (spEpisode && spEpisode->fileKey == pRecord->GetKey()) {
            nFlags |= kEpisodeRecord;
        } else {
            nFlags &= ~kEpisodeRecord;
            if (pRecord->GetString(u"Filename") == strEpisodeUrl)
                nFlags &= ~kEpisodeDeleted;
        }
        // Writing only a real difference keeps bChanged false when the feed brought nothing new.
        if (nFlags != pRecord->GetSavedFlags()) {
            (void)pRecord->SetSavedFlags(nFlags, true);
            bChanged = true;
        }
        // A record with none of the three flags gets no number and leaves nLast alone, so it makes
        // no gap.
        if ((nFlags & (kEpisodeInLibrary | kEpisodeDeleted | kEpisodeRecord)) == 0)
            continue;
        const int nTrack = pRecord->GetInt(u"Track #");
        // A number is kept if it is above the last one by at most 10; the first may be any
        // positive number. Tracks 1, 2, 2, 30, 4 become 1, 2, 3, 4, 5: the second 2 does not rise,
        // 30 is beyond 3 + 10, and 4 no longer exceeds 4. From kRenumberTrackLimit on, every
        // number reaching this test is replaced.
        if (nMaxTrack >= kRenumberTrackLimit || nTrack <= nLast || (nLast != 0 && nTrack > nLast + 10)) {
            (void)pRecord->SetInt64(u"Disc #", 0, false);
            (void)pRecord->SetInt64(u"Track #", nLast + 1, false);
            ++nLast;
            bChanged = true;
        } else {
            nLast = nTrack;
        }
    }
    return bChanged;
}

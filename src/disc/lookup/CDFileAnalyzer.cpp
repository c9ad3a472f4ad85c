/*
 * Classifies the disc in an optical drive, turns its audio tracks, Video CD titles or DVD entry
 * into library records, and looks up or submits their details at Kordex. CCDDiscAnalyzer chooses
 * per drive between a fresh CCDFileAnalyzer and the analyser it wraps, while StartDiscAction runs
 * the same analysis as a task, on its own thread or in place. Analyze first settles m_DiskType,
 * because the track listing and the video import that follow both branch on it. Records are found
 * again by file name, so a known disc keeps its tags. The state maps, keyed by volume id, carry
 * from one analysis to the next whether a disc was already looked up.
 */
#include "disc/lookup/CDFileAnalyzer.h"

#include <map>
#include <mutex>

#include "app/core/Flavor.h"
#include "app/core/HVCore.h"
#include "app/core/ToolsCore.h"
#include "core/ScopedLock.h"
#include "disc/dvd/DVDRipManager.h"
#include "disc/lookup/CDInformationDlg.h"
#include "disc/lookup/CdManager.h"
#include "disc/lookup/Kordex.h"
#include "disc/lookup/KordexMatchDlg.h"
#include "disc/lookup/VideoCDTitles.h"
#include "library/databases/RemovableDB.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/base/Time.h"
#include "platform/volumes/VolumeProvider.h"
#include "platform/window/UiThread.h"
#include "playback/zones/PlayerCore.h"
#include "system/commands/HVCommand.h"
#include "system/files/DVDPaths.h"
#include "system/files/FileOps.h"
#include "system/log/LogScope.h"
#include "system/modules/FieldNames.h"
#include "system/modules/IToolsMessageBox.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "system/threads/ThreadNotificationWindow.h"
#include "system/tools/Dialogs.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"
#include "tools/coverart/CoverArtBackgroundThread.h"
#include "ui/main/commands/OtherCommandHandler.h"
#include "ui/main/jobpages/JobServices.h"

namespace {

// With a poll each 100 ms this gives GetVolumeID about 30 further tries after its first one.
constexpr int kVolumeIdWaitMs = 3000;
constexpr int kVolumeIdPollMs = 100;
constexpr int kBusyDelayMs = 2000;
// Goes out with HVC_UPDATE_VIEW wherever this code asks the disc views to refresh.
constexpr intptr_t kUpdateDiscViews = 24;
// Audio CDs play 75 sectors a second. The integer division drops the rest: 18050 sectors give 240
// s, not 240.67.
constexpr int kCDSectorsPerSecond = 75;
// Bits of the lookup's option word: several matches are the user's to choose from, a failed
// lookup is told to the user, and noted in the log.
constexpr int kLookupChooseMatch = 0x08;
constexpr int kLookupReportFailure = 0x10;
constexpr int kLookupLogFailure = 0x20;

// bDefault counts twice: when the preferences key cannot be opened, and as the fallback handed to
// ReadInt. Any stored value other than 0 reads as true.
bool ReadPreferenceFlag(const char16_t* pszName, bool bDefault)
{
    CSettingsKey preferences;
    return preferences.Open(kPreferencesKeyName) ? preferences.ReadInt(pszName, bDefault ? 1 : 0) != 0 : bDefault;
}

// Both maps are keyed by volume id and guarded by the one lock. A missing id means state 0 in
// analyzeState and "not edited" in edited.
struct SDiscStates {
    std::mutex lock;
    std::map<uint32_t, int> analyzeState;
    std::map<uint32_t, int> edited;
};

// The static is built on first use, which C++ makes safe across threads. Callers must take the
// lock before they touch the maps, as this function does not.
SDiscStates& States()
{
    static SDiscStates s_states;
    return s_states;
}

// Null while there is no library, so callers test the result before asking for a serial or setting
// a name.
CRemovableDB* Removable()
{
    HVDB* pLibrary = GetHVDB();
    return pLibrary ? pLibrary->GetRMDB() : nullptr;
}

// The drive's own volume, read alone: listing every volume of the machine asks udev about
// each device, which costs an analysis more than all of its tracks.
bool ReadMountedDisc(const CWString& strDrive, SVolumeInfo& volume)
{
    // A volume that can be read but has no mount point counts as not mounted, since the callers
    // build their folder paths from the mount point.
    return GetVolumeProvider().ReadVolume(strDrive, volume) && volume.m_strMountPoint.IsNotEmpty();
}

// The English text is accepted beside the translated one, so a record that holds the English words
// still counts as unknown when Translate gives other words. An empty album is unknown too.
bool IsUnknownAlbum(const CWString& strAlbum)
{
    return strAlbum.IsEmpty() || strAlbum == UnknownAlbumText() || strAlbum == u"Unknown Album";
}

} // namespace

// The library's serial is preferred, and the drive is opened only when that is 0. Close is paired
// with a successful Open, so the function needs no open drive beforehand, unlike GetVolumeID,
// which reads the table of contents from a manager that is already open.
uint32_t GetDriveVolumeId(ICdManager& cd, const CWString& strDrive)
{
    CRemovableDB* pRemovable = Removable();
    uint32_t nVolumeId = pRemovable ? pRemovable->GetDriveSerial(strDrive) : 0;
    SCdToc toc;
    if (nVolumeId == 0 && cd.Open(strDrive) == 0) {
        nVolumeId = cd.GetToc(toc) ? ComputeCdDiscId(toc) : 0;
        cd.Close();
    }
    return nVolumeId;
}

CWString UnknownAlbumText()
{
    return Translate(u"Unknown Album");
}

int GetDiscAnalyzeState(uint32_t nVolumeId)
{
    std::lock_guard lock(States().lock);
    const auto it = States().analyzeState.find(nVolumeId);
    return it == States().analyzeState.end() ? 0 : it->second;
}

// State 0 removes the entry instead of storing it, so the map holds just the discs with a state,
// and GetDiscAnalyzeState answers 0 for the rest.
void SetDiscAnalyzeState(uint32_t nVolumeId, int nState)
{
    std::lock_guard lock(States().lock);
    if (nState == 0)
        States().analyzeState.erase(nVolumeId);
    else
        States().analyzeState[nVolumeId] = nState;
}

bool IsDiscEdited(uint32_t nVolumeId)
{
    std::lock_guard lock(States().lock);
    const auto it = States().edited.find(nVolumeId);
    return it != States().edited.end() && it->second != 0;
}

// Clearing the mark stores 0 rather than erasing the id; IsDiscEdited treats both alike.
void SetDiscEdited(uint32_t nVolumeId, bool bEdited)
{
    std::lock_guard lock(States().lock);
    States().edited[nVolumeId] = bEdited ? 1 : 0;
}

void ResetDiscStates()
{
    std::lock_guard lock(States().lock);
    States().analyzeState.clear();
    States().edited.clear();
}

// The manager is held by reference and must outlive the analyser. The default wait is a real
// Sleep, which blocks the calling thread.
CCDFileAnalyzer::CCDFileAnalyzer(ICdManager& cdManager)
    : m_fnWait([](int nMs) { Sleep(static_cast<DWORD>(nMs)); }), m_cd(cdManager)
{
}

// Runs the steps in a fixed order: type, audio tracks, video import. The m_b... option flags must
// be set before the call; the result fields are reset here, so an analyser can be used again.
int CCDFileAnalyzer::Analyze(const CWString& strDrive, const CWString& strPath, CMediaInfoArray& files)
{
    CLogScope scope(eLogGeneral, u"CCDFileAnalyzer::Analyze");
    // Stays 0 while the analysis runs and becomes 1 at its end, whatever was found.
    m_bAnalyzed = 0;
    m_strDrive = strDrive;
    m_strPath = strPath;
    m_DiskType = kDiskTypeEmpty;
    m_bTracksAdded = 0;
    bool bDriveIsOpen = false;
    (void)DetermineDiskType(strDrive, true, bDriveIsOpen);
    LogLine(eLogGeneral, u"CCDFileAnalyzer::Analyze",
            u"after DetermineDiskType, m_strDrive=%s, bDriveIsOpen=%d, m_DiskType=%d", m_strDrive, bDriveIsOpen ? 1 : 0,
            m_DiskType);
    if (m_bAddDiscTracks)
        AddTracksFromCD(strDrive, files, bDriveIsOpen);
    // A video disc is imported only as a whole, so a path below the disc skips this step.
    if ((m_DiskType == kDiskTypeVideoCD || m_DiskType == kDiskTypeDVD) && m_strPath.IsEmpty())
        ImportVideoDisc(strDrive, files);
    // Reached with an open drive only when m_bAddDiscTracks is off: otherwise AddTracksFromCD has
    // closed the drive and cleared the flag.
    if (bDriveIsOpen)
        m_cd.Close();
    m_bAnalyzed = 1;
    return 1;
}

// Works in two stages: the drive tells empty, audio or other, then the mounted file system may
// refine that. If the drive cannot be opened, the type stays kDiskTypeOther and the file system is
// still examined. With bKeepOpen on, a successfully opened drive is left open, also when it is
// empty, and bDriveIsOpen tells the caller to close it.
int CCDFileAnalyzer::DetermineDiskType(const CWString& strDrive, bool bKeepOpen, bool& bDriveIsOpen)
{
    m_DiskType = kDiskTypeOther;
    bDriveIsOpen = false;
    if (m_cd.Open(strDrive) == 0) {
        bDriveIsOpen = true;
        if (!m_cd.IsMediaPresent())
            m_DiskType = kDiskTypeEmpty;
        else if (m_cd.IsAudioDisc())
            m_DiskType = kDiskTypeAudio;
        if (!bKeepOpen) {
            m_cd.Close();
            bDriveIsOpen = false;
        }
    }
    if (m_DiskType == kDiskTypeEmpty)
        return m_DiskType;
    // A disc's file system is mounted: a DVD or Video CD by its folders; an audio CD with a
    // data session (whose first entry is no ".cda" track) is mixed.
    SVolumeInfo volume;
    // Without a mounted file system the drive's answer stands, which is how a plain audio CD stays
    // kDiskTypeAudio.
    if (!ReadMountedDisc(strDrive, volume))
        return m_DiskType;
    const CWString strRoot = volume.m_strMountPoint + u"/";
    // The order decides: video folders win over audio tracks, so a disc with both audio and
    // VIDEO_TS is a DVD. Only an audio disc with neither kind of video folder becomes mixed; a
    // mounted data disc stays kDiskTypeOther.
    if (FindIfoOrBackup(strRoot + u"VIDEO_TS", u"VIDEO_TS.IFO").IsNotEmpty())
        m_DiskType = kDiskTypeDVD;
    else if (IsVideoCDRoot(strRoot))
        m_DiskType = kDiskTypeVideoCD;
    else if (m_DiskType == kDiskTypeAudio)
        m_DiskType = kDiskTypeMixed;
    return m_DiskType;
}

// Gathers this disc's entries in a list of its own, so that the submission and the cover search
// below do not touch what the caller's list already held. That list is appended at the end.
void CCDFileAnalyzer::ImportVideoDisc(const CWString& strDrive, CMediaInfoArray& files)
{
    CLogScope scope(eLogGeneral, u"CCDFileAnalyzer::ImportVideoDisc");
    CMediaInfoArray disc(GetHVDB());
    if (m_DiskType == kDiskTypeVideoCD) {
        ImportVideoCD(strDrive, disc);
    } else if (CMediaFile* pEntry = MakeDVDRecord(strDrive)) {
        // The entry is read from the disc each time: looking it up again needs nothing more.
        disc.Append(pEntry->GetKey());
    } else if (IsUiThread()) {
        const CWString strKind = Translate(u"DVD");
        ShowMessageBox(
            CWString::FormatNew((Translate(u"The %s cannot be accessed.\r\n") +
                                 Translate(u"Either your system is missing some components for playing %s video,\r\n") +
                                 Translate(u"or another application is currently using those components."))
                                    .GetString(),
                                strKind, strKind),
            Translate(u"Error"));
    }
    scope.Log(u"%d entries, submit=%d, lookup again=%d", disc.GetCount(), m_bSubmit, m_bLookupAgain);
    // The call comes after the import because it sends the records just made or refreshed. On a
    // task thread a failed submission shows no box.
    if (m_bSubmit && disc.GetCount() > 0 && !SubmitDVDInformation(disc) && IsUiThread())
        ShowMessageBox(Translate(u"Failed to connect to Kordex server."), Translate(u"Information"));
    CMediaFile* pFirst = disc.GetCount() > 0 ? disc.GetFileAt(0) : nullptr;
    // A cover search starts only for a DVD whose first entry has no "Image File" yet, and only
    // while the preference, on by default, allows it.
    if (m_DiskType == kDiskTypeDVD && pFirst && pFirst->GetString(u"Image File").IsEmpty() &&
        ReadPreferenceFlag(u"Ripping - Get Cover Art After Ripping", true))
        CCoverArtLookupThread::Launch(disc, false, false);
    files.Append(disc);
}

// Entries whose file name is no DVD name are passed over, so a mixed list may be handed in.
bool CCDFileAnalyzer::SubmitDVDInformation(CMediaInfoArray& files)
{
    std::vector<CMediaFile*> apEntries;
    for (int i = 0; i < files.GetCount(); ++i) {
        CMediaFile* pFile = files.GetFileAt(i);
        if (pFile && IsDVDFilename(pFile->GetString(kFieldFilename)))
            apEntries.push_back(pFile);
    }
    std::vector<int> anSent;
    const CWString strDocument = BuildKordexVideoRequest(apEntries, anSent);
    // anSent tells which entries went into the request; when it is empty the service is not
    // contacted and the result is false.
    const bool bSent = !anSent.empty() && KordexSubmitRequest(nullptr, strDocument);
    LogLine(eLogGeneral, u"CCDFileAnalyzer::SubmitDVDInformation", u"%d of %d files sent: %s",
            static_cast<int>(anSent.size()), files.GetCount(), CWString(bSent ? u"taken" : u"not taken"));
    return bSent;
}

// Finds or makes one record per title under the library lock. An existing record keeps its name
// and album, and just its duration is written anew. Without a library or a mounted volume nothing
// is added.
void CCDFileAnalyzer::ImportVideoCD(const CWString& strDrive, CMediaInfoArray& files)
{
    CLogScope scope(eLogGeneral, u"CCDFileAnalyzer::ImportVideoCD");
    HVDB* pLibrary = GetHVDB();
    SVolumeInfo volume;
    if (!pLibrary || !ReadMountedDisc(strDrive, volume))
        return;
    const CWString strRoot = volume.m_strMountPoint + u"/";
    const CWString strVolume = volume.m_strLabel.IsNotEmpty() ? volume.m_strLabel : Translate(u"Video Volume");
    const std::vector<SVideoCDTitle> aTitles = ListVideoCDTitles(strRoot);
    // Taken after the titles are listed, so the library is not locked during that listing. It
    // covers the search and the creation together, so another thread that takes the same lock
    // cannot add the same title in between.
    CScopedLock lock(pLibrary->GetLock());
    for (size_t i = 0; i < aTitles.size(); ++i) {
        // Titles count from 1, the list from 0: the entry at index 0 is title 1.
        const int nTitle = static_cast<int>(i) + 1;
        const CWString strName = MakeVideoCDTitleName(strRoot, strVolume, nTitle);
        CMediaFile* pTitle = pLibrary->GetMFDB()->FindFile(strName, kSavedCD);
        if (!pTitle) {
            pTitle = pLibrary->GetFileMap()->CreateFile(kSourceLibrary, kSavedCD);
            if (!pTitle)
                continue;
            (void)pTitle->SetString(kFieldFilename, strName, false);
            (void)pTitle->SetString(kFieldFileType, u"vcd", false);
            (void)pTitle->SetString(kFieldMediaType, u"Video", false);
            (void)pTitle->SetInt64(kFieldTrackNumber, nTitle, false);
            (void)pTitle->SetString(kFieldName, CWString::FormatNew(u"%s %d", Translate(u"Title"), nTitle), false);
            (void)pTitle->SetString(kFieldAlbum, strVolume, false);
        }
        (void)pTitle->SetString(kFieldDuration, CWString::FormatNew(u"%d", aTitles[i].nSeconds), false);
        files.Append(pTitle->GetKey());
    }
    scope.Log(u"%d titles on %s", static_cast<int>(aTitles.size()), strVolume);
    if (aTitles.empty() && IsUiThread())
        ShowMessageBox(
            CWString::FormatNew((Translate(u"The %s cannot be accessed.\r\n") +
                                 Translate(u"Either your system is missing some components for playing %s video,\r\n") +
                                 Translate(u"or another application is currently using those components."))
                                    .GetString(),
                                Translate(u"Video CD"), Translate(u"Video CD")),
            Translate(u"Error"));
}

// Takes over a drive that is already open, or opens it itself, and in both cases leaves it closed.
// If the drive cannot be opened, it returns with bDriveIsOpen still false and the list unchanged.
void CCDFileAnalyzer::AddTracksFromCD(const CWString& strDrive, CMediaInfoArray& files, bool& bDriveIsOpen)
{
    CLogScope scope(eLogGeneral, u"CCDFileAnalyzer::AddTracksFromCD");
    const int nOpenError = bDriveIsOpen ? 0 : m_cd.Open(strDrive);
    LogLine(eLogGeneral, u"CCDFileAnalyzer::AddTracksFromCD", u"openerror=%d", nOpenError);
    if (nOpenError != 0)
        return;
    bDriveIsOpen = true;
    if (!m_cd.IsMediaPresent()) {
        LogLine(eLogGeneral, u"CCDFileAnalyzer::AddTracksFromCD", u"media is NOT present!!");
    } else if ((m_DiskType == kDiskTypeAudio || m_DiskType == kDiskTypeMixed) && m_strPath.IsEmpty()) {
        // The busy display exists on the UI thread only, so a task's analysis leaves the pointer
        // null.
        std::unique_ptr<CBusyDisplay> spBusy = IsUiThread()
                                                   ? CreateBusyDisplay(nullptr, Translate(u"Working..."), kBusyDelayMs)
                                                   : nullptr;
        FillInAudioCDInfo(strDrive, files);
        if (spBusy)
            spBusy->Destroy();
    }
    // Clearing the flag with the close keeps Analyze from closing the drive a second time.
    m_cd.Close();
    bDriveIsOpen = false;
}

// Asks for the library's serial first and falls back to the disc id, which needs m_cd to be open.
// A disc without tracks returns 1 at once, even with nId 0, so a result of 1 does not promise an
// id. Otherwise it polls until an id appears or the time is over, and blocks the calling thread
// meanwhile.
int CCDFileAnalyzer::GetVolumeID(uint32_t& nId, const CWString& strDrive, int nTracks)
{
    auto ask = [&] {
        CRemovableDB* pRemovable = Removable();
        uint32_t nSerial = pRemovable ? pRemovable->GetDriveSerial(strDrive) : 0;
        SCdToc toc;
        if (nSerial == 0 && m_cd.GetToc(toc))
            nSerial = ComputeCdDiscId(toc);
        return nSerial;
    };
    nId = ask();
    if (nTracks < 1 || nId != 0)
        return 1;
    const ULONGLONG nStart = GetTickCount64();
    // The limit is measured with GetTickCount64, so a replacement for m_fnWait must move that
    // clock forward; with an id that stays 0 the loop would otherwise not end.
    while (GetTickCount64() - nStart < kVolumeIdWaitMs) {
        m_fnWait(kVolumeIdPollMs);
        if ((nId = ask()) != 0)
            return 1;
    }
    PostDiscVolumeError(strDrive);
    return -1;
}

// Needs m_cd open for the table of contents. New records start with "Track n" and the unknown
// album, and that album is what later makes LookupAudioCDInformation treat the disc as new.
// Records found again keep their names and get a fresh duration.
void CCDFileAnalyzer::MakeTrackRecords(const CWString& strDrive, CMediaInfoArray& tracks)
{
    HVDB* pLibrary = GetHVDB();
    SCdToc toc;
    if (!pLibrary || !m_cd.GetToc(toc))
        return;
    CScopedLock lock(pLibrary->GetLock());
    for (int nPosition = 1; nPosition <= toc.GetTrackCount(); ++nPosition) {
        // Positions count from 1 and abAudio from 0. Data tracks of a mixed disc get no record,
        // but they still use up a number.
        if (!toc.abAudio[static_cast<size_t>(nPosition - 1)])
            continue;
        // The disc's own number: a disc may start at any track.
        const int nTrack = toc.nFirstTrack + nPosition - 1;
        // With nFirstTrack 5, the second position is track 6, and that number goes into both the
        // file name and the track field.
        const CWString strName = MakeAudioCDTrackPath(strDrive, nTrack);
        CMediaFile* pTrack = pLibrary->GetMFDB()->FindFile(strName, kSavedCD);
        if (!pTrack) {
            pTrack = pLibrary->GetFileMap()->CreateFile(kSourceLibrary, kSavedCD);
            if (!pTrack)
                continue;
            (void)pTrack->SetString(kFieldFilename, strName, false);
            (void)pTrack->SetString(kFieldFileType, u"cda", false);
            (void)pTrack->SetString(kFieldMediaType, u"Audio", false);
            (void)pTrack->SetInt64(kFieldTrackNumber, nTrack, false);
            (void)pTrack->SetString(kFieldName, CWString::FormatNew(u"Track %d", nTrack), false);
            (void)pTrack->SetString(kFieldAlbum, UnknownAlbumText(), false);
        }
        (void)pTrack->SetString(
            kFieldDuration, CWString::FormatNew(u"%d", toc.GetTrackSectors(nPosition) / kCDSectorsPerSecond), false);
        tracks.Append(pTrack->GetKey());
    }
}

// Runs with the drive open: volume id, track records, lookup, naming of the volume, then the
// optional dialog and submission. The order matters, as each step works on the records the earlier
// ones filled in.
void CCDFileAnalyzer::FillInAudioCDInfo(const CWString& strDrive, CMediaInfoArray& files)
{
    const int nTracks = m_cd.GetTrackCount();
    LogLine(eLogGeneral, u"CCDFileAnalyzer::FillInAudioCDInfo", u"nTracks=%d", nTracks);
    uint32_t nVolumeId = 0;
    // A missing id does not stop the listing. The analysis goes on with 0, and the volume name is
    // then not stored.
    if (GetVolumeID(nVolumeId, strDrive, nTracks) < 0)
        nVolumeId = 0;
    CMediaInfoArray tracks(GetHVDB());
    MakeTrackRecords(strDrive, tracks);
    // A starting value only: in automatic ripping GetLookupOptions overwrites it with the user's
    // setting.
    bool bShowDialog = m_bShowInfoDialogIfUnknown != 0;
    // The count is tested first because the lookup reads the album of track 0. bRetrieved means
    // that a lookup was run, not that it found a match.
    const bool bRetrieved = tracks.GetCount() > 0 && LookupAudioCDInformation(tracks, nVolumeId, bShowDialog);
    // Whether imported tracks get their "Disc #" is the edition's choice (without a core, the
    // application's: they do).
    CHVFlavor* pFlavor = GetFlavor();
    const bool bNumberDiscs = pFlavor ? pFlavor->NumberCDDiscs() != 0 : true;
    for (int i = 0; i < tracks.GetCount(); ++i) {
        CMediaFile* pTrack = tracks.GetFileAt(i);
        if (!pTrack)
            continue;
        LogLine(eLogGeneral, u"CCDFileAnalyzer::FillInAudioCDInfo", u"track=%d, name=%s, album=%s",
                static_cast<int>(pTrack->GetInt64(kFieldTrackNumber)), pTrack->GetString(kFieldName),
                pTrack->GetString(kFieldAlbum));
        // A disc number that is already there is kept; an empty one becomes 1.
        if (bNumberDiscs && pTrack->GetString(u"Disc #").IsEmpty())
            (void)pTrack->SetString(u"Disc #", u"1", false);
        m_bTracksAdded = 1;
    }
    if (bRetrieved && tracks.GetCount() > 0) {
        CRemovableDB* pRemovable = Removable();
        CWString strAlbum = tracks.GetFieldByNameAt(0, kFieldAlbum);
        // A disc still unknown after the lookup is stored under "Audio CD" instead of the
        // placeholder album.
        if (IsUnknownAlbum(strAlbum))
            strAlbum = u"Audio CD";
        if (pRemovable && nVolumeId != 0)
            pRemovable->SetVolumeName(nVolumeId, strAlbum);
        LogLine(eLogGeneral, u"CCDFileAnalyzer::FillInAudioCDInfo", u"setting volume name in db to %s, id=%d", strAlbum,
                static_cast<int>(nVolumeId));
    }
    // The dialog is offered only after a lookup that left every track without a known album; one
    // named track is enough to skip it.
    bool bUniformUnknown = bRetrieved && tracks.GetCount() > 0;
    for (int i = 0; i < tracks.GetCount() && bUniformUnknown; ++i)
        bUniformUnknown = IsUnknownAlbum(tracks.GetFieldByNameAt(i, kFieldAlbum));
    // Called without notification, since the view update below covers the dialog's changes as
    // well.
    if (bShowDialog && bUniformUnknown && IsUiThread())
        (void)EditDiscInformation(tracks, false);
    // Comes after the dialog, so the submission carries what the user entered there, and
    // SubmitDisc then clears the edited mark the dialog may have set.
    if (m_bSubmit && tracks.GetCount() > 0)
        SubmitDisc(tracks, nVolumeId);
    if (bRetrieved && m_bNotifyViews)
        (void)PostHVCommandArgs(HVC_UPDATE_VIEW, kUpdateDiscViews);
    files.Append(tracks);
}

// Returns true whenever a lookup was run, even if it failed or matched nothing, and false when
// none was due. A lookup is due when one of the two flags asks for it, or when the disc has no
// state yet and its first track has an unknown album. The state set here therefore keeps a second
// analysis of the same disc from asking the service again on its own.
bool CCDFileAnalyzer::LookupAudioCDInformation(CMediaInfoArray& tracks, uint32_t nVolumeId, bool& bShowDialog)
{
    bool bUseLookup = m_bLookupAgain || m_bLookupAndMark;
    const int nState = GetDiscAnalyzeState(nVolumeId);
    if (!bUseLookup && nState == 0)
        bUseLookup = IsUnknownAlbum(tracks.GetFieldByNameAt(0, kFieldAlbum));
    LogLine(eLogGeneral, u"CCDFileAnalyzer::LookupAudioCDInformation",
            u"bUseLookup=%d, nAnalyzeState=%d, dwVolumeID=%d", bUseLookup ? 1 : 0, nState, static_cast<int>(nVolumeId));
    if (!bUseLookup)
        return false;
    SetDiscAnalyzeState(nVolumeId, kDiscLookupStarted);
    // When both flags are set, looking up again wins and the edited mark is removed.
    if (m_bLookupAgain)
        SetDiscEdited(nVolumeId, false);
    else if (m_bLookupAndMark)
        SetDiscEdited(nVolumeId, true);
    // Must run before the two flags are cleared below, because the option word depends on them.
    const int nOptions = GetLookupOptions(bShowDialog);
    std::vector<CMediaFile*> apTracks;
    for (int i = 0; i < tracks.GetCount(); ++i)
        apTracks.push_back(tracks.GetFileAt(i));
    std::vector<int> anSent;
    // strText holds the request first and the service's answer after KordexLookupRequest. anSent
    // goes from the builder to the reader so that the answers can be matched to the tracks sent.
    CWString strText = BuildKordexTrackRequest(apTracks, anSent);
    KordexMatches matches;
    CWString strFailure;
    if (!KordexLookupRequest(nullptr, strText))
        strFailure = Translate(u"Failed to connect to Kordex server.");
    else if (!ReadKordexTrackAnswer(strText, anSent, matches))
        strFailure = Translate(u"Invalid data returned by Kordex server.");
    // Several albums are the user's to choose from when the option word asks (a cancelled choice
    // names nothing and is no failure); otherwise the service's first preference is taken.
    const std::vector<KordexTrackInfo> aAlbums = GetKordexAlbumChoices(matches);
    // 0 takes the first album without asking; a negative value stands for a cancelled choice.
    int nChosen = 0;
    if ((nOptions & kLookupChooseMatch) != 0 && aAlbums.size() > 1 && IsUiThread())
        nChosen = ChooseKordexMatch(aAlbums);
    // Null after a cancelled choice and also when nothing matched, so the index is checked against
    // the list before it is used.
    const KordexTrackInfo* pAlbum = nChosen >= 0 && static_cast<size_t>(nChosen) < aAlbums.size()
                                        ? &aAlbums[static_cast<size_t>(nChosen)]
                                        : nullptr;
    // Each matched track takes the candidate picked in view of the chosen album. After a cancelled
    // choice the loop changes no track.
    for (const auto& [nKey, aCandidates] : matches) {
        const KordexTrackInfo* pCandidate = nChosen >= 0 ? PickKordexCandidate(aCandidates, pAlbum) : nullptr;
        if (pCandidate)
            ApplyKordexTrackInfo(*pCandidate, nKey);
    }
    LogLine(eLogGeneral, u"CCDFileAnalyzer::LookupAudioCDInformation", u"%d albums matched, chosen %d",
            static_cast<int>(aAlbums.size()), nChosen);
    // An earlier connection or format error keeps its own text. A cancelled choice does not get
    // here, as it needs at least two albums.
    if (strFailure.IsEmpty() && aAlbums.empty())
        strFailure = Translate(u"No matches found.");
    if (strFailure.IsNotEmpty()) {
        if ((nOptions & kLookupLogFailure) != 0)
            LogLine(eLogGeneral, u"CCDFileAnalyzer::LookupAudioCDInformation", u"no disc information from Kordex: %s",
                    strFailure);
        if ((nOptions & kLookupReportFailure) != 0 && IsUiThread())
            ShowMessageBox(strFailure, Translate(u"Information"));
    }
    // The flags hold for one lookup; a later analysis with the same analyser follows the automatic
    // rule again.
    m_bLookupAgain = 0;
    m_bLookupAndMark = 0;
    // Set after failures too, so a disc that found no match is not looked up automatically again
    // while this state stays.
    SetDiscAnalyzeState(nVolumeId, kDiscInfoRetrieved);
    return true;
}

// Builds a base value from the flags or the preference, then adds the prompt bits. An automatic
// lookup outside ripping gives 7 | 0x08 | 0x20 = 0x2F: the user may choose and a failure is
// logged, but no box appears. A requested second lookup gives 1 | 0x08 | 0x20 | 0x10 = 0x39, which
// also shows the box.
int CCDFileAnalyzer::GetLookupOptions(bool& bShowDialog) const
{
    int nOptions = 6;
    if (m_bLookupAgain)
        nOptions = 1;
    else if (m_bLookupAndMark)
        nOptions = 2;
    else if (ReadPreferenceFlag(u"General - Online Metadata Automatic Disc Lookup and Submit", true))
        nOptions = 7;
    ICDRipJobs* pRips = JobServices().pCDRips;
    if (pRips && pRips->IsAutoRip()) {
        LogLine(eLogGeneral, u"CCDFileAnalyzer::LookupAudioCDInformation", u"autorip mode");
        if (ReadPreferenceFlag(u"Ripping - Show Kordex Multi Match", true))
            nOptions |= kLookupChooseMatch;
        // bShowDialog is written in automatic ripping only; on the other path the caller's value
        // stays.
        bShowDialog = ReadPreferenceFlag(u"Ripping - Show Kordex Submission", true);
        if (ReadPreferenceFlag(u"Ripping - Show Kordex Failure", true))
            nOptions |= kLookupReportFailure | kLookupLogFailure;
        return nOptions;
    }
    LogLine(eLogGeneral, u"CCDFileAnalyzer::LookupAudioCDInformation", u"NOT autorip mode");
    nOptions |= kLookupChooseMatch | kLookupLogFailure;
    if (m_bLookupAgain || m_bLookupAndMark)
        nOptions |= kLookupReportFailure;
    return nOptions;
}

// Sends all the disc's tracks in one request. The edited mark is cleared before sending and does
// not depend on the outcome, which is just logged.
void CCDFileAnalyzer::SubmitDisc(CMediaInfoArray& tracks, uint32_t nVolumeId)
{
    SetDiscEdited(nVolumeId, false);
    std::vector<CMediaFile*> apTracks;
    for (int i = 0; i < tracks.GetCount(); ++i)
        apTracks.push_back(tracks.GetFileAt(i));
    std::vector<int> anSent;
    const bool bSent = KordexSubmitRequest(nullptr, BuildKordexTrackRequest(apTracks, anSent));
    LogLine(eLogGeneral, u"CCDFileAnalyzer::SubmitDisc", u"Submitting disc... %s",
            CWString(bSent ? u"sent" : u"failed"));
}

// Takes the drive from the first file name, keeps the files of that drive and opens the dialog on
// them. A first name of "/dev/sr0/1.cda" has its last slash at 8, so the drive is "/dev/sr0". The
// result is 1 also when the dialog is cancelled, so it does not tell whether anything changed.
int CCDFileAnalyzer::EditDiscInformation(CMediaInfoArray& files, bool bNotify)
{
    if (files.GetCount() == 0)
        return 0;
    const CWString strFirst = files.GetFieldByNameAt(0, kFieldFilename);
    const int nSlash = strFirst.ReverseFind(u'/');
    // Covers both a name without a slash and one whose only slash is its first character; neither
    // names a drive.
    if (nSlash <= 0)
        return 0;
    const CWString strDrive = strFirst.Left(nSlash);
    CMediaInfoArray disc(GetHVDB());
    for (int i = 0; i < files.GetCount(); ++i) {
        const CWString strName = files.GetFieldByNameAt(i, kFieldFilename);
        // The slash is part of the comparison, so files of "/dev/sr01" do not pass for files of
        // "/dev/sr0".
        if (strName.Left(nSlash + 1) == strDrive + u"/" && files.GetFileAt(i))
            disc.Append(files.GetKeyAt(i));
    }
    // Read before the dialog opens, so the edited mark goes to the disc that was in the drive at
    // that moment.
    const uint32_t nVolumeId = GetDriveVolumeId(m_cd, strDrive);
    if (!RunCDInformationDialog(disc))
        return 1;
    for (int i = 0; i < disc.GetCount(); ++i)
        LogLine(eLogGeneral, u"CCDFileAnalyzer::EditDiscInformation", u"track=%d, name=%s, album=%s", i + 1,
                disc.GetFieldByNameAt(i, kFieldName), disc.GetFieldByNameAt(i, kFieldAlbum));
    SetDiscEdited(nVolumeId, true);
    if (bNotify)
        (void)PostHVCommandArgs(HVC_UPDATE_VIEW, kUpdateDiscViews);
    return 1;
}

// The wrapped analyser is asked first, and the drive is opened only if that one reports audio.
// Without a wrapped analyser the answer is false.
bool CCDDiscAnalyzer::IsAudioCDDrive(const CWString& strDrive)
{
    if (!m_pPrevious || m_pPrevious->GetDiscType(strDrive) != kDiscContentAudio)
        return false;
    ICdManager& cd = GetCDManager();
    const bool bAudio = cd.Open(strDrive) == 0 && cd.IsMediaPresent() && cd.IsAudioDisc();
    cd.Close();
    return bAudio;
}

int CCDDiscAnalyzer::GetDiscType(const CWString& strDrive)
{
    if (IsAudioCDDrive(strDrive))
        return kDiscContentAudio;
    return m_pPrevious ? m_pPrevious->GetDiscType(strDrive) : kDiscContentNone;
}

bool CCDDiscAnalyzer::IsVideoCDDrive(const CWString& strDrive)
{
    SVolumeInfo volume;
    return ReadMountedDisc(strDrive, volume) && IsVideoCDRoot(volume.m_strMountPoint + u"/");
}

// An audio CD is handled here for any path, a Video CD only as a whole; everything else goes to
// the wrapped analyser, and without one the result is false. The analyser made here is local, so
// its flags start at their defaults on each call.
bool CCDDiscAnalyzer::Analyze(const CWString& strDrive, const CWString& strPath, CMediaInfoArray& files)
{
    if (!IsAudioCDDrive(strDrive) && !(strPath.IsEmpty() && IsVideoCDDrive(strDrive)))
        return m_pPrevious && m_pPrevious->Analyze(strDrive, strPath, files);
    CCDFileAnalyzer analyzer(GetCDManager());
    return analyzer.Analyze(strDrive, strPath, files) == 1;
}

namespace {

// Sent from the worker by Thread and recognised by ProcessMainThreadMessage.
constexpr int kAnalysisFinished = 1;

} // namespace

// m_spOwnManager is declared before m_analyzer and so is built first, which lets the analyser bind
// its reference to it. Without a thread no manager is made and the shared one is used.
CCDFileAnalyzerThread::CCDFileAnalyzerThread(const CWString& strDrive, bool bSubmit, bool bLookupAndMark,
                                             bool bLookupAgain, bool bInThread)
    : m_strDrive(strDrive),
      m_spOwnManager(bInThread ? std::make_unique<CCdioCdManager>() : nullptr),
      m_analyzer(bInThread ? *m_spOwnManager : GetCDManager())
{
    m_analyzer.m_bSubmit = bSubmit ? 1 : 0;
    m_analyzer.m_bLookupAndMark = bLookupAndMark ? 1 : 0;
    m_analyzer.m_bLookupAgain = bLookupAgain ? 1 : 0;
    // The task's own paths post the view update, StartDiscAction in place and
    // ProcessMainThreadMessage for a thread, so the analyser must not post one as well.
    m_analyzer.m_bNotifyViews = 0;
    // Last in the constructor, because the analysis reads the flags set above.
    if (!bInThread)
        Run();
}

// Stop belongs in this destructor, while the analyser and its manager, which the worker uses,
// still exist.
CCDFileAnalyzerThread::~CCDFileAnalyzerThread()
{
    Stop();
}

// The list is dropped at the end; what remains of the analysis are the library records and the
// disc states.
void CCDFileAnalyzerThread::Run()
{
    CLogScope scope(eLogGeneral, u"CCDFileAnalyzerThread::Run");
    CMediaInfoArray files(GetHVDB());
    (void)m_analyzer.Analyze(m_strDrive, CWString(), files);
    scope.Log(u"%d files on %s, disc type %d", files.GetCount(), m_strDrive, m_analyzer.m_DiskType);
}

int CCDFileAnalyzerThread::Thread()
{
    Run();
    // Posted after Run, so the UI thread hears of the end only when the records are in place.
    CThreadNotificationWindow::Post(this, kAnalysisFinished, 0);
    return 0;
}

// The removal is posted instead of called, since it deletes this object while its own handler
// would still be running.
void CCDFileAnalyzerThread::ProcessMainThreadMessage(int nCode, LPARAM)
{
    if (nCode != kAnalysisFinished)
        return;
    (void)PostHVCommandArgs(HVC_UPDATE_VIEW, kUpdateDiscViews);
    // The tools core deletes the task once this notification is over.
    CThread* pSelf = this;
    (void)PostToUiThread([pSelf] {
        // The core is fetched when the posted call runs, as it may be gone by then. The lambda
        // just hands the pointer on and uses no member of the task.
        if (CHVToolsCore* pTools = GetToolsCore())
            (void)pTools->RemoveWorkerThread(pSelf);
    });
}

// The task is owned here until it is released to the tools core; on the early returns the
// unique_ptr destroys it. With bInThread off, the analysis is already over when make_unique
// returns.
void StartDiscAction(const CWString& strDrive, bool bSubmit, bool bLookupAndMark, bool bLookupAgain, bool bInThread)
{
    LogLine(eLogGeneral, u"StartDiscAction", u"%s: submit=%d, lookup and mark=%d, lookup again=%d, in thread=%d",
            strDrive, bSubmit ? 1 : 0, bLookupAndMark ? 1 : 0, bLookupAgain ? 1 : 0, bInThread ? 1 : 0);
    auto spTask = std::make_unique<CCDFileAnalyzerThread>(strDrive, bSubmit, bLookupAndMark, bLookupAgain, bInThread);
    if (!bInThread) {
        // The analysis ran: the views show what it found.
        (void)PostHVCommandArgs(HVC_UPDATE_VIEW, kUpdateDiscViews);
    } else if (!spTask->Start()) {
        // The worker did not start, so nothing is registered and no view update is posted.
        return;
    }
    CHVToolsCore* pTools = GetToolsCore();
    if (!pTools) {
        // With no core to keep the task, the call blocks until the worker has ended, and the task
        // is destroyed on return.
        spTask->WaitForExit();
        return;
    }
    (void)pTools->AddWorkerThread(spTask.release(), u"CD / DVD action");
}

/*
 * Takes a playlist entry from its index to a running engine. Play looks up the record, lets
 * GetActualPlaybackTrack replace the name by the one that really plays, has CheckEntryPlayable
 * approve it, adds the track's details as items of the name and passes it on in packed form. An
 * entry that fails on the way goes to OnNothingToPlay, which posts a step to the next entry or
 * stops the zone. m_bInPlay is up for the whole of Play and shuts out a second call, and m_Usage
 * follows the file from its start until UpdateStatistics closes it.
 */
#include "playback/zones/PlayerZone.h"

#include <algorithm>

#include "core/ByteBuffer.h"
#include "library/databases/CurPlaylistDB.h"
#include "library/databases/RemovableDB.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/volumes/CdReadSource.h"
#include "platform/window/UiThread.h"
#include "playback/zones/PlaybackUsage.h"
#include "playback/zones/ZoneServices.h"
#include "system/files/DVDPaths.h"
#include "system/files/PathText.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"
#include "system/modules/FieldNames.h"
#include "system/net/HttpRequest.h"
#include "system/net/MultipartBody.h"
#include "system/settings/SettingsHelper.h"
#include "system/tools/Translation.h"

namespace {

constexpr int kCDDigitalPlaybackSetting = 44;
constexpr int kShowDisplayViewCommand = 22009;
constexpr int kLongUrlLength = 250;
constexpr char16_t kRemoteLibraryPrefix[] = u"d01o://";
constexpr int kEngineInfoDigitalUntunable = 40;
constexpr int kEngineInfoOtherUntunable = 41;
constexpr int kLongUrlTimeoutMs = 60000;
constexpr int kAutomaticFailureLimit = 100;
constexpr int kFailureLimit = 1000;
// How long a picture of a slide show stands.
constexpr int kSlideTimeMs = 5000;

// The drive of a CD track file "<drive>/TrackNN.cda".
CWString CdDriveOfTrackFile(const CWString& strPath)
{
    const int nSlash = strPath.ReverseFind(u'/');
    return nSlash > 0 ? strPath.Left(nSlash) : CWString();
}

} // namespace

// Exchanges a long address for a short one through a web service. strServiceLocation is a web
// address or a file, and the text found there is the address of the service itself. Each failure
// on the way gives back strUrl unchanged, so the caller can use the result without a test.
CWString ResolveLongUrl(const CWString& strUrl, const CWString& strServiceLocation)
{
    if (strServiceLocation.IsEmpty())
        return strUrl;
    CWString strService;
    if (strServiceLocation.Find(u"://") >= 0) {
        CHttpRequest request;
        if (!DownloadText(request, strServiceLocation, 0, strService))
            return strUrl;
    } else {
        CByteBuffer bytes;
        if (!ReadFileBytes(strServiceLocation, bytes))
            return strUrl;
        strService = DecodeDownloadedText(bytes, 0);
    }
    strService.Trim();
    if (strService.IsEmpty())
        return strUrl;
    CMultipartBody body;
    body.AddField(u"name=\"url\"", strUrl);
    CWString strAnswer = UploadMultipart(strService, body, kLongUrlTimeoutMs);
    strAnswer.Trim();
    // An error page or other text from the service is not an address, so the original stays.
    return strAnswer.StartsWith(u"http://", ECase::Sensitive) ? strAnswer : strUrl;
}

// Plays the entry at nIndex and returns 1 if it plays, or did already. nDirection tells which way
// to go on when the entry cannot play. Must run on the UI thread, and returns 0 while another Play
// or a stop is under way.
int CPlayerZone::Play(int nIndex, int nDirection)
{
    CLogScope scope(eLogPlayback, u"CPlayerZone::Play");
    if (!IsUiThread() || m_bInPlay || m_bStopping)
        return 0;
    CCurPlaylistDB* pPlaylist = GetCPLDB();
    if (!pPlaylist)
        return 0;
    CMediaInfoArray& list = pPlaylist->GetList();
    const SPlayerZoneServices& services = GetPlayerZoneServices();
    const int nState = GetEngineState();
    // Questions to the user and engine calls below can let other commands in, and the flag keeps
    // them from starting Play again. Every return from here on has to clear it, or the zone would
    // never play again.
    m_bInPlay = 1;
    WakeUpdateTimer();

    CMediaFile* pRecord = nullptr;
    CFileName fileName;
    CFileName actualFileName;
    CWString strFileType;
    GetEntryFile(nIndex, pRecord, fileName, actualFileName, strFileType);

    // The file asked for is the one the engine has, not only the list's current entry: a request
    // makes its start file current before it plays it.
    if ((nState == eEnginePaused || nState == eEnginePlaying) && services.fnGetUIMode() == kFullScreenUIMode &&
        pRecord && pRecord == list.GetFileAt(list.GetCurrent()) && pRecord->GetKey() == m_Usage.nFileKey) {
        // The wanted file is playing or paused already, so only the view is switched and the file
        // is not started over.
        services.fnPostCommand(kShowDisplayViewCommand, -995);
        m_bInPlay = 0;
        return 1;
    }
    const bool bTVChannel = strFileType.CompareNoCase(u"tvlb") == 0;
    // A busy engine is left alone if the tuner cannot take the channel. With a stopped engine the
    // channel is simply tried.
    if (bTVChannel && nState != eEngineStopped && !CanTuneTVChannel(pRecord)) {
        m_bInPlay = 0;
        return 0;
    }
    if (m_pEngine && ZoneTextToInt(m_pEngine->GetInfo(kEngineInfoKind)) == 11 && !bTVChannel &&
        IsEngineInfoSet(m_pEngine.get(), kEngineInfoNoStop)) {
        m_bInPlay = 0;
        return 0;
    }
    // Closes the usage of the file before. It has to come before m_Usage.nFileKey is overwritten,
    // and after the refusals above, which leave the running file and its usage as they are.
    UpdateStatistics();
    // In this mode a missing entry means the list has run out. It is filled up, and the entry is
    // read a second time.
    if (!pRecord && m_nZoneMode == kZoneModeAutomaticPlaylist) {
        TopUpAutomaticPlaylist(nIndex);
        GetEntryFile(nIndex, pRecord, fileName, actualFileName, strFileType);
    }
    if (nState == eEngineStopped) {
        if (VXPlaybackEngine* pEngine = GetPlaybackEngine(true))
            pEngine->SetInfo(6, u"3");
    }

    scope.Log(u"Getting actual playback track");
    CWString strOptions;
    bool bContinue = true;
    bool bSkip = false;
    // The last two arguments come back changed: bSkip gives up this entry, and bContinue set to
    // false ends the whole list.
    const bool bResolved = GetActualPlaybackTrack(nIndex, pRecord, actualFileName, strOptions, strFileType, bContinue,
                                                  bSkip);
    // CheckEntryPlayable stands last because it may ask the user for a disc, which makes sense
    // only for an entry that got this far.
    if (!bResolved || !pRecord || bSkip || !CheckEntryPlayable(pRecord, actualFileName, bContinue)) {
        scope.Log(u"Failed to get actual playback track");
        OnNothingToPlay(nIndex, nDirection, bContinue, pRecord);
        m_bInPlay = 0;
        return 0;
    }

    scope.Log(u"Processing play for '%s'", actualFileName.GetPath());
    m_nConsecutiveFailures = 0;
    m_NowPlaying.SetStatusText(Translate(u"Opening..."));
    // The key must be in place before the engine starts, since an error reported during the
    // opening is booked on the file with this key.
    m_Usage.nFileKey = pRecord->GetKey();
    services.fnStartUsage(this, pRecord);
    pRecord->SetInt(kPlaybackErrorProperty, 0);
    // The option "a" also decides further down: a CD track without it gets a read source for its
    // drive.
    if (strFileType.CompareNoCase(u"cda") == 0 && GetSettingsHelper().GetInt(kCDDigitalPlaybackSetting) == 0)
        strOptions += u"a";
    scope.Log(u"Updating internal track info");
    // Compares the record with the last one played, so it has to run before m_nLastPlayedKey
    // changes below.
    StoreTrackItems(pRecord, actualFileName);
    SendPlayingRange(this);

    bool bExternal = false;
    bool bSuccess = false;
    if (services.fnIsExternalProgramFile(actualFileName)) {
        // The program gets the file as one argument; nothing goes to the engine.
        bExternal = services.fnRunExternalProgram(pRecord, actualFileName);
        // The list moves on by one entry, as the zone does not follow the program. In a list of 5,
        // entry 4 with direction 1 gives 5, which is held at 4.
        nIndex = std::clamp(nIndex + nDirection, 0, std::max(list.GetCount() - 1, 0));
    } else if (actualFileName.GetPath().IsNotEmpty()) {
        // A DVD's entry plays from the disc's IFO file.
        CDVDPath dvd;
        if (IsDVDFilename(actualFileName.GetPath()) && dvd.SetFromFile(actualFileName.GetPath())) {
            if (const CWString strIfo = GetDVDIfoFilename(dvd.GetFolder()); strIfo.IsNotEmpty())
                actualFileName.SetPath(strIfo);
        }
        // Items set from here on travel inside the packed name, so they must all be there before
        // GetPackedName.
        actualFileName.SetItemInt(u"PlaylistIndex", nIndex);
        // A picture of a slide show stands for its slide time, then the next file follows as
        // after a song; one shown alone stands until the user moves on.
        if (GetZoneMediaType(pRecord).CompareNoCase(u"Image") == 0)
            actualFileName.SetItemInt(kStillTimeItem, m_nListPlay == 0 ? 0 : kSlideTimeMs);
        // There are three outcomes: no value leaves the choice to the engine, an empty text asks
        // for the filter graph without preferred elements, and a filled one names them as well.
        if (const std::optional<CWString> strElements = GetPreferredElements(actualFileName, strFileType,
                                                                             m_nZoneIndex)) {
            actualFileName.SetItem(kFilterGraphItem, u"1");
            if (strElements->IsNotEmpty())
                actualFileName.SetItem(kPreferredElementsItem, *strElements);
        }
        if (strFileType.CompareNoCase(u"cda") == 0 && strOptions.Find(u"a") < 0)
            actualFileName.SetItem(kCdReadSourceItem, GetCdReadSource(CdDriveOfTrackFile(actualFileName.GetPath())));
        const CWString strPacked = actualFileName.GetPackedName();
        scope.Log(u"Playing: %s / %s", strPacked, strOptions);
        if (VXPlaybackEngine* pEngine = GetPlaybackEngine(true)) {
            // Lasts until the end of this block, so skin updates are held back just for the
            // engine's Play call.
            const CSkinUpdateSuspension suspension;
            bSuccess = pEngine->Play(strPacked, strOptions) != 0;
        }
        if (bSuccess)
            scope.Log(u"Play succeeded");
    }
    list.SetCurrent(nIndex);
    if (bSuccess) {
        // Only a file that really started counts as the last one played, for the album sequence
        // check of the next.
        m_nLastPlayedKey = pRecord->GetKey();
        // After a natural end the previous stream can still be audible, so the new one is added
        // with the engine's delay. A file started in any other way gets 0.
        const int nDelay = m_bCompleted && m_pEngine ? ZoneTextToInt(m_pEngine->GetInfo(kEngineInfoDelay)) : 0;
        m_NowPlaying.AddStream(pRecord->GetKey(), nDelay);
    } else if (bExternal) {
        // The external program took the file, so the error count starts anew, and 10039 with 0
        // stops the zone without a message.
        m_Usage.m_nErrorCount = 0;
        m_NowPlaying.RefreshPlaylistPosition();
        PostZoneCommand(10039, 0);
    } else {
        // Raises the flag even if the engine reported no error itself, so the next
        // UpdateStatistics adds this failure to the error count.
        m_bPlaybackError = 1;
        PlayNextFile(1);
    }
    // Cleared only now, as the usage and the delay above depend on it.
    m_bCompleted = 0;
    m_bStopAfterCurrent = 0;
    m_bInPlay = 0;
    return bSuccess ? 1 : 0;
}

// Lets an idle engine prepare a file without playing it. It refuses while anything plays, opens or
// stops, since the preparation would disturb that.
bool CPlayerZone::PrerollFile(const CWString& strPath)
{
    CLogScope scope(eLogPlayback, u"CPlayerZone::PrerollFile");
    if (!IsUiThread() || m_bInPlay || m_bStopping || IsActive() || GetEngineState() != eEngineStopped)
        return false;
    VXPlaybackEngine* pEngine = GetPlaybackEngine(true);
    const bool bPrerolled = pEngine && pEngine->Preroll(CFileName(strPath).GetPackedName()) != 0;
    scope.Log(u"%s '%s'", CWString(bPrerolled ? u"Prerolling" : u"Not prerolled:"), strPath);
    return bPrerolled;
}

void CPlayerZone::DropPreroll()
{
    // Stops the engine only when the zone is idle, so a file that has begun to play in the
    // meantime is not cut off.
    if (m_pEngine && !IsActive())
        m_pEngine->Stop(0);
}

// Fills in the record, its name and its type for an index and returns whether there is a record.
// Without one both names come back empty, but strFileType keeps what the caller had in it.
bool CPlayerZone::GetEntryFile(int nIndex, CMediaFile*& pRecord, CFileName& fileName, CFileName& actualFileName,
                               CWString& strFileType)
{
    CCurPlaylistDB* pPlaylist = GetCPLDB();
    pRecord = pPlaylist ? pPlaylist->GetList().GetFileAt(nIndex) : nullptr;
    fileName = CFileName();
    if (pRecord) {
        pRecord->GetFileNameObject(fileName, 1);
        strFileType = pRecord->GetString(u"File Type");
    }
    // Both start out the same; the later steps change only the actual name.
    actualFileName = fileName;
    return pRecord != nullptr;
}

// Replaces the entry's name by the one to hand to the engine: a converted remote song, a store's
// stream, one file out of a list, or a shortened address. Returns false only without a record;
// other failures show in bSkip or in an empty name.
bool CPlayerZone::GetActualPlaybackTrack(int& nIndex, CMediaFile*& pRecord, CFileName& fileName, CWString& strOptions,
                                         CWString& strFileType, bool& bContinue, bool& bSkip)
{
    (void)strOptions;
    if (!pRecord)
        return false;
    if (nIndex < 0)
        return true;
    // A remote library's song comes converted as the library server options say.
    HVDB* pDatabase = pRecord->GetDatabase();
    if (pDatabase && pDatabase->IsServerClient() &&
        pRecord->GetString(u"Filename").StartsWith(kRemoteLibraryPrefix, ECase::Insensitive) &&
        pRecord->GetString(u"Media Type") == u"Audio") {
        CWString strConvertedType;
        const CWString strQuery = GetPlayerZoneServices().fnGetLibraryServerConversion(strFileType, strConvertedType);
        if (strQuery.IsNotEmpty()) {
            // An empty query means the song comes as it is. Otherwise the type changes along with
            // the path, because the later tests must see the converted format.
            fileName.SetPath(fileName.GetPath() + strQuery);
            strFileType = strConvertedType;
        }
    }
    m_bNextDisabled = 0;
    m_bPreviousDisabled = 0;
    // A file the download queue is still bringing plays nothing yet (not even its store's stream).
    if (!GetPlayerZoneServices().fnIsFilePlayable(pRecord->GetKey())) {
        // The empty name makes CheckEntryPlayable fail, while bContinue stays true, so the list
        // goes on to the next entry.
        fileName = CFileName();
        return true;
    }
    const bool bFromStore = IsStoreStreamEntry(pRecord, fileName);
    if (bFromStore && !GetStoreStream(pRecord, fileName, strFileType)) {
        // A store without a stream ends the list instead of trying the next entry.
        bSkip = true;
        bContinue = false;
        return true;
    }
    CPropertyObject& properties = *pRecord;
    // An entry that stands for several actual files (a stream list) plays the one in use.
    const CWString strPath = fileName.GetPath();
    if (strFileType.CompareNoCase(u"wsx") == 0 && strPath.StartsWith(u"mms:", ECase::Insensitive)) {
        // The address becomes a list with itself as the one entry, so the code below handles it
        // like other lists.
        properties.SetString(kActualFilenameList, strPath);
        properties.SetString(kActualFilenameRollMode, u"1");
    }
    const CWString strList = properties.GetString(kActualFilenameList);
    if (strList.IsNotEmpty()) {
        CWStringArray aNames;
        aNames.Split(strList.View(), u"|", false, ESplitEmpty::NoItemForEmptyText);
        // The names are separated by "|". With "a|b|c" and index 1 the name b plays; an index
        // outside the list leaves the entry's own name.
        const int nActual = properties.GetInt(kActualFilenameIndex, 0);
        if (nActual >= 0 && nActual < aNames.GetCount()) {
            fileName.ParsePackedName(aNames.GetAt(nActual));
            strFileType = fileName.GetFileType();
        }
    }
    const CWString strActualPath = fileName.GetPath();
    // Only web addresses over 250 characters are shortened. A store's stream address goes to the
    // engine as the store gave it.
    if (!bFromStore && strActualPath.Find(u"://") >= 0 && strActualPath.GetLength() > kLongUrlLength) {
        const CWString strResolved = GetPlayerZoneServices().fnResolveLongUrl(strActualPath);
        if (strResolved.IsNotEmpty())
            fileName.SetPath(strResolved);
    }
    return true;
}

bool CPlayerZone::IsStoreStreamEntry(CMediaFile* pRecord, const CFileName& fileName)
{
    // A file on disk goes before the store's stream, even if the record names a store.
    const CWString strPath = fileName.GetPath();
    const bool bNoLocalFile = strPath.IsEmpty() || strPath.Find(u"://") >= 0 || IsTVFileName(strPath);
    return bNoLocalFile && pRecord->GetString(kFieldStoreName).IsNotEmpty();
}

bool CPlayerZone::GetStoreStream(CMediaFile* pRecord, CFileName& fileName, CWString& strFileType)
{
    CLogScope scope(eLogPlayback, u"CPlayerZone::GetStoreStream");
    CWString strAddress;
    CWString strMediaType;
    if (!GetPlayerZoneServices().fnGetStoreStream(pRecord, strAddress, strFileType, strMediaType) ||
        strAddress.IsEmpty()) {
        scope.Log(u"The store has no stream of '%s'", pRecord->GetString(u"Name"));
        return false;
    }
    fileName.SetPath(strAddress);
    // The type and media type become items of the name, so they reach the engine with the packed
    // name.
    fileName.SetItem(u"FileType", strFileType);
    fileName.SetItem(u"MediaType", strMediaType);
    // A store that names no media type leaves the record's own.
    if (strMediaType.IsNotEmpty())
        (void)pRecord->SetString(u"Media Type", strMediaType, false);
    return true;
}

// Tells whether the entry may play and its file is there. A false result lets the list go on to
// the next entry, unless bContinue was set to false as well.
bool CPlayerZone::CheckEntryPlayable(CMediaFile* pRecord, CFileName& actualFileName, bool& bContinue)
{
    if (!pRecord)
        return false;
    HVDB* pDatabase = pRecord->GetDatabase();
    // The library's access restriction keeps what it hides from playing, without a word.
    const CWString strRestriction = pDatabase ? pDatabase->GetGlobalFilter(true) : CWString();
    if (strRestriction.IsNotEmpty()) {
        // The restriction is a search, so it is run on a list holding just this record. If the
        // list comes back empty, the record is hidden.
        CMediaInfoArray file(pDatabase);
        file.Append(pRecord->GetKey());
        file.FilterBySearch(strRestriction, -1, nullptr);
        if (file.GetCount() == 0)
            return false;
    }
    // A file of a disc that is not in a drive (its name keeps the disc's volume number): the
    // user may insert the disc and try again.
    const uint32_t nSerial = CRemovableDB::ParseVolumeId(pRecord->GetString(u"Filename"));
    auto isMissing = [&actualFileName] {
        // A path that still carries a volume number was not matched to a drive, so it counts as
        // missing just like an empty one.
        return actualFileName.GetPath().IsEmpty() || CRemovableDB::ParseVolumeId(actualFileName.GetPath()) != 0;
    };
    while (nSerial != 0 && pDatabase && isMissing()) {
        CWString strLabel = pDatabase->GetRMDB()->GetVolumeName(nSerial, false);
        if (strLabel.IsEmpty())
            strLabel = Translate(u"Unknown");
        const CWString strText = CWString::FormatNew(
            (Translate(
                 u"The track named '%s' cannot be played because the volume labeled '%s' was not found.\r\n\r\n") +
             Translate(u"Would you like to try again?"))
                .GetString(),
            pRecord->GetString(u"Name"), strLabel);
        CWString strCaption = CWString::FormatNew(Translate(u"'%s' Not Found").GetString(), strLabel);
        strCaption.Replace(u"&", u"&&");
        const int nAnswer = GetPlayerZoneServices().fnAskQuestion(strText, strCaption, MB_YESNOCANCEL, IDYES);
        // Yes tries again, No passes over this entry, and Cancel also ends the list.
        if (nAnswer == IDCANCEL)
            bContinue = false;
        if (nAnswer != IDYES)
            return false;
        // Reads the name again, since a disc inserted meanwhile can now give it a real path.
        pRecord->GetFileNameObject(actualFileName, 1);
    }
    return !isMissing();
}

// Tells whether the tuner can take the channel. An entry without a record or channel passes, as
// there is nothing to test.
bool CPlayerZone::CanTuneTVChannel(CMediaFile* pRecord)
{
    if (!pRecord)
        return true;
    const CWString strLast = GetPlayerZoneServices().fnGetLastPlayedTVChannel();
    // The stored text is the channel, a bar and the input type. It is split at the last bar, so a
    // bar inside the channel does no harm. The channel played last passes without asking the
    // engine.
    const int nBar = strLast.ReverseFind(u'|');
    const CWString strChannel = pRecord->GetString(u"TV Channel");
    if (nBar >= 0 && strLast.Left(nBar) == strChannel &&
        strLast.MidFrom(nBar + 1) == pRecord->GetString(u"TV Tuner Input Type"))
        return true;
    if (strChannel.IsEmpty())
        return true;
    // Digital channels and the others each have their own test of the tuner.
    const bool bDigital = strChannel.GetLength() >= 4 && strChannel.StartsWith(u"DTV", ECase::Sensitive);
    return !IsEngineInfoSet(m_pEngine.get(), bDigital ? kEngineInfoDigitalUntunable : kEngineInfoOtherUntunable);
}

// Adds to the name what the engine should know about the track: its gains, the bookmark and
// whether it follows the last track on the same album.
void CPlayerZone::StoreTrackItems(CMediaFile* pRecord, CFileName& fileName)
{
    if (pRecord->GetString(u"Media Type").CompareNoCase(u"Audio") == 0) {
        // Gains in dB, handed over as thousandths.
        if (!pRecord->IsFieldEmpty(kFieldReplayGain))
            fileName.SetItemInt(u"ReplayGainTrack", int(pRecord->GetNumber(kFieldReplayGain) * 1000));
        if (!pRecord->IsFieldEmpty(kFieldAlbumGain))
            fileName.SetItemInt(u"ReplayGainAlbum", int(pRecord->GetNumber(kFieldAlbumGain) * 1000));
    }
    const CWString strBookmark = GetBookmark(pRecord);
    if (strBookmark.IsNotEmpty())
        fileName.SetItem(u"Bookmark", strBookmark);
    CCurPlaylistDB* pPlaylist = GetCPLDB();
    CMediaFile* pLast = nullptr;
    if (m_nLastPlayedKey != -1 && pPlaylist) {
        CMediaInfoArray& list = pPlaylist->GetList();
        const int nLast = list.FindKey(m_nLastPlayedKey);
        pLast = nLast >= 0 ? list.GetFileAt(nLast) : nullptr;
    }
    // Track 3 straight after track 2 of the same album and album artist gives 1. If the last file
    // has left the playlist, pLast is null and the result is 0.
    const bool bSequential = pLast && pLast != pRecord && pLast->GetString(u"Album") == pRecord->GetString(u"Album") &&
                             pLast->GetString(u"Album Artist (auto)") == pRecord->GetString(u"Album Artist (auto)") &&
                             pRecord->GetInt(u"Track #") == pLast->GetInt(u"Track #") + 1;
    fileName.SetItemInt(u"AlbumSequentialWithLastTrack", bSequential ? 1 : 0);
}

// Closes the usage of the file before and makes the record ready for the next.
void CPlayerZone::UpdateStatistics()
{
    // Comes first because it needs the key and the figures that are reset below.
    GetPlayerZoneServices().fnFinishUsage(this, m_Usage.nFileKey, m_bCompleted != 0);
    // Counts failures in a row: each file that ended with an error adds one, and one without an
    // error sets the count back to 0.
    m_Usage.m_nErrorCount = m_bPlaybackError ? m_Usage.m_nErrorCount + 1 : 0;
    // -1 means that no file is in use; the timer and the error callback test for it.
    m_Usage.nFileKey = -1;
    m_Usage.bStarted = false;
    m_Usage.nDurationSeconds = 0;
    m_Usage.nSecondsPlayed = 0;
    m_Usage.nPlaylistPosition = -1;
    m_bPlaybackError = 0;
}

void CPlayerZone::LeaveTemporaryMode()
{
    if (m_nZoneMode == kZoneModeAutomaticPlaylist || m_nZoneMode == kZoneModeImages)
        SetZoneMode(kZoneModeNormal, 0);
}

// Decides how to go on when an entry could not play. The playlist must exist, which Play has
// tested.
void CPlayerZone::OnNothingToPlay(int nIndex, int nDirection, bool bContinue, CMediaFile* pRecord)
{
    CCurPlaylistDB* pPlaylist = GetCPLDB();
    CMediaInfoArray& list = pPlaylist->GetList();
    // The failed entry becomes the current one, so the posted step starts from there and does not
    // come back to it.
    if (nIndex >= 0 && nIndex < list.GetCount())
        list.SetCurrent(nIndex);
    ++m_nConsecutiveFailures;
    // The user cancelled or the store had no stream, so the zone stops without a further message.
    if (!bContinue) {
        LeaveTemporaryMode();
        Stop(0);
        return;
    }
    bool bGoOn = false;
    if (m_nZoneMode == kZoneModeAutomaticPlaylist) {
        // The automatic playlist keeps getting new entries, so its length sets no limit; the 100th
        // failure in a row ends it.
        bGoOn = m_nConsecutiveFailures < kAutomaticFailureLimit;
    } else {
        // Repeating one entry would only fail again, and with repeat off the ends of the list stop
        // the search.
        const int nRepeat = pPlaylist->GetEffectiveContinuousMode(true);
        const int nCurrent = list.GetCurrent();
        if (nRepeat == kContinuousEntry ||
            (nRepeat == kContinuousOff && (nCurrent == list.GetCount() - 1 || nCurrent == 0)))
            bContinue = false;
        // Once every entry has failed there is no use in another round: a list of 3 goes on after
        // failures 1 and 2 and stops at the third. Long lists stop at 1000.
        bGoOn = bContinue && m_nConsecutiveFailures < list.GetCount() && m_nConsecutiveFailures < kFailureLimit;
    }
    if (bGoOn) {
        // The step is posted, not called, because Play is still running and would refuse a second
        // call. It keeps the direction, so going back passes over a bad entry backwards.
        if (nDirection >= 0)
            PostZoneCommand(10003, 1);
        else
            PostZoneCommand(10004, 0);
        return;
    }
    LeaveTemporaryMode();
    Stop(0);
    // The message comes last, when the zone has already stopped, and only if the search found
    // nothing at all.
    ShowZoneMessage(GetPlayerZoneServices().fnGetNothingPlayedText(pRecord), Translate(u"Warning"));
}

/*
 * Runs one playback zone: its message window, its engine, its playlist, its shared now-playing
 * block and its stored name, timing and shutdown state. A request enters through PlayFiles, which
 * filters, expands and shuffles it, may hand it to an image zone or an outside program, and
 * otherwise puts it in the playlist and starts an entry with Play; PlayIndex starts an entry that
 * is already listed. The window comes before the engine, which is created with its handle, and
 * outlives it. The zone index selects the playlist, the settings entries and the shared block, so
 * these change together when it changes. Other parts of the program are reached through
 * GetPlayerZoneServices, other zones through the player core.
 */
#include "playback/zones/PlayerZone.h"

#include <unistd.h>

#include <algorithm>

#include "core/DateTime.h"
#include "library/databases/CurPlaylistDB.h"
#include "library/organise/Playlist.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "platform/base/Time.h"
#include "platform/window/Message.h"
#include "platform/window/Paint.h"
#include "platform/window/UiThread.h"
#include "platform/window/Window.h"
#include "playback/zones/PlayerCore.h"
#include "playback/zones/PlayRequest.h"
#include "playback/zones/ZoneServices.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"
#include "system/modules/FieldNames.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsHelper.h"
#include "system/tools/MessageBox.h"
#include "system/tools/ProductInfo.h"
#include "system/window/SleepingTimer.h"

namespace {

constexpr char16_t kZoneNameSetting[] = u"Player Zone Name (%d)";
constexpr char16_t kZoneTimingSetting[] = u"Player Zone Timing (%d)";
constexpr int kOptimizeVolumeSetting = 15;
constexpr int kStartVolumeSetting = 16;
constexpr int kStartPlaybackOnAddSetting = 28;
constexpr int kEngineInfoListPlay = 26;
constexpr int kEngineInfoZoneState = 6;
constexpr int kPlayingNowHistoryOption = 71;
constexpr int kPlayingNowHistoryText = 24;

// Once per process: the first engine may zero the volume, and the start volume is applied once.
bool s_bZoneVolumeOptimized = false;
bool s_bZoneStartVolumeApplied = false;

LRESULT CALLBACK PlayerZoneWindowProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    // The pointer is set after CreateWindowExW returns and cleared before DestroyWindow, so
    // messages sent during creation and destruction find null and take the default path.
    auto* pZone = reinterpret_cast<CPlayerZone*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
    if (!pZone)
        return DefWindowProcW(hWnd, nMessage, wParam, lParam);
    return pZone->OnMessage(nMessage, wParam, lParam);
}

bool RegisterPlayerZoneClass()
{
    WNDCLASSW wc{};
    // All zones share one window class. Registering the name a second time would fail, so a class
    // left by an earlier zone counts as success.
    if (GetClassInfoW(nullptr, kPlayerZoneClassName, &wc))
        return true;
    wc.lpfnWndProc = PlayerZoneWindowProc;
    wc.lpszClassName = kPlayerZoneClassName;
    return RegisterClassW(&wc) != 0;
}

// A missing record gives an empty type, so callers can compare the result without testing the
// record first.
CWString GetZoneMediaType(CMediaFile* pRecord)
{
    return pRecord ? pRecord->GetString(u"Media Type") : CWString();
}

} // namespace

CPlayerZone::CPlayerZone(int nZoneIndex) : m_nZoneIndex(nZoneIndex), m_NowPlaying(this)
{
    m_Usage.nZone = nZoneIndex;
    // The setting's name uses the index from 0, the default text counts from 1: index 0 reads
    // "Player Zone Name (0)" and is called "Zone 1" when nothing is stored.
    m_strName = g_PreferencesKey.ReadString(CWString::FormatNew(kZoneNameSetting, nZoneIndex),
                                            CWString::FormatNew(Translate(u"Zone %d").GetString(), nZoneIndex + 1));
    m_nTiming = g_PreferencesKey.ReadInt(CWString::FormatNew(kZoneTimingSetting, nZoneIndex), 0);
    // The block's name holds the process id and the zone index, which keeps zones and running
    // instances apart.
    if (m_sharedMemory.Open(GetZoneNowPlayingBlockName(int(getpid()), nZoneIndex)))
        m_sharedMemory.GetBlock()->fileKey = -1;
}

void CPlayerZone::SetZoneIndex(int nZoneIndex)
{
    if (nZoneIndex == m_nZoneIndex)
        return;
    // From here on the playlist, settings entries and packed notifications are those of the new
    // index.
    m_nZoneIndex = nZoneIndex;
    m_Usage.nZone = nZoneIndex;
    // The block is named after the index, so the old one is closed and the new one filled at once
    // from the current playing state; otherwise it would stay without it until the next write.
    m_sharedMemory.Close();
    if (m_sharedMemory.Open(GetZoneNowPlayingBlockName(int(getpid()), nZoneIndex)))
        WriteSharedMemory(m_NowPlaying, true, &m_sharedMemory);
}

CPlayerZone::~CPlayerZone()
{
    // Timers and registration go first, so no tick is delivered while the members are being taken
    // down.
    if (m_hWnd) {
        GetPlayerZoneServices().fnUnregisterWindow(m_hWnd);
        ForgetSleepingTimer(m_hWnd, kZoneUpdateTimer);
        KillTimer(m_hWnd, kZoneUpdateTimer);
        KillTimer(m_hWnd, kZoneSeekTimer);
    }
    // The engine goes before the window it reports to.
    m_pEngine.reset();
    if (m_hWnd) {
        // DestroyWindow sends messages. With the pointer cleared they go to DefWindowProcW and not
        // into a zone that is half destroyed.
        SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, 0);
        DestroyWindow(m_hWnd);
    }
}

BOOL CPlayerZone::CreateWindow()
{
    if (m_hWnd)
        return TRUE;
    if (!RegisterPlayerZoneClass())
        return FALSE;
    // HWND_MESSAGE makes a message-only window: it isn't shown and gets no broadcasts, but it
    // takes the posted commands and the timers of the zone.
    m_hWnd = CreateWindowExW(0, kPlayerZoneClassName, kPlayerZoneWindowTitle, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                             nullptr, nullptr);
    if (!m_hWnd)
        return FALSE;
    // Messages reach OnMessage from this line on.
    SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    GetPlayerZoneServices().fnRegisterWindow(m_hWnd);
    return TRUE;
}

// Needs CreateWindow first, as the engine is given m_hWnd. A second call keeps the existing engine
// and returns TRUE.
BOOL CPlayerZone::CreatePlaybackEngine()
{
    if (m_pEngine)
        return TRUE;
    m_pEngine = GetPlayerZoneServices().fnCreateEngine(m_hWnd, this);
    if (!m_pEngine)
        return FALSE;
    m_pEngine->Initialize(nullptr, m_nZoneIndex, m_hWnd);
    ApplyColors(-1);
    if (!s_bZoneVolumeOptimized) {
        // Set before the setting is read, so the first engine uses up the chance even when the
        // setting is off; switching it on later has no effect in this process.
        s_bZoneVolumeOptimized = true;
        if (GetSettingsHelper().GetInt(kOptimizeVolumeSetting) != 0)
            m_pEngine->SetFloat(eEngineFloatZeroOnce, 0.0);
    }
    // Later engines get the start volume again when they report 1.0 for this value.
    if (!s_bZoneStartVolumeApplied || m_pEngine->GetFloat(eEngineFloatReapplyStartVolume) == 1.0) {
        s_bZoneStartVolumeApplied = true;
        // Counted tokens: an on/off flag, then the volume in percent.
        CWString strStartVolume = GetSettingsHelper().GetString(kStartVolumeSetting);
        // Each read removes its token from the text, so the flag has to be read before the volume.
        const int nOn = strStartVolume.ReadCountedInt(ETokenRead::Remove, 0);
        const int nVolume = strStartVolume.ReadCountedInt(ETokenRead::Remove, 0);
        // The percent value is limited before it is scaled to 0.0 to 1.0: 35 gives 0.35 and 150
        // gives 1.0. With the flag at 0 the engine's own volume stays.
        if (nOn != 0)
            m_pEngine->SetFloat(eEngineFloatVolume, std::clamp(nVolume, 0, 100) / 100.0);
    }
    m_pEngine->SetFloat(eEngineFloatMute, 0.0);
    m_pEngine->SetInfo(kEngineInfoZoneState, u"0");
    OnEngineInfoChange(m_pEngine.get());
    // Started last, so the first tick finds an engine that is fully set up.
    if (m_hWnd)
        SetTimer(m_hWnd, kZoneUpdateTimer, kZoneUpdateTimerMs, nullptr);
    return TRUE;
}

// Can return null even with bCreate, when the engine can't be made; callers test the pointer.
VXPlaybackEngine* CPlayerZone::GetPlaybackEngine(bool bCreate)
{
    if (!m_pEngine && bCreate)
        CreatePlaybackEngine();
    return m_pEngine.get();
}

CCurPlaylistDB* CPlayerZone::GetCPLDB() const
{
    // Null without a database. PlayFiles and PlayIndex test this before they touch the list.
    HVDB* pDatabase = GetHVDB();
    return pDatabase ? pDatabase->GetCPLDB(m_nZoneIndex) : nullptr;
}

CMediaFile* CPlayerZone::GetNowPlayingFile(bool bFallBack) const
{
    return m_NowPlaying.GetAudibleRecord(bFallBack);
}

CFileName CPlayerZone::GetNowPlayingFileName() const
{
    CFileName fileName;
    if (CMediaFile* pRecord = GetNowPlayingFile(false))
        pRecord->GetFileNameObject(fileName, 0);
    return fileName;
}

CWString CPlayerZone::GetZoneName(bool bBlankDefault) const
{
    // Both spellings are compared, since the stored name may be the English one while the
    // interface is translated. A first zone that was renamed keeps its name.
    if (bBlankDefault && m_nZoneIndex == 0 && (m_strName == Translate(u"Zone 1") || m_strName == u"Zone 1"))
        return CWString();
    return m_strName;
}

void CPlayerZone::SetZoneName(const CWString& strName)
{
    m_strName = strName;
    g_PreferencesKey.WriteString(CWString::FormatNew(kZoneNameSetting, m_nZoneIndex), strName);
    if (IsCurrentZone())
        GetPlayerZoneServices().fnRefreshFrameTitle();
}

void CPlayerZone::SetZoneTiming(int nTiming)
{
    m_nTiming = nTiming;
    g_PreferencesKey.WriteInt(CWString::FormatNew(kZoneTimingSetting, m_nZoneIndex), nTiming);
}

// Leaving the automatic playlist mode drops its playlist object. A change of nData within that
// mode keeps it.
void CPlayerZone::SetZoneMode(int nMode, int nData)
{
    if (nMode == m_nZoneMode && nData == m_nZoneModeData)
        return;
    m_nZoneMode = nMode;
    m_nZoneModeData = nData;
    if (nMode != kZoneModeAutomaticPlaylist)
        m_pAutomaticPlaylist.reset();
}

void CPlayerZone::SaveShutdownState()
{
    if (!g_PreferencesKey.IsOpen())
        return;
    // m_bInPlay counts as playing because the engine may not report that state yet while a file is
    // being opened.
    g_PreferencesKey.WriteInt(kShutdownPlaybackStateSetting, m_bInPlay ? eEnginePlaying : GetEngineState(), 0,
                              m_nZoneIndex);
    g_PreferencesKey.WriteInt(kShutdownPlaybackModeSetting, m_nZoneMode, 0, m_nZoneIndex);
    g_PreferencesKey.WriteInt(kShutdownPlaybackModeDataSetting, m_nZoneModeData, 0, m_nZoneIndex);
}

void CPlayerZone::RestoreShutdownState()
{
    // Nothing starts here: the state is only remembered, with -1 when none was stored, and
    // playback is resumed in a separate step.
    m_nShutdownState = g_PreferencesKey.ReadInt(kShutdownPlaybackStateSetting, -1, 0, m_nZoneIndex);
    // Radio goes on too; what its chooser learnt is not kept, so it starts afresh.
    SetZoneMode(g_PreferencesKey.ReadInt(kShutdownPlaybackModeSetting, kZoneModeNormal, 0, m_nZoneIndex),
                g_PreferencesKey.ReadInt(kShutdownPlaybackModeDataSetting, 0, 0, m_nZoneIndex));
}

bool CPlayerZone::IsCurrentZone() const
{
    const CHVPlayerCore* pCore = GetPlayerCore();
    // GetZone(-1) gives the current zone. Without a core the answer is false, so the notifications
    // that depend on it are left out.
    return pCore && pCore->GetZone(-1) == this;
}

bool CPlayerZone::IsActive() const
{
    // Both are needed: the engine can still be stopped while the zone has already begun to play an
    // entry.
    return m_bInPlay || GetEngineState() != eEngineStopped;
}

void CPlayerZone::SleepUpdateTimer()
{
    (void)SleepTimerUntilNextMessage(m_hWnd, kZoneUpdateTimer, kZoneUpdateTimerMs);
}

void CPlayerZone::WakeUpdateTimer()
{
    (void)WakeSleepingTimer(m_hWnd, kZoneUpdateTimer);
}

int CPlayerZone::GetEngineState() const
{
    return m_pEngine ? m_pEngine->GetValue(eEngineValueState) : eEngineStopped;
}

void CPlayerZone::PostZoneCommand(int nCode, intptr_t nParam)
{
    // Posted and not sent, so the command runs from the message loop after the caller has
    // returned. Without a window it is dropped.
    if (m_hWnd)
        PostMessageW(m_hWnd, WM_HVCOMMAND, WPARAM(nCode), LPARAM(nParam));
}

void CPlayerZone::PostZoneNotify(int nFlags)
{
    // The flags must fit the lower 24 bits, or they would change the zone. Index 2 with flags 5
    // gives (3 << 24) | 5 = 0x03000005; the added 1 keeps index 0 apart from a parameter that
    // names no zone.
    if (IsCurrentZone())
        GetPlayerZoneServices().fnPostCommand(kNotifyPlayerCommand, ((m_nZoneIndex + 1) << 24) | nFlags);
}

void CPlayerZone::SendListChangedNotifications()
{
    if (!IsCurrentZone())
        return;
    GetPlayerZoneServices().fnSendCommand(kUpdateViewCommand, 0, 0);
    GetPlayerZoneServices().fnSendCommand(kPlaylistChangedCommand, 0, 0);
}

void CPlayerZone::ShowZoneMessage(const CWString& strText, const CWString& strCaption)
{
    GetPlayerZoneServices().fnShowMessage(strText, strCaption);
}

// Changes the caller's request as it works: entries are removed, expanded or reordered, and
// StartPlayback may be set. Failures are shown to the user and not returned.
void CPlayerZone::PlayFiles(CPlayRequest& request)
{
    m_threadChecker.Check();
    CCurPlaylistDB* pPlaylist = GetCPLDB();
    if (!pPlaylist)
        return;
    if (m_nZoneMode == kZoneModeImages) {
        // Stopping an image zone returns to the zone that was current before and removes
        // this one: the request goes there.
        Stop(1);
        // Stop may have destroyed this zone, so members must not be touched from here on. The
        // comparison uses the pointer value alone, and it also prevents endless recursion when
        // this zone is still the current one.
        if (CPlayerZone* pCurrent = GetPlayerZone(-1); pCurrent && pCurrent != this)
            pCurrent->PlayFiles(request);
        return;
    }
    const SPlayerZoneServices& services = GetPlayerZoneServices();
    if (request.FillRequestFromView()) {
        PlayIndex(-1);
        return;
    }
    if (request.GetCount() == 0) {
        if (services.fnPlayCurrentOnEmptyRequest())
            PlayIndex(-1);
        else
            ShowZoneMessage(Translate(u"There is nothing to play."), Translate(u"Warning"));
        return;
    }
    CMediaFile* pStartFile = request.GetCurrent() >= 0 ? request.GetFileAt(request.GetCurrent()) : nullptr;
    // Without a start file there is no type to filter by, so a mixed request stays whole.
    if (request.AllowMixedMedia == 0 && pStartFile) {
        const CWString strStartType = GetZoneMediaType(pStartFile);
        // Runs backwards so that a removal doesn't shift entries still to be looked at. Audio,
        // Image, Audio with the first as start file loses the middle entry.
        for (int i = request.GetCount() - 1; i >= 0; --i) {
            if (GetZoneMediaType(request.GetFileAt(i)) != strStartType)
                request.RemoveAt(i);
        }
    }
    // Playlist entries stand for the files they list.
    for (int i = request.GetCount() - 1; i >= 0; --i) {
        CMediaFile* pRecord = request.GetFileAt(i);
        if (!pRecord || GetZoneMediaType(pRecord).CompareNoCase(u"Playlist") != 0)
            continue;
        // The listed files take the entry's place in their own order: A, P, B with P listing X and
        // Y becomes A, X, Y, B. As the loop runs down, the inserted files are not visited again.
        CMediaInfoArray listed(request.GetDatabase());
        pRecord->GetFiles(listed);
        request.RemoveAt(i);
        for (int j = 0; j < listed.GetCount(); ++j)
            request.InsertAt(i + j, listed.GetKeyAt(j));
    }
    // Shuffle: mode 1 always, mode 2 for a mixed request without a start file.
    bool bShuffleWhole = false;
    const int nShuffleMode = pPlaylist->GetShuffleMode();
    bool bShuffle = nShuffleMode == 1;
    if (nShuffleMode == 2 && !pStartFile && request.GetCount() >= 2) {
        bool bSequenced = false;
        bool bSameAlbum = true;
        const CWString strFirstAlbum = request.GetFieldByNameAt(0, u"Album");
        for (int i = 0; i < request.GetCount(); ++i) {
            bSequenced = bSequenced || (request.GetFlagsAt(i) & kEntrySequenceMask) != 0;
            bSameAlbum = bSameAlbum && request.GetFieldByNameAt(i, u"Album") == strFirstAlbum;
        }
        // Mixed means that no entry carries sequence bits and at least two albums occur. Two files
        // of one album keep their order; two of different albums are shuffled.
        bShuffle = !bSequenced && !bSameAlbum;
    }
    if (bShuffle && request.NoShuffle == 0) {
        // One entry of these file types is enough to keep the whole request in order.
        bool bBlocked = false;
        for (int i = 0; i < request.GetCount() && !bBlocked; ++i) {
            const CWString strType = request.GetFieldByNameAt(i, u"File Type");
            bBlocked = strType.CompareNoCase(u"tvlb") == 0 || strType.CompareNoCase(u"dvd") == 0;
        }
        if (!bBlocked) {
            // A replacing request is shuffled later, once its files are in the playlist. For an
            // addition just the new files are shuffled here, so the entries already listed keep
            // their places.
            if (request.InsertPosition == kInsertReplace)
                bShuffleWhole = true;
            else
                request.Shuffle(u"Artist");
        }
    }
    m_nListPlay = request.GetListPlay();
    // Each request is a new source, even when it starts the file that already plays.
    ++m_anPlaySource[0];
    m_anPlaySource[1] = request.GetStartIndex();
    if (VXPlaybackEngine* pEngine = GetPlaybackEngine(true))
        pEngine->SetInfo(kEngineInfoListPlay, CWString::FormatNew(u"%d", request.ListPlay));
    // Images asked for while audio plays open an image zone and leave the audio playing.
    CMediaFile* pTestFile = request.GetStartFile();
    // Still the old list at this point: its current entry tells what is playing now.
    CMediaInfoArray& current = pPlaylist->GetList();
    const uint32_t nRequestTypes = request.GetMediaTypeMask();
    if (IsActive() && GetZoneMediaType(current.GetFileAt(current.GetCurrent())).CompareNoCase(u"Audio") == 0 &&
        (GetZoneMediaType(pTestFile).CompareNoCase(u"Image") == 0 || nRequestTypes == kMediaTypeImage)) {
        // The return below leaves this zone's playlist and mode as they are. The mask must equal
        // the image bit, so a request that also holds audio takes this path only when its start
        // file is an image.
        PlayImages(request, bShuffleWhole, false, request.ListPlay);
        services.fnJumpOnPlay(this, &request, request.JumpType, request.JumpMode);
        return;
    }
    // A file that an outside program opens is never put in the playlist (a store's file always
    // plays here).
    if (request.InsertPosition == kInsertReplace && pTestFile && pTestFile->GetString(kFieldStoreName).IsEmpty()) {
        // The start file alone decides. When it goes to an outside program, the rest of the
        // request is dropped and the existing playlist stays.
        CFileName fileName;
        pTestFile->GetFileNameObject(fileName, 0);
        if (services.fnIsExternalProgramFile(fileName)) {
            services.fnRunExternalProgram(pTestFile, fileName);
            return;
        }
    }
    const int nModeProperty = request.GetInt(kZoneModeProperty, 0);
    const int nModeData = request.GetInt(kZoneModeDataProperty, 0);
    // A request's own mode counts only when it replaces the list; adding files sets mode 0,
    // whatever mode the request carries.
    SetZoneMode(request.InsertPosition == kInsertReplace ? nModeProperty : 0, nModeData);
    if (!AddFilesToCurrentPlaylist(request, request.InsertPosition))
        return;
    CMediaInfoArray& list = pPlaylist->GetList();
    if (request.InsertPosition == kInsertReplace) {
        request.StartPlayback = 1;
    } else if (GetSettingsHelper().GetInt(kStartPlaybackOnAddSetting) != 0 && !m_bInPlay &&
               GetEngineState() == eEngineStopped) {
        // An addition starts playback when the setting allows it and the zone is idle, so it
        // doesn't interrupt what is playing.
        request.StartPlayback = 1;
    }
    if (bShuffleWhole) {
        // The key is kept because shuffling changes the index. The start entry is then moved to
        // the front, so it plays first and all the others follow it.
        const int nStartKey = pStartFile ? pStartFile->GetKey() : list.GetCurrentKey();
        pPlaylist->Shuffle(false);
        const int nStart = list.FindKey(nStartKey);
        if (nStart > 0)
            list.Move(nStart, 0);
    }
    if (request.StartPlayback) {
        // Turns the request's index into one of the list. Three files appended to ten, with
        // request index 1, give 13 + 1 - 3 = 11; inserted at 4 they give 5.
        const int nRequestIndex = std::max(request.GetCurrent(), 0);
        int nIndex = nRequestIndex;
        if (request.InsertPosition == kInsertAppend)
            nIndex = list.GetCount() + nRequestIndex - request.GetCount();
        else if (request.InsertPosition != kInsertReplace)
            nIndex = request.InsertPosition + nRequestIndex;
        if (bShuffleWhole)
            nIndex = 0;
        // The upper limit needs a list that isn't empty, which the true result of
        // AddFilesToCurrentPlaylist guarantees.
        list.SetCurrent(std::clamp(nIndex, 0, list.GetCount() - 1));
        // Files skipped while adding shift the computed index. The key then finds the wanted
        // entry, and the first entry stands in when that file isn't in the list.
        if (request.GetCurrent() >= 0 && list.GetCurrentKey() != request.GetCurrentKey()) {
            const int nFound = list.FindKey(request.GetCurrentKey());
            list.SetCurrent(nFound >= 0 ? nFound : 0);
        }
        if (Play(list.GetCurrent(), 1))
            services.fnJumpOnPlay(this, &request, request.JumpType, request.JumpMode);
    } else if (list.GetCurrent() < 0 && list.GetCount() > 0) {
        // Gives the list a current entry without playing it, so that a later PlayIndex(-1) has
        // something to start.
        list.SetCurrent(0);
    }
    SendListChangedNotifications();
}

void CPlayerZone::SaveToPlayingNowHistory(CMediaInfoArray& list)
{
    HVDB* pDatabase = list.GetDatabase();
    if (!pDatabase)
        return;
    CWString strWhen;
    GetLocalTimeAsDate().FormatLocale(strWhen, CWString(), CWString(), CWString(), true);
    // A locale's date may hold "/" (or "\"), which would split the playlist path.
    strWhen.ReplaceChar(u'/', u'-');
    strWhen.ReplaceChar(u'\\', u'-');
    // The backslash separates the product's history text from the time, so the time becomes the
    // last part of the playlist path.
    const CWString strPath = CWString::FormatNew(u"%s\\%s", GetProductText(kPlayingNowHistoryText), strWhen);
    CPlaylistsExDB* pPlaylists = pDatabase->GetPLDB();
    const int nId = pPlaylists->CreatePlaylistByPath(strPath, PLAYLIST_KIND_PLAYLIST, 0, true, true,
                                                     CRefPtr<CPlaylistEx>(), 0, true);
    // An id of 0 means that no playlist was made, and nothing is saved.
    if (nId != 0)
        pPlaylists->SetPlaylistFiles(nId, list, false);
}

// Expects a playlist database, which PlayFiles has checked. Returns false only when the list is
// empty at the end; the user has been told by then.
bool CPlayerZone::AddFilesToCurrentPlaylist(CPlayRequest& request, int nInsertPosition)
{
    CCurPlaylistDB* pPlaylist = GetCPLDB();
    CMediaInfoArray& list = pPlaylist->GetList();
    CWString strFailure = Translate(u"The selected files can not be played.");
    if (list.GetCount() > 0) {
        // Runs before the list is cleared, so the history gets the outgoing list. The hash keeps
        // an unchanged list from being saved again, and it is remembered even while the product
        // option is off.
        const uint64_t nHash = list.GetHash(false);
        if (nHash != m_nHistoryHash) {
            m_nHistoryHash = nHash;
            if (GetPlayerZoneServices().fnGetProductOption(kPlayingNowHistoryOption))
                SaveToPlayingNowHistory(list);
        }
    }
    if (nInsertPosition == kInsertReplace) {
        list.Clear();
        list.SetSortInfo(nullptr);
        m_NowPlaying.Reset(true);
    }
    // With a real position, it moves on only after a file went in. Inserting three files at 4 with
    // the second refused puts the others at 4 and 5, without a gap.
    int nPosition = nInsertPosition == kInsertAppend ? -1 : nInsertPosition;
    for (int i = 0; i < request.GetCount(); ++i) {
        CMediaFile* pRecord = request.GetFileAt(i);
        // A file that can't be used is skipped and its reason kept; the last reason is the one
        // shown if nothing is left to play.
        if (!pRecord) {
            strFailure = Translate(u"The database entries for the selected files are missing or invalid.");
            continue;
        }
        const CWString strType = GetZoneMediaType(pRecord);
        if (strType.IsEmpty() || strType.CompareNoCase(u"Unknown") == 0) {
            strFailure = CWString::FormatNew(
                Translate(u"The media types of the selected files are not supported for playback. (%s)").GetString(),
                strType.IsEmpty() ? CWString(u"<none>") : strType);
            continue;
        }
        if (pPlaylist->AddFile(nPosition < 0 ? -1 : nPosition, pRecord) && nPosition >= 0)
            ++nPosition;
    }
    // Looks at the whole list and not at the request: files refused while other entries exist
    // cause no message.
    if (list.GetCount() == 0) {
        Stop(0);
        ShowZoneMessage(strFailure, Translate(u"Playback Failed"));
        return false;
    }
    return true;
}

void CPlayerZone::PlayImages(CPlayRequest& request, bool bShuffle, bool bWithAudio, int nListPlay)
{
    CLogScope scope(eLogPlayback, u"CPlayerZone::PlayImages");
    scope.Log(u"Getting images");
    // Works on a copy marked as replacing, so the caller's request keeps its other files and the
    // new zone takes over the mode set below.
    CPlayRequest images(request, kInsertReplace);
    for (int i = images.GetCount() - 1; i >= 0; --i) {
        if (GetZoneMediaType(images.GetFileAt(i)).CompareNoCase(u"Image") != 0)
            images.RemoveAt(i);
    }
    if (bShuffle)
        images.Shuffle(u"Artist");
    if (bWithAudio) {
        // Images shown with the audio need the engine's automation list, which the player
        // module does not take yet.
        scope.Log(u"Playing images (audio visualization style)");
        return;
    }
    CHVPlayerCore* pCore = GetPlayerCore();
    if (!pCore)
        return;
    scope.Log(u"Removing current image zone");
    // Counts down because stopping an image zone removes it, which would shift the zones after it.
    for (int i = pCore->GetZoneCount() - 1; i >= 0; --i) {
        if (CPlayerZone* pZone = pCore->GetZone(i); pZone && pZone != this && pZone->GetZoneMode() == kZoneModeImages)
            pZone->Stop(0);
    }
    scope.Log(u"Creating new image zone");
    // Read after the old image zones are gone, as their removal can change the indexes, and before
    // the new zone becomes current. It travels as the mode data, the zone to go back to.
    const int nSavedZone = pCore->GetCurrentZone();
    // false keeps this temporary zone out of the stored zone count.
    if (!pCore->AddZone(false))
        return;
    CPlayerZone* pImageZone = pCore->GetZone(pCore->GetZoneCount() - 1);
    // Set directly and not through SetZoneName, which would store the name in the settings.
    pImageZone->m_strName = Translate(u"Images");
    scope.Log(u"Playing images");
    images.SetInt(kZoneModeProperty, kZoneModeImages);
    images.SetInt(kZoneModeDataProperty, nSavedZone);
    images.StartPlayback = 1;
    images.ListPlay = nListPlay;
    pCore->SetCurrentZone(pImageZone->GetZoneIndex());
    // The new zone isn't in image mode yet, so PlayFiles doesn't take its early way out; the mode
    // is set from the request's properties.
    pImageZone->PlayFiles(images);
}

int CPlayerZone::PlayAdjacentPlaylist(int nStep)
{
    HVDB* pDatabase = GetHVDB();
    if (!pDatabase)
        return 0;
    CWStringArray aPaths;
    CDynArray<int> anIds;
    pDatabase->GetPLDB()->GetPlaylistPaths(aPaths, true, true, false, anIds);
    // Paths and ids are paired by index, so the shorter array sets the limit.
    const int nCount = std::min(aPaths.GetCount(), anIds.GetCount());
    if (nCount == 0)
        return 0;
    const CWString strPath = pDatabase->GetPLDB()->GetPlaylistPath(m_nAdjacentPlaylistId, u"\\");
    // Stays 0 when the last played playlist isn't listed, so a step of 1 then leads to the second
    // one.
    int nPosition = 0;
    for (int i = 0; i < nCount; ++i) {
        if (aPaths.GetAt(i) == strPath) {
            nPosition = i;
            break;
        }
    }
    nPosition += nStep;
    // Wraps around once: of 5 playlists, a step of -1 from 0 gives 4 and a step of 1 from 4 gives
    // 0. Longer steps that still miss the range are cut to its ends: -7 from 0 becomes -2 and then
    // 0.
    if (nPosition < 0)
        nPosition += nCount;
    else if (nPosition >= nCount)
        nPosition -= nCount;
    nPosition = std::clamp(nPosition, 0, nCount - 1);
    // The next step starts from the playlist played now.
    m_nAdjacentPlaylistId = anIds[nPosition];
    PlayPlaylist(this, m_nAdjacentPlaylistId);
    return 1;
}

// An index of -1 plays the list's current entry. Returns 0 when nothing started.
int CPlayerZone::PlayIndex(int nIndex)
{
    CCurPlaylistDB* pPlaylist = GetCPLDB();
    if (!pPlaylist)
        return 0;
    CMediaInfoArray& list = pPlaylist->GetList();
    if (nIndex == -1) {
        if (list.GetCurrent() < 0) {
            Stop(0);
            ShowZoneMessage(Translate(u"There is nothing to play."), Translate(u"Warning"));
            return 0;
        }
        nIndex = list.GetCurrent();
    } else {
        // A chosen entry starts afresh with its failure counts and list-play value. The -1 form
        // leaves them alone, so the value PlayFiles gave the engine isn't overwritten.
        m_nConsecutiveFailures = 0;
        m_Usage.m_nErrorCount = 0;
        if (VXPlaybackEngine* pEngine = GetPlaybackEngine(true))
            pEngine->SetInfo(kEngineInfoListPlay, u"0");
    }
    const int nResult = Play(nIndex, 1);
    if (nResult) {
        // The jump service takes a list, so the current entry is wrapped in a list of one; its key
        // is read after Play.
        CMediaInfoArray playing(list.GetDatabase());
        playing.Append(list.GetCurrentKey());
        GetPlayerZoneServices().fnJumpOnPlay(this, &playing, 0, -1);
    }
    return nResult;
}

// Reads leading blanks, one sign and digits, and stops at the first other character: " -42 dB"
// gives -42, and text without a number gives 0.
int ZoneTextToInt(const CWString& strText)
{
    int nPos = 0;
    const int nLength = strText.GetLength();
    while (nPos < nLength && (strText[nPos] == u' ' || strText[nPos] == u'\t'))
        ++nPos;
    bool bNegative = false;
    if (nPos < nLength && (strText[nPos] == u'-' || strText[nPos] == u'+'))
        bNegative = strText[nPos++] == u'-';
    int64_t nValue = 0;
    // Capped at 2147483648, one above INT32_MAX, so long digit strings can't overflow and
    // "-2147483648" still comes out exactly. The final clamp brings a positive value down to
    // 2147483647.
    for (; nPos < nLength && strText[nPos] >= u'0' && strText[nPos] <= u'9'; ++nPos)
        nValue = std::min<int64_t>(nValue * 10 + (strText[nPos] - u'0'), int64_t(INT32_MAX) + 1);
    nValue = bNegative ? -nValue : nValue;
    return int(std::clamp<int64_t>(nValue, INT32_MIN, INT32_MAX));
}

// False without an engine, and for info text that is empty, not a number or "0".
bool IsEngineInfoSet(VXPlaybackEngine* pEngine, int nCode)
{
    return pEngine && ZoneTextToInt(pEngine->GetInfo(nCode)) != 0;
}

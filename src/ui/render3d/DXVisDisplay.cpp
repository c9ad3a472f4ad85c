/*
 * Draws the chosen visualisation scene into a window and feeds it with a zone's sound data. Draw
 * drives it: it reads the scene from the settings, starts, stops or resizes the engine to fit,
 * refreshes the data source, renders and copies the frame to the caller's device context. A failed
 * start is remembered, so later draws do not repeat it until Stop clears the mark. The source
 * copies the plug-in data block into the layout the scenes read and reports no data, beat or
 * change while its last update failed.
 */
#include "ui/render3d/DXVisDisplay.h"

#include <algorithm>
#include <cstring>

#include "library/filelists/MediaInfoArray.h"
#include "library/organise/Playlist.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "platform/base/Rect.h"
#include "platform/render3d/RenderDevice.h"
#include "platform/window/Window.h"
#include "playback/zones/VisData.h"
#include "system/ipc/VisualizationBlock.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"
#include "system/modules/IVisData.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/Translation.h"

namespace {

constexpr size_t kSourceSpectrumOffset = 2048;

// The plug-in data block's string slot of a field the scenes ask for; -1 for none.
int StringSlot(const CWString& strName)
{
    constexpr const char16_t* apszSlots[] = {u"Artist", u"Album", u"Name",  u"Date",
                                             u"Genre",  u"Image", u"Notes", u"Lyrics"};
    for (int i = 0; i < int(std::size(apszSlots)); ++i)
        if (strName == apszSlots[i])
            return i;
    return -1;
}

// The files of the playlist the picture scenes show (the first of that name, in any group).
std::vector<CWString> VisualizationImages()
{
    HVDB* pLibrary = GetHVDB();
    CPlaylistsExDB* pPlaylists = pLibrary ? pLibrary->GetPLDB() : nullptr;
    if (!pPlaylists)
        return {};
    CRefPtrArray<CPlaylistEx> aPlaylists;
    pPlaylists->GetAllPlaylists(aPlaylists);
    for (int i = 0; i < aPlaylists.GetCount(); ++i) {
        const CPlaylistEx* pPlaylist = aPlaylists[i];
        // The name is compared without regard to case. The first match ends the search even if it
        // has no files.
        if (!pPlaylist || pPlaylist->GetName().CompareNoCase(kDXVisImagesPlaylist) != 0)
            continue;
        CMediaInfoArray files(pLibrary);
        (void)pPlaylists->GetPlaylistFiles(pPlaylist->GetID(), files);
        std::vector<CWString> astrImages;
        for (int n = 0; n < files.GetCount(); ++n)
            if (CMediaFile* pFile = files.GetFileAt(n))
                astrImages.push_back(pFile->GetString(u"Filename"));
        return astrImages;
    }
    return {};
}

} // namespace

// A missing setting gives the default scene, while a stored number out of range gives no scene.
// Draw asks on each call, so a new choice takes effect at the next frame without a notification.
int GetDisplayVisScene()
{
    CSettingsKey key;
    const int nScene = OpenSettingsKey(kDXVisSceneKey, key) ? key.ReadInt(kDXVisSceneValue, kDXDefaultVisScene)
                                                            : kDXDefaultVisScene;
    return nScene >= 0 && nScene < kDXVisSceneCount ? nScene : kDXNoVisScene;
}

void SetDisplayVisScene(int nScene)
{
    CSettingsKey key;
    // A number out of range is stored as no scene. If the key cannot be opened, the old choice
    // stays.
    if (OpenSettingsKey(kDXVisSceneKey, key, kSettingsCreate))
        (void)key.WriteInt(kDXVisSceneValue, nScene >= 0 && nScene < kDXVisSceneCount ? nScene : kDXNoVisScene);
}

CWString GetDisplayVisSceneName(int nScene)
{
    // The position is the scene number kept in the settings, so reordering the names would relabel
    // a user's saved choice. The list must have kDXVisSceneCount entries: a missing one would be a
    // null pointer.
    constexpr const char16_t* apszNames[kDXVisSceneCount] = {u"Image Terrain",
                                                             u"Spectrum Bars",
                                                             u"Particle Swarm",
                                                             u"Particle Burst",
                                                             u"Tube Cube",
                                                             u"Track Caption",
                                                             u"Spinning Image Cube",
                                                             u"Turning Image Cube",
                                                             u"Tunnel",
                                                             u"Waveform Tube",
                                                             u"Fountain",
                                                             u"Ball Game",
                                                             u"Free Flight",
                                                             u"Sky"};
    return nScene >= 0 && nScene < kDXVisSceneCount ? Translate(apszNames[nScene]) : CWString();
}

// ---- CDXZoneVisSource

CDXZoneVisSource::CDXZoneVisSource(int nZone) : m_spData(std::make_unique<CVisData>(nZone))
{
}

CDXZoneVisSource::~CDXZoneVisSource() = default;

bool CDXZoneVisSource::Update()
{
    // Zero means success. After a failure m_aData still has the previous samples, but GetData
    // hides them behind a null pointer.
    m_bHasData = m_spData->Update() == 0;
    if (!m_bHasData)
        return false;
    // The plug-ins' block keeps the writer's value between the waveforms and the spectra; the
    // scenes read the spectra right after the waveforms.
    const uint8_t* pBlock = m_spData->GetData();
    std::memcpy(m_aData.data(), pBlock + kVisPluginWaveformsOffset, kVisualizationWaveformBytes);
    std::memcpy(m_aData.data() + kSourceSpectrumOffset, pBlock + kVisPluginSpectrumOffset, 2 * kVisualizationBins);
    return true;
}

int CDXZoneVisSource::IsBeat(int nThreshold)
{
    // Either the block's own beat flag or a level at or above the threshold counts; with a
    // threshold of 75, a level of 75 is a beat.
    return m_bHasData && (m_spData->GetValue(1) != 0 || m_spData->GetValue(0) >= nThreshold) ? 1 : 0;
}

int CDXZoneVisSource::HasChanged()
{
    return m_bHasData ? m_spData->GetValue(3) : 0;
}

CWString CDXZoneVisSource::GetText(const CWString& strName)
{
    const int nSlot = StringSlot(strName);
    // An unknown field and a null string both end as an empty string.
    const char16_t* pszText = nSlot >= 0 ? m_spData->GetString(nSlot) : nullptr;
    return pszText ? CWString(pszText) : CWString();
}

const uint8_t* CDXZoneVisSource::GetData()
{
    return m_bHasData ? m_aData.data() : nullptr;
}

// ---- CDXVisDisplay

CDXVisDisplay::CDXVisDisplay(int nZone) : m_source(nZone)
{
    // The engine keeps the address of this object's own source. Nothing is started here; the first
    // Draw that has a scene and room does that.
    m_engine.SetVisSource(&m_source);
    m_engine.SetTargetFrameRate(kDXVisDisplayRate);
    m_engine.SetAntiAliasingLevel(0);
}

CDXVisDisplay::~CDXVisDisplay()
{
    Stop();
}

// On failure m_bFailed is set, which makes Draw give up early instead of trying a costly start at
// each repaint.
bool CDXVisDisplay::Start(HWND hWnd, int nScene)
{
    CLogScope scope(eLogGeneral, u"CDXVisDisplay::Start");
    // As the picture scenes' hint says: the playlist's pictures, read again at each start.
    m_engine.GetImageList() = VisualizationImages();
    m_engine.NextImageIndex() = -1;
    (void)m_engine.SetScene(nScene);
    if (!m_engine.Initialize(hWnd)) {
        scope.Log(u"No visualisation: %s", m_engine.GetLastErrorText());
        m_bFailed = true;
        return false;
    }
    m_hWnd = hWnd;
    (void)m_engine.UpdateFrameTiming();
    scope.Log(u"Showing scene %d", nScene);
    return true;
}

bool CDXVisDisplay::Draw(HWND hWnd, HDC hdc, const RECT& rc)
{
    const int nScene = GetDisplayVisScene();
    RECT rcClient{};
    ::GetClientRect(hWnd, &rcClient);
    // A display laid out nowhere (no room) shows nothing and costs nothing.
    if (nScene == kDXNoVisScene || IsRectEmptyValue(rcClient)) {
        // This also clears an earlier failure, so choosing no scene and then a scene again allows
        // a new attempt.
        Stop();
        return false;
    }
    // The engine was started on another window, so it is ended here and started afresh on this one
    // below.
    if (m_engine.IsInitialized() && m_hWnd != hWnd)
        Stop();
    if (m_bFailed)
        return false;
    if (!m_engine.IsInitialized() && !Start(hWnd, nScene))
        return false;
    // A running engine changes scene in place, without a restart.
    if (m_engine.GetSceneIndex() != nScene)
        (void)m_engine.SetScene(nScene);
    const int nWidth = rcClient.right - rcClient.left;
    const int nHeight = rcClient.bottom - rcClient.top;
    // The device follows the client area, not rc, which gives just the corner the frame is copied
    // to.
    if (CRenderDevice* pDevice = m_engine.GetDevice();
        pDevice && (pDevice->GetWidth() != nWidth || pDevice->GetHeight() != nHeight))
        (void)m_engine.Resize(nWidth, nHeight);
    (void)m_source.Update();
    if (!m_engine.Render()) {
        // The error is painted in place of the frame, so the caller is told that the area has been
        // drawn.
        m_engine.RenderError(hdc);
        return true;
    }
    return m_engine.CopyFrameTo(hdc, int(rc.left), int(rc.top));
}

bool CDXVisDisplay::CanStart() const
{
    return !m_bFailed && GetDisplayVisScene() != kDXNoVisScene;
}

void CDXVisDisplay::Stop()
{
    // Cleared even when the engine is not running, since that is the state a failed start leaves.
    m_bFailed = false;
    m_hWnd = nullptr;
    // Draw calls Stop repeatedly while there is nothing to show; this test makes the later calls
    // do and log nothing.
    if (m_engine.IsInitialized()) {
        (void)m_engine.StopFrameTimer();
        (void)m_engine.Terminate();
        LogLine(eLogGeneral, u"CDXVisDisplay::Stop", u"Stopped");
    }
}

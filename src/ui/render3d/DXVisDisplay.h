#pragma once
// The player module's display of a zone that plays sound without pictures: one of the engine's
// built-in scenes (0-13) moving with the zone's music.
//
// CDXZoneVisSource: the visualisation source of a zone over its visualisation data (CVisData):
// once a frame it reads the zone's block, its spectra, the beat and whether the playing file
// changed; the texts are the playing file's fields ("Image" its picture).
// CDXVisDisplay: an engine of its own showing the chosen scene in a window's paint, fed by that
// source. It starts on the first draw of a running zone and stops on Stop (the window hid or
// the zone stopped), so a display that shows nothing costs nothing. Each start takes the
// pictures of the playlist "3D Visualization Images" as the engine's image list, as the picture
// scenes' hint tells the user.
//
// Rulings:
// - The player module has no windows, and its display's contents are its own: the program's
//   display window (standing in for the engine's) owns this, and "Display Settings..." of the
//   zone's menu chooses its scene.
// - Frames: 30 a second without anti-aliasing, as the software renderer can keep up with at the
//   display's full size.
// Thread: the UI thread.

#include <array>
#include <cstdint>
#include <memory>

#include "core/WString.h"
#include "platform/base/WinTypes.h"
#include "ui/render3d/DXCore.h"

class CVisData;

// The settings-store key and value of the chosen scene; kDXNoVisScene shows the playing file's
// name instead.
inline constexpr char16_t kDXVisSceneKey[] = u"Playback Engine";
inline constexpr char16_t kDXVisSceneValue[] = u"Display - Visualization";
inline constexpr int kDXNoVisScene = -1;
inline constexpr int kDXDefaultVisScene = 1;
inline constexpr int kDXVisSceneCount = 14;
inline constexpr char16_t kDXVisImagesPlaylist[] = u"3D Visualization Images";
inline constexpr float kDXVisDisplayRate = 30.0F;
// The source reports a beat at a loudness rise of this much, as the scenes ask for.
inline constexpr int kDXVisBeatRise = 75;

// The scene the displays show: kDXNoVisScene or 0..13.
int GetDisplayVisScene();
void SetDisplayVisScene(int nScene);
// The scene's name as the chooser lists it ("" outside 0..13).
CWString GetDisplayVisSceneName(int nScene);

class CDXZoneVisSource final : public IDXVisSource {
public:
    explicit CDXZoneVisSource(int nZone);
    ~CDXZoneVisSource() override;
    CDXZoneVisSource(const CDXZoneVisSource&) = delete;
    CDXZoneVisSource& operator=(const CDXZoneVisSource&) = delete;

    // Reads the zone's data for the next frame; false while the zone has none.
    bool Update();

    int IsBeat(int nThreshold) override;
    int HasChanged() override;
    CWString GetText(const CWString& strName) override;
    // The waveforms at 0 and 1024, the spectra at 2048 and 2560; null while there is no data.
    const uint8_t* GetData() override;

private:
    std::unique_ptr<CVisData> m_spData;
    bool m_bHasData = false;
    std::array<uint8_t, 3072> m_aData{};
};

class CDXVisDisplay {
public:
    explicit CDXVisDisplay(int nZone);
    ~CDXVisDisplay();
    CDXVisDisplay(const CDXVisDisplay&) = delete;
    CDXVisDisplay& operator=(const CDXVisDisplay&) = delete;

    // A frame of the chosen scene over the window's client area (at rc of hdc); false when no
    // scene is chosen or the engine cannot start, and the caller draws its own.
    bool Draw(HWND hWnd, HDC hdc, const RECT& rc);
    // Stops the engine; the next draw may start it again.
    void Stop();
    bool IsRunning() const { return m_engine.IsInitialized(); }
    // A scene is chosen and the engine did not fail to start since the last Stop.
    bool CanStart() const;
    CDXCore& GetEngine() { return m_engine; }

private:
    bool Start(HWND hWnd, int nScene);

    CDXZoneVisSource m_source;
    CDXCore m_engine;
    // The window the engine draws for, and whether its start failed (not retried until Stop).
    HWND m_hWnd = nullptr;
    bool m_bFailed = false;
};

#pragma once
// CVisData: the IVisData a visualisation plug-in gets for one zone. Each Update copies the
// zone's visualization block (both waveforms and the writer's value) into the plug-in data
// block, adds both spectra, the loudness rise, a beat from the onsets of that rise, the update
// rate and a copy of the zone's now-playing record, and when the record's change counter moved
// refills the strings from the library fields of the current zone's playing file.
// Thread: the plug-in's thread, one at a time. The strings are read from the library on the UI
// thread: an Update on another thread hands that look-up to the UI thread, and its answer
// replaces the strings at the first Update after it landed (a string stays valid until then).

#include <array>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/base/SharedMemory.h"
#include "playback/zones/VisualizationData.h"
#include "system/modules/IVisData.h"

class CMediaFile;

inline constexpr int kVisRateHistory = 20;
inline constexpr int kVisStartTempo = 100;

class CVisData final : public IVisData {
public:
    explicit CVisData(int nZone);
    ~CVisData();

    void Destroy(int nFlags) override;
    int Update() override;
    int Close() override;
    const uint8_t* GetData() override { return m_aBlock.data(); }
    int GetValue(int nSelector) override;
    const uint8_t* GetPlayingInfo() override { return m_aBlock.data() + kVisPluginPlayingOffset; }
    const char16_t* GetString(int nIndex) override;

    // The beat tracker's step at dwNow for a loudness rise (exposed for its tests).
    void TrackBeat(DWORD dwNow, int nRise);
    int GetTempo() const { return m_nTempo; }

private:
    using CStrings = std::array<std::optional<std::u16string>, kVisStringCount>;
    // A look-up's answer on its way from the UI thread.
    struct SPending {
        std::mutex lock;
        std::optional<CStrings> answer;
    };

    void UpdateLoudness(const SVisualizationBlock& block);
    void UpdateRate(DWORD dwNow);
    void CopyNowPlaying();
    void RefreshStrings();
    // The texts of the current zone's playing file (UI thread).
    static CStrings LookUpStrings();

    const int m_nZone;
    CVisDataWriter m_data;
    std::unique_ptr<VisFFTWork> m_spWork;
    CNowPlayingMapping m_nowPlaying;
    std::array<uint8_t, kVisPluginBlockSize> m_aBlock{};
    double m_dLoudness = 0.0;
    int m_nRise = 0;
    int m_nBeat = 0;
    std::array<DWORD, kVisRateHistory> m_adwTicks{};
    float m_fRate = 0.0F;
    DWORD m_dwLastOnset = 0;
    DWORD m_dwLastBeat = 0;
    int m_nTempo = kVisStartTempo;
    int m_nMarker = -1;
    int m_bTrackChanged = 0;
    // Null until filled.
    CStrings m_astrStrings;
    std::shared_ptr<SPending> m_spPending = std::make_shared<SPending>();
};

#pragma once
// Shared by the player bar's tests: a UI thread, a core with a library and one player zone whose
// engine is a fake that answers what the test sets (state, position, volume, mute, bitrate).

#include <map>
#include <memory>

#include "core/WString.h"
#include "support/HalvoraTest.h"
#include "system/modules/IPlaybackEngine.h"

class CMediaFile;
class CPlayerZone;
class HVDB;

class CPlayerBarFakeEngine : public VXPlaybackEngine {
public:
    HWND GetWindow(int) override { return m_hWindow; }
    void ShowWindow(int, int) override {}
    void SetInfo(int nCode, const CWString& strText) override { m_mapInfo[nCode] = strText; }
    CWString GetInfo(int nCode) override;
    int GetValue(int nCode) override;
    void PlayPause() override { m_nState = m_nState == eEnginePlaying ? eEnginePaused : eEnginePlaying; }
    int PreviousChapter() override { return 0; }
    int NextChapter() override { return 0; }
    void Stop(int) override { m_nState = eEngineStopped; }
    int Play(const CWString&, const CWString&) override
    {
        m_nState = eEnginePlaying;
        return 1;
    }
    void SetColor(int, COLORREF) override {}
    void FastForward(int) override {}
    void Rewind(int) override {}
    double GetFloat(int nCode) override { return m_mapFloats[nCode]; }
    void SetFloat(int nCode, double dValue) override { m_mapFloats[nCode] = dValue; }
    void SetImages(IDispatch*) override {}
    void Initialize(IDispatch*, int, HWND) override {}
    int ExecuteCommand(int, intptr_t) override { return 0; }
    std::shared_ptr<const SEngineVideoFrame> GetVideoFrame() override { return m_spVideoFrame; }

    HWND m_hWindow = nullptr;
    int m_nState = eEngineStopped;
    int m_nPositionMs = 0;
    int m_nDurationMs = 0;
    int m_nBitrate = 0;
    int m_nSampleRate = 0;
    int m_bSeekable = 1;
    std::map<int, CWString> m_mapInfo;
    std::map<int, double> m_mapFloats{{eEngineFloatVolume, 1.0}};
    std::shared_ptr<const SEngineVideoFrame> m_spVideoFrame;
};

class CPlayerBarTest : public CHalvoraTest {
protected:
    void SetUp() override;
    void TearDown() override;

    HVDB& Db();
    CPlayerZone& Zone();
    CPlayerBarFakeEngine& Engine();
    // An audio record with these fields.
    CMediaFile* AddFile(const char16_t* pszFileName, const char16_t* pszName, const char16_t* pszArtist,
                        const char16_t* pszAlbum);
    // The zone plays the record: in its playlist, audible in the now-playing state, engine in
    // nState with the position and duration.
    void PlayFile(CMediaFile* pFile, int nState = eEnginePlaying, int nPositionMs = 0, int nDurationMs = 180000);
    void Pump();
};

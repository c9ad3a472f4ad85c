/*
 * Stands in for a real engine by turning the zone's calls into counters, map entries and list
 * entries, and by answering its queries from plain public fields. A test sets the state, position
 * and duration, lets the zone poll them through GetInfo and GetValue, and then reads what was
 * recorded. Play, PlayPause and Stop also move the state, as a real engine would. No clock runs
 * here: the position stays where the test put it until Play or Stop sets it back to 0.
 */
#pragma once
// A playback engine for the zone tests: it remembers what the zone asks of it and answers
// with values the test sets. Engine events are raised by the test through the zone's sink.

#include <map>
#include <vector>

#include "core/WString.h"
#include "system/modules/IPlaybackEngine.h"

class CZonesFakeEngine : public VXPlaybackEngine {
public:
    HWND GetWindow(int) override { return nullptr; }
    // Adds up the nShow values, so a call with 0 leaves the total as it was.
    void ShowWindow(int, int nShow) override { m_nShowCalls += nShow; }
    void SetInfo(int nCode, const CWString& strText) override
    {
        m_mapInfo[nCode] = strText;
        m_aSetInfo.emplace_back(nCode, strText);
    }
    CWString GetInfo(int nCode) override
    {
        // Codes 0 and 1 are answered before the map is searched, so text stored under them with
        // SetInfo is recorded but not returned.
        if (nCode == 0)
            return CWString::FormatNew(u"%d", m_nPositionMs);
        if (nCode == 1)
            return CWString::FormatNew(u"%d", m_nDurationMs);
        // A find, unlike the index operator, leaves no empty entry behind when the code was not
        // set.
        const auto it = m_mapInfo.find(nCode);
        return it == m_mapInfo.end() ? CWString() : it->second;
    }
    int GetValue(int nCode) override
    {
        switch (nCode) {
        case eEngineValuePosition:
            return m_nPositionMs;
        case eEngineValueDuration:
            return m_nDurationMs;
        case eEngineValueState:
            return m_nState;
        case eEngineValueSeekable:
            return 1;
        default:
            return 0;
        }
    }
    void PlayPause() override
    {
        ++m_nPlayPauseCalls;
        // Any state but playing turns into playing, so a stopped engine starts too, without an
        // entry in m_aPlayed.
        m_nState = m_nState == eEnginePlaying ? eEnginePaused : eEnginePlaying;
    }
    int PreviousChapter() override { return 0; }
    int NextChapter() override { return 0; }
    void Stop(int) override
    {
        ++m_nStopCalls;
        m_nState = eEngineStopped;
        m_nPositionMs = 0;
    }
    int Play(const CWString& strPackedFileName, const CWString&) override
    {
        CFileNameProbe probe(strPackedFileName);
        // Recorded before the accept check, so a refused file is listed too; the refusal leaves
        // state and position alone.
        m_aPlayed.push_back(probe.m_strPath);
        m_aPackedNames.push_back(strPackedFileName);
        if (!m_bAccept)
            return 0;
        m_nState = eEnginePlaying;
        m_nPositionMs = 0;
        return 1;
    }
    int Preroll(const CWString& strPackedFileName) override
    {
        m_aPrerolled.push_back(CFileNameProbe(strPackedFileName).m_strPath);
        return m_bAccept ? 1 : 0;
    }
    void SetColor(int nWhich, COLORREF color) override { m_mapColors[nWhich] = color; }
    void FastForward(int) override {}
    void Rewind(int) override {}
    double GetFloat(int nCode) override { return m_mapFloats[nCode]; }
    void SetFloat(int nCode, double dValue) override { m_mapFloats[nCode] = dValue; }
    void SetImages(IDispatch*) override {}
    void Initialize(IDispatch*, int nZoneIndex, HWND) override { m_nInitializedZone = nZoneIndex; }
    int ExecuteCommand(int, intptr_t) override { return 0; }

    // The values the zone reads.
    int m_nState = eEngineStopped;
    int m_nPositionMs = 0;
    int m_nDurationMs = 0;
    bool m_bAccept = true;

    // What the zone asked.
    std::vector<CWString> m_aPlayed;
    std::vector<CWString> m_aPrerolled;
    std::vector<CWString> m_aPackedNames;
    std::vector<std::pair<int, CWString>> m_aSetInfo;
    std::map<int, CWString> m_mapInfo;
    std::map<int, double> m_mapFloats;
    std::map<int, COLORREF> m_mapColors;
    int m_nStopCalls = 0;
    int m_nPlayPauseCalls = 0;
    int m_nShowCalls = 0;
    // Starts at -1 because 0 is a valid zone index.
    int m_nInitializedZone = -1;

private:
    // The path of a packed name.
    struct CFileNameProbe {
        explicit CFileNameProbe(const CWString& strPacked);
        CWString m_strPath;
    };
};

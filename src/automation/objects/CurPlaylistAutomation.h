#pragma once
// CZNCurPlaylistAutomation: a zone's Playing Now for automation clients: its files, the
// current position, shuffle and continuous modes, editing, and the next and previous
// positions. The zone index -1 follows the current zone.
// Thread: the UI thread.

#include "automation/objects/CmdTarget.h"

class CCurPlaylistDB;

inline constexpr IID IID_IZNCurPlaylistAutomation = {
    0x8BEAA4CF, 0xCC11, 0x4FDD, {0x8F, 0x53, 0xC9, 0x97, 0x42, 0x4B, 0x18, 0x85}};

// The next ("+") or previous ("-") index for a current index, a count and a continuous mode.
int GetAdjacentPlaylistIndex(int nCurrent, int nCount, int nContinuousMode, bool bNext, bool bForce);

class CZNCurPlaylistAutomation final : public CCmdTarget {
public:
    explicit CZNCurPlaylistAutomation(int nZone);
    ~CZNCurPlaylistAutomation() override;
    bool GetDispatchIID(IID* pIID) const override;

protected:
    const CDispatchMap& GetDispatchMap() const override;

private:
    HRESULT GetPosition(CDispatchCall& call);
    HRESULT PutPosition(CDispatchCall& call);
    HRESULT GetShuffle(CDispatchCall& call);
    HRESULT PutShuffle(CDispatchCall& call);
    HRESULT GetContinuous(CDispatchCall& call);
    HRESULT PutContinuous(CDispatchCall& call);
    HRESULT GetNumberFiles(CDispatchCall& call);
    HRESULT GetFile(CDispatchCall& call);
    HRESULT RemoveAllFiles(CDispatchCall& call);
    HRESULT RemoveFile(CDispatchCall& call);
    HRESULT AddFile(CDispatchCall& call);
    HRESULT MoveFile(CDispatchCall& call);
    HRESULT ReShuffleFiles(CDispatchCall& call);
    HRESULT GetNextFile(CDispatchCall& call);
    HRESULT GetPreviousFile(CDispatchCall& call);
    HRESULT GetCanPlayNext(CDispatchCall& call);
    HRESULT AddFileByKey(CDispatchCall& call);

    // The zone's Playing Now; null without a zone.
    CCurPlaylistDB* Playlist() const;

    const int m_nZone;
};

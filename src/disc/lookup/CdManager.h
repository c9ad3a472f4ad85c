#pragma once
// ICdManager: what the CD analyser asks of a drive: open it, whether a disc is in it and holds
// audio, its table of contents and the disc id made from it. CCdioCdManager reads drives (and
// the BIN/CUE images standing as drives) with libcdio.
// The disc id is the usual TOC hash: the digit sums of the tracks' start seconds (mod 255) in
// the top byte, the playing seconds in the middle two, the track count in the low byte.
// Thread: the UI thread (the program's one manager is shared; other threads ask the UI thread).

#include <cstdint>
#include <memory>
#include <vector>

#include "core/WString.h"

// A disc's table of contents: each track's first sector (LSN) and the lead-out's.
struct SCdToc {
    int nFirstTrack = 1;
    std::vector<int> anTrackStart;
    std::vector<bool> abAudio;
    int nLeadOut = 0;

    int GetTrackCount() const { return static_cast<int>(anTrackStart.size()); }
    // Sectors of the track (from 1): up to the next track or the lead-out.
    int GetTrackSectors(int nTrack) const;
};

uint32_t ComputeCdDiscId(const SCdToc& toc);

class ICdManager {
public:
    virtual ~ICdManager() = default;
    // 0 when the drive opened, else an error number.
    virtual int Open(const CWString& strDrive) = 0;
    virtual bool IsMediaPresent() = 0;
    // The disc holds audio tracks.
    virtual bool IsAudioDisc() = 0;
    virtual int GetTrackCount() = 0;
    // False without a readable table.
    virtual bool GetToc(SCdToc& toc) = 0;
    virtual void Close() = 0;

    // ---- The drive's analog play (the analog level test records it through the sound card).
    // Positions are milliseconds from the disc's start.
    static constexpr int c_nPlaying = 526;
    // 0 when the range plays, else an error number.
    virtual int PlayRange(int /*nFromMs*/, int /*nToMs*/) { return 1; }
    // c_nPlaying while a range plays.
    virtual int GetPlayState() { return 0; }
    virtual void StopPlaying() {}
    // The start of the track (from 1) and the end of the audio; 0 without a table.
    int GetTrackStart(int nTrack);
    int GetEndPosition();
};

class CCdioCdManager final : public ICdManager {
public:
    CCdioCdManager();
    ~CCdioCdManager() override;
    int Open(const CWString& strDrive) override;
    bool IsMediaPresent() override;
    bool IsAudioDisc() override;
    int GetTrackCount() override;
    bool GetToc(SCdToc& toc) override;
    void Close() override;
    int PlayRange(int nFromMs, int nToMs) override;
    int GetPlayState() override;
    void StopPlaying() override;

private:
    struct SImpl;
    std::unique_ptr<SImpl> m_spImpl;
};

// The program's manager (libcdio unless a test set another); never null.
ICdManager& GetCDManager();
// Tests: null restores libcdio's.
void SetCDManager(ICdManager* pManager);

#pragma once
// The navigation files of a DVD-Video disc or folder, read by our own parser: VIDEO_TS.IFO
// (CDVDVmgIfo) lists the titles, VTS_nn_0.IFO (CDVDVtsIfo) holds a title set's program chains.
// A title (CDVDTitle) gets its chapters' entry cells with their sector ranges, its duration and
// its video, audio and sub-picture streams. All numbers in the files are big-endian.
// Every IFO is read once, whole, into memory (2,048 to 1,000,000 bytes); every table, pointer,
// program chain and cell is checked to lie wholly inside those bytes before it is read, and
// every count and span is checked against what it points into: a corrupt file yields no titles
// and a reason (GetError), never a read past its data.
// Rulings:
// - A title's duration sums the seconds of its cells, each at its own frame rate (25 or 30
//   fps), and drops the fraction once at the end: cells of 00:01:00.00 at 25 fps and
//   00:00:30.15 at 30 fps give 60 + 30.5 = 90 seconds.
// - A PTT list whose end lies before its start, and a cell whose last sector lies before its
//   first, are refused (no chapter).
// Sector numbers are relative to the title set's title VOBs (VTS_nn_1.VOB onwards).
// Thread: the owner's.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "core/WString.h"
#include "disc/dvd/DVDStreamInfo.h"

inline constexpr int kDVDSectorSize = 2048;
inline constexpr size_t kMaxIfoBytes = 1000000;

class CDVDIfoFile {
public:
    virtual ~CDVDIfoFile() = default;

    // Reads the whole file and parses it; the valid flag.
    int Load(const CWString& strPath);
    int IsValid() const { return m_nValid; }
    const CWString& GetPath() const { return m_strPath; }
    size_t GetSize() const { return m_nBytes; }
    // Why the file gave nothing; empty when valid.
    const CWString& GetError() const { return m_strError; }

    // Bounds-checked big-endian reads: false when the bytes do not lie wholly in the file.
    bool Has(size_t nOffset, size_t nLength) const { return nOffset <= m_nBytes && nLength <= m_nBytes - nOffset; }
    bool Read8(size_t nOffset, uint32_t& nValue) const
    {
        if (!Has(nOffset, 1))
            return false;
        nValue = m_spBytes[nOffset];
        return true;
    }
    bool Read16(size_t nOffset, uint32_t& nValue) const
    {
        if (!Has(nOffset, 2))
            return false;
        nValue = (static_cast<uint32_t>(m_spBytes[nOffset]) << 8) | m_spBytes[nOffset + 1];
        return true;
    }
    bool Read32(size_t nOffset, uint32_t& nValue) const
    {
        if (!Has(nOffset, 4))
            return false;
        const uint8_t* p = m_spBytes.get() + nOffset;
        nValue = (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
                 (static_cast<uint32_t>(p[2]) << 8) | p[3];
        return true;
    }
    const uint8_t* Bytes(size_t nOffset, size_t nLength) const
    {
        return Has(nOffset, nLength) ? m_spBytes.get() + nOffset : nullptr;
    }

protected:
    virtual int Parse() = 0;
    int Fail(const CWString& strReason);

private:
    bool ReadWholeFile();
    // Loads the IFO's .BUP copy in its place; the valid flag.
    int LoadBackup();

    // The file's bytes, read once without being cleared first.
    std::unique_ptr<uint8_t[]> m_spBytes;
    size_t m_nBytes = 0;

private:
    CWString m_strPath;
    CWString m_strError;
    int m_nValid = 0;
};

class CDVDVtsIfo : public CDVDIfoFile {
public:
    CDVDVtsIfo(int nTitleSet, const CWString& strPath);

    int GetTitleSetNumber() const { return m_nTitleSet; }
    uint32_t GetPttTableOffset() const { return m_nPttSector * kDVDSectorSize; }
    int GetPgcCount() const { return static_cast<int>(m_aPgcOffsets.size()); }
    // The byte offset of program chain n (from 1); 0 when out of range.
    size_t GetPgcOffset(int nPgc) const;
    int GetTitleAudioCount() const { return static_cast<int>(m_nTitleAudio); }
    int GetTitleSubpictureCount() const { return static_cast<int>(m_nTitleSubpictures); }

protected:
    int Parse() override;

private:
    int m_nTitleSet;
    uint32_t m_nPttSector = 0;
    uint32_t m_nPgciSector = 0;
    uint32_t m_nMenuAudio = 0;
    uint32_t m_nMenuSubpictures = 0;
    uint32_t m_nTitleAudio = 0;
    uint32_t m_nTitleSubpictures = 0;
    std::vector<size_t> m_aPgcOffsets;
};

struct CDVDChapterCell {
    uint8_t aPlaybackTime[4] = {}; // BCD hours, minutes, seconds, frames (top two bits: rate)
    int nPgc = 0;
    int nProgram = 0;
    int nChapter = 0;
    uint32_t nFirstSector = 0;
    uint32_t nSectorCount = 0;
};

class CDVDTitle {
public:
    // True when the title has at least one chapter cell. pEntry: the 12-byte TT_SRPT entry.
    bool Build(const CDVDVtsIfo& titleSet, const uint8_t* pEntry);

    int GetDuration() const;
    int64_t GetTotalSectors() const;
    // The description line of audio stream i; empty out of range.
    CWString GetAudioStreamText(int nIndex) const;

    int GetTitleNumber() const { return m_nTitleNumber; }
    int GetTitleSetNumber() const { return m_nTitleSet; }
    int GetChapterCount() const { return m_nChapterCount; }
    // Listed from the title set's bytes when first asked for: the scan itself needs only the
    // count, ranges and duration, which it sums in the same pass.
    const std::vector<CDVDChapterCell>& GetChapters() const;
    const std::vector<std::pair<uint32_t, uint32_t>>& GetRanges() const { return m_aRanges; }
    const std::vector<CDVDStreamInfo>& GetAudioStreams() const { return m_aAudio; }
    const std::vector<CDVDStreamInfo>& GetSubpictureStreams() const { return m_aSubpictures; }
    const CDVDStreamInfo& GetVideoStream() const { return m_video; }

private:
    // A program chain's header as the chapters use it; read once per chain and walk.
    struct SPgcTables {
        const uint8_t* pMap = nullptr;
        const uint8_t* pCells = nullptr;
        uint32_t nPrograms = 0;
        uint32_t nCells = 0;
        bool bRead = false;
    };

    void ReadStreams(const CDVDVtsIfo& titleSet);
    // Counts the chapters, merges their ranges and sums their time; with bList pCells also
    // receives each chapter's cell.
    struct SChapterSums {
        int nChapters = 0;
        int64_t nTicks = 0;
        std::vector<std::pair<uint32_t, uint32_t>> aRanges;
    };
    template <bool bList>
    SChapterSums WalkChapters(const CDVDVtsIfo& titleSet, std::vector<CDVDChapterCell>* pCells) const;
    static const SPgcTables& PgcTables(const CDVDVtsIfo& titleSet, SPgcTables& tables, uint32_t nPgc);

    int m_nTitleNumber = 0;
    int m_nTitleSet = 0;
    const CDVDVtsIfo* m_pTitleSet = nullptr;
    uint8_t m_aEntry[12] = {};
    mutable std::vector<CDVDChapterCell> m_aChapters;
    mutable bool m_bChaptersListed = false;
    int m_nChapterCount = 0;
    int64_t m_nTicks = 0;
    std::vector<std::pair<uint32_t, uint32_t>> m_aRanges;
    CDVDStreamInfo m_video;
    std::vector<CDVDStreamInfo> m_aSubpictures;
    std::vector<CDVDStreamInfo> m_aAudio;
};

class CDVDVmgIfo : public CDVDIfoFile {
public:
    explicit CDVDVmgIfo(const CWString& strPath);

    int GetTitleCount() const { return static_cast<int>(m_aTitles.size()); }
    const CDVDTitle& GetTitle(int nIndex) const { return *m_aTitles[static_cast<size_t>(nIndex)]; }
    int GetTitleSetCount() const { return static_cast<int>(m_aTitleSets.size()); }
    const CDVDVtsIfo& GetTitleSet(int nIndex) const { return *m_aTitleSets[static_cast<size_t>(nIndex)]; }

protected:
    int Parse() override;

private:
    void LoadTitleSets(uint32_t nTitleSets);
    void ReadTitles(uint32_t nTableSector);

    std::vector<std::unique_ptr<CDVDVtsIfo>> m_aTitleSets;
    std::vector<std::unique_ptr<CDVDTitle>> m_aTitles;
};

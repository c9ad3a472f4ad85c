#pragma once
// CDVDVobFile: the VOB files of one IFO (VIDEO_TS.VOB, or VTS_nn_0.VOB, VTS_nn_1.VOB, ...)
// presented as one stream of 2,048-byte sectors. Files are found without case. A file whose
// size is not whole sectors fails the set; empty files are not listed. Sector addresses given
// to Seek count from the first title VOB (VTS_nn_1.VOB), as the IFO's cell addresses do.
// Reads go in batches within one file, so the caller sees each file change at a batch start.
// Thread: the owner's.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "core/WString.h"
#include "core/WStringArray.h"

class CDVDVobFile {
public:
    virtual ~CDVDVobFile();

    // False when the IFO is not a DVD IFO, a VOB is not whole sectors, or no VOB is listed.
    // astrFiles receives the listed VOBs. bTitlesOnly leaves out the menu VOB (…_0.VOB).
    virtual bool Open(const CWString& strIfoPath, CWStringArray& astrFiles, bool bTitlesOnly);
    // Moves to the sector (from the first title VOB); the sector now current, from there.
    virtual int64_t Seek(int64_t nSector);
    // Reads up to nMaxSectors whole sectors of the current file into pBuffer. False with bEnd
    // at the end of the set; false without it on a read failure. nFileIndex: the list index
    // of the file the sectors came from.
    virtual bool Read(uint8_t* pBuffer, int nMaxSectors, int& nSectors, bool& bEnd, int& nFileIndex);
    virtual void Close();

    int64_t GetTotalSectors() const { return m_nTotalSectors; }
    int GetFileCount() const { return static_cast<int>(m_aFiles.size()); }

private:
    struct SVob {
        CWString strPath;
        int64_t nFirstSector = 0;
        int64_t nSectors = 0;
    };

    bool OpenFileAt(int nIndex);
    void CloseFile();

    FILE* m_pFile = nullptr;
    std::vector<SVob> m_aFiles;
    int m_nCurrent = -1;
    int64_t m_nSector = 0;
    int64_t m_nTotalSectors = 0;
    int64_t m_nTitleStart = 0;
};

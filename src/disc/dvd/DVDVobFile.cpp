/*
 * Presents the numbered VOB files of a title set as one run of sectors. Open lists the files and
 * gives each its first sector in the whole set, Seek turns a title-relative address into a file
 * and an offset, and Read delivers batches and moves on to the next file by itself. One file is
 * open at a time, and the current sector is kept as a position in the whole set.
 */
#include "disc/dvd/DVDVobFile.h"

#include <sys/stat.h>

#include <cstring>

#include "disc/dvd/DVDIfo.h"
#include "system/files/DVDPaths.h"
#include "system/files/PathText.h"

namespace {

// Compares 12 raw bytes without a terminator, hence memcmp. A file shorter than that is refused.
bool IsDVDIfoFile(const CWString& strPath)
{
    FILE* pFile = std::fopen(strPath.ToUtf8().c_str(), "rb");
    if (!pFile)
        return false;
    char aId[12] = {};
    const bool bRead = std::fread(aId, 1, sizeof(aId), pFile) == sizeof(aId);
    std::fclose(pFile);
    return bRead && (std::memcmp(aId, "DVDVIDEO-VTS", 12) == 0 || std::memcmp(aId, "DVDVIDEO-VMG", 12) == 0);
}

// -1 means the file cannot be examined, which keeps it distinct from an empty file of size 0.
int64_t VobFileSize(const CWString& strPath)
{
    struct stat st {};
    return stat(strPath.ToUtf8().c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

} // namespace

// Only the FILE handle needs closing by hand; the list of files frees itself.
CDVDVobFile::~CDVDVobFile()
{
    CloseFile();
}

bool CDVDVobFile::Open(const CWString& strIfoPath, CWStringArray& astrFiles, bool bTitlesOnly)
{
    Close();
    astrFiles.RemoveAll();
    if (!IsDVDIfoFile(strIfoPath))
        return false;
    const CWString strFolder = GetPathFolder(strIfoPath);
    CWString strBase = GetPathTitle(strIfoPath);
    // Cuts the number off the end: "VTS_01_0" becomes "VTS_01_", from which n = 1 makes
    // "VTS_01_1.VOB". "VIDEO_TS" ends in a letter and stays whole.
    while (strBase.IsNotEmpty() && CWString(u".0123456789").Find(strBase[strBase.GetLength() - 1]) >= 0)
        strBase = strBase.Left(strBase.GetLength() - 1);
    const bool bMenuSet = strBase.CompareNoCase(u"VIDEO_TS") == 0;
    for (int n = bTitlesOnly ? 1 : 0; n <= 99; ++n) {
        const CWString strName = bMenuSet ? strBase + u".VOB" : CWString::FormatNew(u"%s%d.VOB", strBase, n);
        const CWString strPath = FindFileNoCase(strFolder, strName);
        const int64_t nSize = strPath.IsEmpty() ? -1 : VobFileSize(strPath);
        if (nSize < 0) {
            // A set may lack its menu VOB, so a missing number 0 is skipped; any later gap ends
            // the set.
            if (n == 0 && !bMenuSet)
                continue;
            break;
        }
        if (nSize % kDVDSectorSize != 0) {
            // Dropping the files collected so far makes the test after the loop fail the whole
            // set.
            m_aFiles.clear();
            break;
        }
        // The menu's length is where the title sectors begin. It stays 0 when the menu is left out
        // or absent.
        if (n == 0)
            m_nTitleStart = nSize / kDVDSectorSize;
        if (nSize > 0)
            m_aFiles.push_back({strPath, m_nTotalSectors, nSize / kDVDSectorSize});
        // Each file starts where the one before it ends; Seek and Read rely on there being no
        // gaps. Files of 100 and 500 sectors start at 0 and 100, for a total of 600.
        m_nTotalSectors = m_aFiles.empty() ? 0 : m_aFiles.back().nFirstSector + m_aFiles.back().nSectors;
        if (bMenuSet)
            break;
    }
    if (m_aFiles.empty()) {
        Close();
        return false;
    }
    for (const SVob& vob : m_aFiles)
        astrFiles.Add(vob.strPath);
    // No file is open yet and the position is 0, so without a Seek the first Read starts at the
    // menu VOB if it is listed.
    return true;
}

// The previous file is closed first and the index is set only on success, so a failure leaves no
// file open and the index at -1.
bool CDVDVobFile::OpenFileAt(int nIndex)
{
    CloseFile();
    if (nIndex < 0 || nIndex >= GetFileCount())
        return false;
    m_pFile = std::fopen(m_aFiles[static_cast<size_t>(nIndex)].strPath.ToUtf8().c_str(), "rb");
    if (!m_pFile)
        return false;
    // The reads are whole batches already: no second copy through stdio's buffer.
    std::setvbuf(m_pFile, nullptr, _IONBF, 0);
    m_nCurrent = nIndex;
    return true;
}

void CDVDVobFile::CloseFile()
{
    if (m_pFile)
        std::fclose(m_pFile);
    m_pFile = nullptr;
    m_nCurrent = -1;
}

int64_t CDVDVobFile::Seek(int64_t nSector)
{
    if (m_aFiles.empty())
        return 0;
    // Example with 100 menu sectors of 600: Seek(0) goes to sector 100, Seek(1000) is held at 599
    // and returns 499, and Seek(-5) is held at 100 and returns 0.
    int64_t nTarget = nSector + m_nTitleStart;
    if (nTarget > m_nTotalSectors - 1)
        nTarget = m_nTotalSectors - 1;
    if (nTarget < m_nTitleStart)
        nTarget = m_nTitleStart;
    int nIndex = 0;
    // Stops at the last file that starts at or before the target.
    while (nIndex + 1 < GetFileCount() && m_aFiles[static_cast<size_t>(nIndex + 1)].nFirstSector <= nTarget)
        ++nIndex;
    if (nIndex != m_nCurrent) {
        const int64_t nKept = m_nSector;
        if (!OpenFileAt(nIndex))
            return nKept - m_nTitleStart;
    }
    const SVob& vob = m_aFiles[static_cast<size_t>(nIndex)];
    if (fseeko(m_pFile, static_cast<off_t>((nTarget - vob.nFirstSector) * kDVDSectorSize), SEEK_SET) != 0)
        return m_nSector - m_nTitleStart;
    m_nSector = nTarget;
    return nTarget - m_nTitleStart;
}

bool CDVDVobFile::Read(uint8_t* pBuffer, int nMaxSectors, int& nSectors, bool& bEnd, int& nFileIndex)
{
    nSectors = 0;
    bEnd = false;
    nFileIndex = m_nCurrent;
    if (m_nSector >= m_nTotalSectors) {
        bEnd = true;
        return false;
    }
    if (m_pFile) {
        const SVob& vob = m_aFiles[static_cast<size_t>(m_nCurrent)];
        // A used-up file is closed on the next call and not at once, so the batch that ended it
        // still reports its index.
        if (m_nSector >= vob.nFirstSector + vob.nSectors)
            CloseFile();
    }
    if (!m_pFile) {
        int nNext = 0;
        // Skips files that end at or before the position. As the position is below the total and
        // the files have no gaps, one is found.
        while (nNext < GetFileCount() &&
               m_aFiles[static_cast<size_t>(nNext)].nFirstSector + m_aFiles[static_cast<size_t>(nNext)].nSectors <=
                   m_nSector)
            ++nNext;
        if (!OpenFileAt(nNext))
            return false;
        nFileIndex = nNext;
    }
    const SVob& vob = m_aFiles[static_cast<size_t>(m_nCurrent)];
    const int64_t nLeft = vob.nFirstSector + vob.nSectors - m_nSector;
    // Cut at the end of the file: with 2 sectors left and 16 asked for, 2 are read and the next
    // call opens the next file.
    const int nWanted = static_cast<int>(nLeft < nMaxSectors ? nLeft : nMaxSectors);
    const size_t nBytes = static_cast<size_t>(nWanted) * kDVDSectorSize;
    // A short read counts as a failure: the position does not advance and nSectors stays 0.
    if (nWanted <= 0 || std::fread(pBuffer, 1, nBytes, m_pFile) != nBytes)
        return false;
    nSectors = nWanted;
    m_nSector += nWanted;
    return true;
}

void CDVDVobFile::Close()
{
    CloseFile();
    m_aFiles.clear();
    m_nSector = 0;
    m_nTotalSectors = 0;
    m_nTitleStart = 0;
}

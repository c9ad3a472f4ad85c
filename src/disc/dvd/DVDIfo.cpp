#include "disc/dvd/DVDIfo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "system/files/DVDPaths.h"
#include "system/log/LogScope.h"

namespace {

constexpr size_t kVmgHeaderBytes = 348;
constexpr size_t kVtsHeaderBytes = 816;
constexpr size_t kPgcHeaderBytes = 236;
constexpr size_t kCellEntryBytes = 24;
constexpr size_t kTitleEntryBytes = 12;
constexpr uint32_t kMaxPttTitles = 99;
constexpr uint32_t kMaxPttEnd = 0x400000;

// BCD as a number; digits above 9 count as they stand.
int FromBcd(uint8_t n)
{
    return (n >> 4) * 10 + (n & 0x0F);
}

uint32_t Be32(const uint8_t* p)
{
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

// Frames are counted in 1/150 s, which both rates divide.
constexpr int kTicksPerSecond = 150;

// The value of each BCD byte of a cell's playback time (hh mm ss), and the ticks of each
// frames byte (the rate in its top two bits: a frame is 6 ticks at 25 fps, 5 at 30), made
// once: a cell's time is then four look-ups, which matters for titles of thousands of chapters.
struct STimeTicks {
    int32_t aValues[256], aFrames[256];
    STimeTicks()
    {
        for (int n = 0; n < 256; ++n) {
            aValues[n] = FromBcd(static_cast<uint8_t>(n));
            aFrames[n] = (((n >> 4) & 3) * 10 + (n & 0x0F)) * ((n >> 6) == 1 ? 6 : 5);
        }
    }
};

const STimeTicks& TimeTicks()
{
    static const STimeTicks s_ticks;
    return s_ticks;
}

} // namespace

// ---- CDVDIfoFile

int CDVDIfoFile::Load(const CWString& strPath)
{
    m_strPath = strPath;
    m_strError.Empty();
    m_nValid = 0;
    if (strPath.IsEmpty()) {
        m_strError = u"The file does not exist.";
        return 0;
    }
    if (ReadWholeFile())
        m_nValid = Parse();
    if (!m_nValid && m_strError.IsEmpty())
        m_strError = u"The file holds no usable titles.";
    if (!m_nValid)
        LogLine(eLogGeneral, u"CDVDIfoFile::Load", u"%s: %s", strPath, m_strError);
    return m_nValid;
}

int CDVDIfoFile::Fail(const CWString& strReason)
{
    if (m_strError.IsEmpty())
        m_strError = strReason;
    return 0;
}

bool CDVDIfoFile::ReadWholeFile()
{
    m_spBytes.reset();
    m_nBytes = 0;
    const int nFile = open(m_strPath.ToUtf8().c_str(), O_RDONLY | O_CLOEXEC);
    if (nFile < 0)
        return Fail(u"The file cannot be opened.") != 0;
    struct stat st {};
    bool bRead = fstat(nFile, &st) == 0;
    if (bRead && st.st_size < kDVDSectorSize)
        bRead = Fail(u"The file is too small to be an IFO file.") != 0;
    else if (bRead && static_cast<size_t>(st.st_size) > kMaxIfoBytes)
        bRead = Fail(u"The file is too large to be an IFO file.") != 0;
    if (bRead) {
        const size_t nSize = static_cast<size_t>(st.st_size);
        m_spBytes.reset(new uint8_t[nSize]);
        size_t nDone = 0;
        while (nDone < nSize) {
            const ssize_t n = read(nFile, m_spBytes.get() + nDone, nSize - nDone);
            if (n <= 0)
                break;
            nDone += static_cast<size_t>(n);
        }
        bRead = nDone == nSize || Fail(u"The file could not be read whole.") != 0;
        m_nBytes = bRead ? nSize : 0;
    }
    close(nFile);
    if (!bRead)
        m_spBytes.reset();
    return bRead;
}

// ---- CDVDVtsIfo

CDVDVtsIfo::CDVDVtsIfo(int nTitleSet, const CWString& strPath) : m_nTitleSet(nTitleSet)
{
    (void)Load(strPath);
}

size_t CDVDVtsIfo::GetPgcOffset(int nPgc) const
{
    return nPgc >= 1 && nPgc <= GetPgcCount() ? m_aPgcOffsets[static_cast<size_t>(nPgc - 1)] : 0;
}

int CDVDVtsIfo::Parse()
{
    m_aPgcOffsets.clear();
    if (!Has(0, kVtsHeaderBytes))
        return Fail(u"The title set's header is cut short.");
    if (std::memcmp(Bytes(0, 12), "DVDVIDEO-VTS", 12) != 0)
        return Fail(u"The file is not a DVD title set's IFO file.");
    (void)Read32(0x0C8, m_nPttSector);
    (void)Read32(0x0CC, m_nPgciSector);
    (void)Read8(0x103, m_nMenuAudio);
    (void)Read8(0x155, m_nMenuSubpictures);
    (void)Read8(0x203, m_nTitleAudio);
    (void)Read8(0x255, m_nTitleSubpictures);
    if (m_nTitleAudio > 8 || m_nMenuAudio > 8 || m_nTitleSubpictures > 32 || m_nMenuSubpictures > 1)
        return Fail(u"The title set's stream counts are implausible.");
    const size_t nPgci = static_cast<size_t>(m_nPgciSector) * kDVDSectorSize;
    uint32_t nPgcs = 0;
    if (!Read16(nPgci, nPgcs))
        return Fail(u"The program chain table lies outside the file.");
    for (uint32_t i = 0; i < nPgcs; ++i) {
        uint32_t nOffset = 0;
        if (!Read32(nPgci + 8 + 8 * static_cast<size_t>(i) + 4, nOffset))
            break;
        m_aPgcOffsets.push_back(nPgci + nOffset);
    }
    return m_aPgcOffsets.empty() ? Fail(u"The title set has no program chains.") : 1;
}

// ---- CDVDTitle

bool CDVDTitle::Build(const CDVDVtsIfo& titleSet, const uint8_t* pEntry)
{
    std::memcpy(m_aEntry, pEntry, sizeof(m_aEntry));
    m_nTitleNumber = m_aEntry[7];
    m_nTitleSet = m_aEntry[6];
    m_pTitleSet = &titleSet;
    m_aChapters.clear();
    m_bChaptersListed = false;
    m_aRanges.clear();
    m_nChapterCount = 0;
    m_nTicks = 0;
    if (titleSet.IsValid()) {
        ReadStreams(titleSet);
        SChapterSums sums = WalkChapters<false>(titleSet, nullptr);
        m_nChapterCount = sums.nChapters;
        m_nTicks = sums.nTicks;
        m_aRanges = std::move(sums.aRanges);
    }
    return m_nChapterCount > 0;
}

void CDVDTitle::ReadStreams(const CDVDVtsIfo& titleSet)
{
    m_aAudio.clear();
    m_aSubpictures.clear();
    for (int i = 0; i < titleSet.GetTitleAudioCount(); ++i)
        if (const uint8_t* pAttributes = titleSet.Bytes(0x204 + 8 * static_cast<size_t>(i), 8))
            m_aAudio.push_back(CDVDStreamInfo::FromAudioAttributes(i, pAttributes));
    for (int j = 0; j < titleSet.GetTitleSubpictureCount(); ++j)
        if (const uint8_t* pAttributes = titleSet.Bytes(0x256 + 6 * static_cast<size_t>(j), 6))
            m_aSubpictures.push_back(CDVDStreamInfo::FromSubpictureAttributes(j, pAttributes));
    if (const uint8_t* pAttributes = titleSet.Bytes(0x200, 2))
        m_video = CDVDStreamInfo::FromVideoAttributes(pAttributes);
}

template <bool bList>
CDVDTitle::SChapterSums CDVDTitle::WalkChapters(const CDVDVtsIfo& titleSet, std::vector<CDVDChapterCell>* pCells) const
{
    SChapterSums sums;
    const size_t nTable = titleSet.GetPttTableOffset();
    uint32_t nTitles = 0, nEnd = 0;
    if (!titleSet.Read16(nTable, nTitles) || !titleSet.Read32(nTable + 4, nEnd))
        return sums;
    if (nTitles < 1 || nTitles > kMaxPttTitles || nEnd <= 8 || nEnd >= kMaxPttEnd || m_nTitleNumber < 1 ||
        static_cast<uint32_t>(m_nTitleNumber) > nTitles)
        return sums;
    const size_t nTtn = static_cast<size_t>(m_nTitleNumber);
    uint32_t nStart = 0, nNext = 0;
    if (!titleSet.Read32(nTable + 8 + 4 * (nTtn - 1), nStart))
        return sums;
    int64_t nLast = nEnd;
    if (nTtn < nTitles) {
        if (!titleSet.Read32(nTable + 8 + 4 * nTtn, nNext))
            return sums;
        nLast = static_cast<int64_t>(nNext) - 1;
    }
    // A list that ends before it starts is damage, not an empty title.
    if (nLast < static_cast<int64_t>(nStart))
        return sums;
    // Only whole pairs inside the file can be chapters: the count alone is never trusted.
    const size_t nPairs = nTable + nStart;
    if (!titleSet.Has(nPairs, 0))
        return sums;
    const int64_t nChapters = std::min<int64_t>((nLast - nStart + 1) / 4,
                                                static_cast<int64_t>((titleSet.GetSize() - nPairs) / 4));
    const uint8_t* pPairs = titleSet.Bytes(nPairs, 4 * static_cast<size_t>(nChapters));
    if constexpr (bList)
        pCells->reserve(static_cast<size_t>(nChapters));
    std::vector<SPgcTables> aTables(static_cast<size_t>(titleSet.GetPgcCount()));
    const uint32_t nPgcs = static_cast<uint32_t>(titleSet.GetPgcCount());
    // One pass does all: chapters of one chain follow each other, so its tables are looked up
    // once per run of them, and held in locals the loop keeps in registers.
    const uint8_t* pMap = nullptr;
    const uint8_t* pCellTable = nullptr;
    uint32_t nPrograms = 0, nCells = 0;
    uint32_t nTablesPgc = 0;
    const STimeTicks& ticks = TimeTicks();
    // Sums in locals, the open range too.
    int nCount = 0;
    int64_t nSeconds = 0, nFrameTicks = 0;
    uint64_t nRangeFirst = 0, nRangeSectors = 0;
    for (int64_t k = 0; k < nChapters; ++k) {
        const uint8_t* pPair = pPairs + 4 * k;
        const uint32_t nPgc = (static_cast<uint32_t>(pPair[0]) << 8) | pPair[1];
        const uint32_t nProgram = (static_cast<uint32_t>(pPair[2]) << 8) | pPair[3];
        if (nPgc != nTablesPgc) {
            if (nPgc < 1 || nPgc > nPgcs)
                continue;
            const SPgcTables& tables = PgcTables(titleSet, aTables[nPgc - 1], nPgc);
            pMap = tables.pMap;
            pCellTable = tables.pCells;
            nPrograms = tables.nPrograms;
            nCells = tables.nCells;
            nTablesPgc = nPgc;
        }
        // Unsigned: a number 0 wraps past the count.
        if (nProgram - 1 >= nPrograms)
            continue;
        const uint32_t nCell = pMap[nProgram - 1];
        if (nCell - 1 >= nCells)
            continue;
        const uint8_t* pEntry = pCellTable + kCellEntryBytes * (nCell - 1);
        const uint32_t nFirstSector = Be32(pEntry + 8);
        const uint32_t nLastSector = Be32(pEntry + 20);
        if (nLastSector < nFirstSector)
            continue;
        const uint32_t nSectors = nLastSector - nFirstSector + 1;
        // Whole seconds and frame ticks are summed apart: one multiplication at the end.
        nSeconds += ticks.aValues[pEntry[4]] * 3600 + ticks.aValues[pEntry[5]] * 60 + ticks.aValues[pEntry[6]];
        nFrameTicks += ticks.aFrames[pEntry[7]];
        if (nCount > 0 && nRangeFirst + nRangeSectors == nFirstSector) {
            nRangeSectors += nSectors;
        } else {
            if (nCount > 0)
                sums.aRanges.emplace_back(static_cast<uint32_t>(nRangeFirst), static_cast<uint32_t>(nRangeSectors));
            nRangeFirst = nFirstSector;
            nRangeSectors = nSectors;
        }
        ++nCount;
        if constexpr (!bList)
            continue;
        // Written field by field in the list's own slot: a cell built on the stack and copied
        // whole stalls on its narrower stores.
        CDVDChapterCell& cell = pCells->emplace_back();
        std::memcpy(cell.aPlaybackTime, pEntry + 4, 4);
        cell.nPgc = static_cast<int>(nPgc);
        cell.nProgram = static_cast<int>(nProgram);
        cell.nChapter = static_cast<int>(k + 1);
        cell.nFirstSector = nFirstSector;
        cell.nSectorCount = nSectors;
    }
    if (nCount > 0)
        sums.aRanges.emplace_back(static_cast<uint32_t>(nRangeFirst), static_cast<uint32_t>(nRangeSectors));
    sums.nChapters = nCount;
    sums.nTicks = nSeconds * kTicksPerSecond + nFrameTicks;
    return sums;
}

const CDVDTitle::SPgcTables& CDVDTitle::PgcTables(const CDVDVtsIfo& titleSet, SPgcTables& tables, uint32_t nPgc)
{
    if (tables.bRead)
        return tables;
    tables.bRead = true;
    const size_t nPgcOffset = titleSet.GetPgcOffset(static_cast<int>(nPgc));
    uint32_t nPrograms = 0, nCells = 0, nMapOffset = 0, nCellTable = 0;
    if (!titleSet.Has(nPgcOffset, kPgcHeaderBytes) || !titleSet.Read8(nPgcOffset + 2, nPrograms) ||
        !titleSet.Read8(nPgcOffset + 3, nCells) || !titleSet.Read16(nPgcOffset + 0xE6, nMapOffset) ||
        !titleSet.Read16(nPgcOffset + 0xE8, nCellTable))
        return tables;
    tables.pMap = titleSet.Bytes(nPgcOffset + nMapOffset, nPrograms);
    tables.pCells = titleSet.Bytes(nPgcOffset + nCellTable, kCellEntryBytes * nCells);
    if (tables.pMap && tables.pCells) {
        tables.nPrograms = nPrograms;
        tables.nCells = nCells;
    }
    return tables;
}

const std::vector<CDVDChapterCell>& CDVDTitle::GetChapters() const
{
    if (!m_bChaptersListed && m_pTitleSet && m_pTitleSet->IsValid()) {
        m_bChaptersListed = true;
        (void)WalkChapters<true>(*m_pTitleSet, &m_aChapters);
    }
    return m_aChapters;
}

int CDVDTitle::GetDuration() const
{
    return static_cast<int>(m_nTicks / kTicksPerSecond);
}

int64_t CDVDTitle::GetTotalSectors() const
{
    int64_t nTotal = 0;
    for (const auto& range : m_aRanges)
        nTotal += range.second;
    return nTotal;
}

CWString CDVDTitle::GetAudioStreamText(int nIndex) const
{
    return nIndex >= 0 && nIndex < static_cast<int>(m_aAudio.size())
               ? m_aAudio[static_cast<size_t>(nIndex)].GetDescription()
               : CWString();
}

// ---- CDVDVmgIfo

CDVDVmgIfo::CDVDVmgIfo(const CWString& strPath)
{
    (void)Load(strPath);
}

int CDVDVmgIfo::Parse()
{
    m_aTitleSets.clear();
    m_aTitles.clear();
    if (!Has(0, kVmgHeaderBytes))
        return Fail(u"The disc's header is cut short.");
    if (std::memcmp(Bytes(0, 12), "DVDVIDEO-VMG", 12) != 0)
        return Fail(u"The file is not a DVD's VIDEO_TS.IFO.");
    uint32_t nTitleSets = 0, nTableSector = 0;
    (void)Read16(0x03E, nTitleSets);
    (void)Read32(0x0C4, nTableSector);
    LoadTitleSets(nTitleSets);
    if (!m_aTitleSets.empty())
        ReadTitles(nTableSector);
    return m_aTitles.empty() ? Fail(u"The disc lists no title that can be read.") : 1;
}

void CDVDVmgIfo::LoadTitleSets(uint32_t nTitleSets)
{
    const CWString strFolder = GetDVDPathFromFilename(GetPath());
    for (uint32_t n = 1; n <= nTitleSets; ++n) {
        const int nSet = static_cast<int>(n);
        m_aTitleSets.push_back(std::make_unique<CDVDVtsIfo>(nSet, GetDVDIfoFilename(strFolder, nSet)));
        if (!m_aTitleSets.back()->IsValid()) {
            m_aTitles.clear();
            (void)Fail(CWString::FormatNew(u"Title set %d cannot be read: %s", nSet, m_aTitleSets.back()->GetError()));
            break;
        }
    }
}

void CDVDVmgIfo::ReadTitles(uint32_t nTableSector)
{
    const size_t nTable = static_cast<size_t>(nTableSector) * kDVDSectorSize;
    uint32_t nTitles = 0;
    if (!Read16(nTable, nTitles))
        return;
    for (uint32_t i = 0; i < nTitles; ++i) {
        const uint8_t* pEntry = Bytes(nTable + 8 + kTitleEntryBytes * i, kTitleEntryBytes);
        if (!pEntry)
            break;
        const uint32_t nSet = pEntry[6];
        if (nSet == 0 || nSet > m_aTitleSets.size())
            continue;
        m_aTitles.push_back(std::make_unique<CDVDTitle>());
        if (!m_aTitles.back()->Build(*m_aTitleSets[nSet - 1], pEntry)) {
            m_aTitles.clear();
            break;
        }
    }
}

#include "disc/dvd/DVDIfo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "system/files/DVDPaths.h"
#include "system/files/PathText.h"
#include "system/log/LogScope.h"

namespace {

constexpr size_t kVmgHeaderBytes = 348;
constexpr size_t kVtsHeaderBytes = 816;
constexpr size_t kPgcHeaderBytes = 236;
constexpr size_t kCellEntryBytes = 24;
constexpr size_t kTitleEntryBytes = 12;
constexpr uint32_t kMaxPttTitles = 99;
constexpr uint32_t kMaxPttEnd = 0x400000;

uint32_t Be32(const uint8_t* p)
{
    uint32_t n = 0;
    std::memcpy(&n, p, 4);
    return __builtin_bswap32(n);
}

// Frames are counted in 1/150 s, which both rates divide.
constexpr int kTicksPerSecond = 150;

// The playback times of the chapters' cells, summed in batches: the walk only stores each
// cell's four time bytes in a batch of its own (its count then stays in a register), and a
// batch is added up in a loop the compiler vectorises. Looked up cell by cell, the times cost
// as much as the rest of the walk on titles of thousands of chapters.
class CTimeSum {
public:
    static constexpr size_t kBatch = 64;

    // Adds a batch of times, each as its cell entry holds it: BCD hours, minutes and seconds,
    // then the frames with the rate in their top two bits (read in memory order: the hours in
    // the lowest byte).
    void Add(const uint32_t* pTimes, size_t nCount)
    {
        // Lane sums stay far inside 32 bits over a batch (165 x 64 at most).
        int32_t nHours = 0, nMinutes = 0, nSeconds = 0, nFrames = 0, nExtra = 0;
        for (size_t i = 0; i < nCount; ++i) {
            const uint32_t t = pTimes[i];
            const int32_t nH = static_cast<int32_t>(t & 0xFF), nM = static_cast<int32_t>((t >> 8) & 0xFF);
            const int32_t nS = static_cast<int32_t>((t >> 16) & 0xFF), nF = static_cast<int32_t>(t >> 24);
            nHours += nH - 6 * (nH >> 4);
            nMinutes += nM - 6 * (nM >> 4);
            nSeconds += nS - 6 * (nS >> 4);
            // A frame is 5 ticks at 30 fps and 6 at 25 (rate bits 01).
            const int32_t nFrameCount = (nF & 0x0F) + 10 * ((nF >> 4) & 3);
            nFrames += nFrameCount;
            nExtra += (nF >> 6) == 1 ? nFrameCount : 0;
        }
        m_nHours += nHours;
        m_nMinutes += nMinutes;
        m_nSeconds += nSeconds;
        m_nFrameTicks += 5 * int64_t{nFrames} + nExtra;
    }
    // The sum in 1/150 s.
    int64_t GetTicks() const
    {
        return ((m_nHours * 60 + m_nMinutes) * 60 + m_nSeconds) * kTicksPerSecond + m_nFrameTicks;
    }

private:
    int64_t m_nHours = 0, m_nMinutes = 0, m_nSeconds = 0, m_nFrameTicks = 0;
};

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
    if (!m_nValid)
        m_nValid = LoadBackup();
    if (!m_nValid && m_strError.IsEmpty())
        m_strError = u"The file holds no usable titles.";
    if (!m_nValid)
        LogLine(eLogGeneral, u"CDVDIfoFile::Load", u"%s: %s", strPath, m_strError);
    return m_nValid;
}

int CDVDIfoFile::LoadBackup()
{
    // Discs carry each IFO twice: an unreadable one is read from its .BUP copy.
    const CWString strIfo = m_strPath;
    const CWString strBackup = FindFileNoCase(GetPathFolder(strIfo), GetPathTitle(strIfo) + u".BUP");
    if (strBackup.IsEmpty() || GetFileTypeOfPath(strIfo) != u"ifo")
        return 0;
    const CWString strError = m_strError;
    m_strError.Empty();
    m_strPath = strBackup;
    const int nValid = ReadWholeFile() ? Parse() : 0;
    // The VOBs are found by the IFO's name, whichever copy was read.
    m_strPath = strIfo;
    if (nValid) {
        LogLine(eLogGeneral, u"CDVDIfoFile::Load", u"%s: %s; read from %s", strIfo, strError,
                GetPathFileName(strBackup));
        m_strError.Empty();
    } else {
        m_strError = strError;
    }
    return nValid;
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
    const uint32_t nPgcs = static_cast<uint32_t>(titleSet.GetPgcCount());
    std::vector<SPgcTables> aTables(nPgcs);
    // One pass does all. Chapters of one chain follow each other: the inner loop takes a run
    // of them with the chain's tables in locals, and leaves the rare cases (a chain change, a
    // damaged entry, a break in the sectors) to branches off its path.
    CTimeSum time;
    uint32_t aTimes[CTimeSum::kBatch];
    size_t nTimes = 0;
    int nSkipped = 0;
    // The open range, as first sector and one past its last; none open before the first cell.
    constexpr uint64_t kNoRange = ~uint64_t{0};
    uint64_t nRangeFirst = 0, nRangeEnd = kNoRange;
    // One chapter's entry cell into the sums: false, counted as skipped, when its last sector
    // lies before its first. A cell that does not continue the open range closes it.
    const auto TakeCell = [&](const uint8_t* pEntry) {
        const uint32_t nFirstSector = Be32(pEntry + 8);
        const uint32_t nLastSector = Be32(pEntry + 20);
        if (nLastSector < nFirstSector) [[unlikely]] {
            ++nSkipped;
            return false;
        }
        std::memcpy(&aTimes[nTimes], pEntry + 4, 4);
        if (++nTimes == CTimeSum::kBatch) [[unlikely]] {
            time.Add(aTimes, nTimes);
            nTimes = 0;
        }
        if (nFirstSector != nRangeEnd) [[unlikely]] {
            if (nRangeEnd != kNoRange)
                sums.aRanges.emplace_back(static_cast<uint32_t>(nRangeFirst),
                                          static_cast<uint32_t>(nRangeEnd - nRangeFirst));
            nRangeFirst = nFirstSector;
        }
        nRangeEnd = static_cast<uint64_t>(nLastSector) + 1;
        return true;
    };
    const uint8_t* p = pPairs;
    const uint8_t* const pEnd = pPairs + 4 * nChapters;
    while (p < pEnd) {
        // The pair's chain number, compared as the two bytes it is stored in.
        uint16_t nPgcBytes = 0;
        std::memcpy(&nPgcBytes, p, 2);
        const uint32_t nPgc = (static_cast<uint32_t>(p[0]) << 8) | p[1];
        if (nPgc < 1 || nPgc > nPgcs) {
            ++nSkipped;
            p += 4;
            continue;
        }
        const SPgcTables& tables = PgcTables(titleSet, aTables[nPgc - 1], nPgc);
        const uint8_t* const pMap = tables.pMap;
        const uint8_t* const pCellTable = tables.pCells;
        const uint32_t nPrograms = tables.nPrograms;
        const uint32_t nCells = tables.nCells;
        for (; p < pEnd; p += 4) {
            uint32_t nPair = 0;
            std::memcpy(&nPair, p, 4);
            if (static_cast<uint16_t>(nPair) != nPgcBytes)
                break;
            const uint32_t nProgram = (static_cast<uint32_t>(p[2]) << 8) | p[3];
            // Unsigned: a number 0 wraps past the count.
            const uint32_t nCell = nProgram - 1 < nPrograms ? pMap[nProgram - 1] : 0;
            if (nCell - 1 >= nCells) [[unlikely]] {
                ++nSkipped;
                continue;
            }
            const uint8_t* pEntry = pCellTable + kCellEntryBytes * (nCell - 1);
            if constexpr (!bList) {
                // Authoring tools lay a title out as consecutive programs of consecutive entry
                // cells: such a stretch walks the cell table in order, without reading a pair
                // and the map per chapter. Both counts are single bytes: neither number carries
                // into the byte above it.
                const size_t nRoom = std::min<size_t>(
                    {static_cast<size_t>(pEnd - p) / 4, nPrograms - (nProgram - 1), nCells - (nCell - 1)});
                size_t nRun = 1;
                while (nRun < nRoom) {
                    uint32_t nNext = 0;
                    std::memcpy(&nNext, p + 4 * nRun, 4);
                    if (nNext != nPair + (static_cast<uint32_t>(nRun) << 24) ||
                        pMap[nProgram - 1 + nRun] != nCell + nRun)
                        break;
                    ++nRun;
                }
                for (const uint8_t* const pStop = pEntry + kCellEntryBytes * nRun; pEntry != pStop;
                     pEntry += kCellEntryBytes)
                    (void)TakeCell(pEntry);
                p += 4 * (nRun - 1);
            } else if (TakeCell(pEntry)) {
                // Written field by field in the list's own slot: a cell built on the stack and
                // copied whole stalls on its narrower stores.
                CDVDChapterCell& cell = pCells->emplace_back();
                const uint32_t nFirstSector = Be32(pEntry + 8);
                std::memcpy(cell.aPlaybackTime, pEntry + 4, 4);
                cell.nPgc = static_cast<int>(nPgc);
                cell.nProgram = static_cast<int>(nProgram);
                cell.nChapter = static_cast<int>((p - pPairs) / 4 + 1);
                cell.nFirstSector = nFirstSector;
                cell.nSectorCount = Be32(pEntry + 20) - nFirstSector + 1;
            }
        }
    }
    if (nRangeEnd != kNoRange)
        sums.aRanges.emplace_back(static_cast<uint32_t>(nRangeFirst), static_cast<uint32_t>(nRangeEnd - nRangeFirst));
    sums.nChapters = static_cast<int>(nChapters) - nSkipped;
    time.Add(aTimes, nTimes);
    sums.nTicks = time.GetTicks();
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
    const CWString strFolder = GetDVDPathFromFilename(GetPath()).GetFolder();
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

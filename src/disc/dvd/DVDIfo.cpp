#include "disc/dvd/DVDIfo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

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
    m_aRanges.clear();
    if (titleSet.IsValid()) {
        ReadStreams(titleSet);
        ReadChapters(titleSet);
    }
    BuildRanges();
    return !m_aChapters.empty();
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

void CDVDTitle::ReadChapters(const CDVDVtsIfo& titleSet)
{
    const size_t nTable = titleSet.GetPttTableOffset();
    uint32_t nTitles = 0, nEnd = 0;
    if (!titleSet.Read16(nTable, nTitles) || !titleSet.Read32(nTable + 4, nEnd))
        return;
    if (nTitles < 1 || nTitles > kMaxPttTitles || nEnd <= 8 || nEnd >= kMaxPttEnd || m_nTitleNumber < 1 ||
        static_cast<uint32_t>(m_nTitleNumber) > nTitles)
        return;
    const size_t nTtn = static_cast<size_t>(m_nTitleNumber);
    uint32_t nStart = 0, nNext = 0;
    if (!titleSet.Read32(nTable + 8 + 4 * (nTtn - 1), nStart))
        return;
    int64_t nLast = nEnd;
    if (nTtn < nTitles) {
        if (!titleSet.Read32(nTable + 8 + 4 * nTtn, nNext))
            return;
        nLast = static_cast<int64_t>(nNext) - 1;
    }
    // A list that ends before it starts is damage, not an empty title.
    if (nLast < static_cast<int64_t>(nStart))
        return;
    const int64_t nChapters = (nLast - nStart + 1) / 4;
    // Only pairs inside the file can be chapters: the reserve never trusts a count alone.
    if (titleSet.Has(nTable + nStart, static_cast<size_t>(nChapters) * 4))
        m_aChapters.reserve(static_cast<size_t>(nChapters));
    m_aPgcTables.assign(static_cast<size_t>(titleSet.GetPgcCount()), SPgcTables());
    for (int64_t k = 0; k < nChapters; ++k) {
        uint32_t nPgc = 0, nProgram = 0;
        const size_t nPair = nTable + nStart + 4 * static_cast<size_t>(k);
        if (!titleSet.Read16(nPair, nPgc) || !titleSet.Read16(nPair + 2, nProgram))
            break;
        AddChapter(titleSet, static_cast<int>(k + 1), nPgc, nProgram);
    }
}

const CDVDTitle::SPgcTables& CDVDTitle::PgcTables(const CDVDVtsIfo& titleSet, uint32_t nPgc)
{
    SPgcTables& tables = m_aPgcTables[nPgc - 1];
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

void CDVDTitle::AddChapter(const CDVDVtsIfo& titleSet, int nChapter, uint32_t nPgc, uint32_t nProgram)
{
    if (nPgc < 1 || nPgc > static_cast<uint32_t>(titleSet.GetPgcCount()))
        return;
    const SPgcTables& tables = PgcTables(titleSet, nPgc);
    if (nProgram < 1 || nProgram > tables.nPrograms)
        return;
    const uint32_t nCell = tables.pMap[nProgram - 1];
    if (nCell < 1 || nCell > tables.nCells)
        return;
    const uint8_t* pEntry = tables.pCells + kCellEntryBytes * (nCell - 1);
    auto be32 = [](const uint8_t* p) {
        return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
               (static_cast<uint32_t>(p[2]) << 8) | p[3];
    };
    CDVDChapterCell cell;
    cell.nFirstSector = be32(pEntry + 8);
    const uint32_t nLastSector = be32(pEntry + 20);
    if (nLastSector < cell.nFirstSector)
        return;
    std::memcpy(cell.aPlaybackTime, pEntry + 4, 4);
    cell.nPgc = static_cast<int>(nPgc);
    cell.nProgram = static_cast<int>(nProgram);
    cell.nChapter = nChapter;
    cell.nSectorCount = nLastSector - cell.nFirstSector + 1;
    m_aChapters.push_back(cell);
}

void CDVDTitle::BuildRanges()
{
    for (const CDVDChapterCell& cell : m_aChapters) {
        if (!m_aRanges.empty() &&
            static_cast<uint64_t>(m_aRanges.back().first) + m_aRanges.back().second == cell.nFirstSector)
            m_aRanges.back().second += cell.nSectorCount;
        else
            m_aRanges.emplace_back(cell.nFirstSector, cell.nSectorCount);
    }
}

int CDVDTitle::GetDuration() const
{
    // Frames counted in 1/150 s, which both rates divide.
    constexpr int64_t kTicksPerSecond = 150;
    int64_t nTicks = 0;
    for (const CDVDChapterCell& cell : m_aChapters) {
        const uint8_t nFrames = cell.aPlaybackTime[3];
        const int64_t nRate = (nFrames >> 6) == 1 ? 25 : 30;
        const int64_t nSeconds = FromBcd(cell.aPlaybackTime[0]) * 3600 + FromBcd(cell.aPlaybackTime[1]) * 60 +
                                 FromBcd(cell.aPlaybackTime[2]);
        const int64_t nFrameCount = ((nFrames >> 4) & 3) * 10 + (nFrames & 0x0F);
        nTicks += (nSeconds * nRate + nFrameCount) * (kTicksPerSecond / nRate);
    }
    return static_cast<int>(nTicks / kTicksPerSecond);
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

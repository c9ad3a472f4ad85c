#pragma once
// DVD-Video folders built byte by byte for the DVD tests: IFO files laid out as the DVD-Video
// standard has them (big-endian), and small VOBs of 2,048-byte MPEG packs with a known pattern.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace dvdtest {

constexpr size_t kSector = 2048;

struct SCell {
    uint32_t nFirst = 0;
    uint32_t nLast = 0;
    std::array<uint8_t, 4> time{}; // BCD hh mm ss, frames with the rate in the top two bits
};

struct SPgc {
    std::vector<uint8_t> programMap; // entry cell (from 1) of each program
    std::vector<SCell> cells;
};

struct STitleSet {
    std::array<uint8_t, 2> video{};
    std::vector<std::array<uint8_t, 8>> audio;
    std::vector<std::array<uint8_t, 6>> subpictures;
    // Per title of the set, its chapters as (PGC number, program number).
    std::vector<std::vector<std::pair<uint16_t, uint16_t>>> titles;
    std::vector<SPgc> pgcs;
};

struct STitleEntry {
    uint8_t nTitleSet = 1;
    uint8_t nTitleInSet = 1;
};

inline void Put16(std::vector<uint8_t>& a, size_t n, uint32_t v)
{
    if (a.size() < n + 2)
        a.resize(n + 2);
    a[n] = static_cast<uint8_t>(v >> 8);
    a[n + 1] = static_cast<uint8_t>(v);
}

inline void Put32(std::vector<uint8_t>& a, size_t n, uint32_t v)
{
    Put16(a, n, v >> 16);
    Put16(a, n + 2, v & 0xFFFF);
}

inline void PadToSector(std::vector<uint8_t>& a)
{
    a.resize((a.size() + kSector - 1) / kSector * kSector);
}

// A 30 fps cell time of hh:mm:ss.ff.
inline std::array<uint8_t, 4> Time30(int h, int m, int s, int f = 0)
{
    auto bcd = [](int n) { return static_cast<uint8_t>((n / 10) << 4 | (n % 10)); };
    return {bcd(h), bcd(m), bcd(s), static_cast<uint8_t>(0xC0 | bcd(f))};
}

inline std::array<uint8_t, 4> Time25(int h, int m, int s, int f = 0)
{
    auto bcd = [](int n) { return static_cast<uint8_t>((n / 10) << 4 | (n % 10)); };
    return {bcd(h), bcd(m), bcd(s), static_cast<uint8_t>(0x40 | bcd(f))};
}

// An AC3 audio stream of the channels and language ("en").
inline std::array<uint8_t, 8> Ac3(int nChannels, const char* pszLanguage)
{
    return {0x00,
            static_cast<uint8_t>(nChannels - 1),
            static_cast<uint8_t>(pszLanguage[0]),
            static_cast<uint8_t>(pszLanguage[1]),
            0,
            0,
            0,
            0};
}

inline std::vector<uint8_t> MakeVtsIfo(const STitleSet& set)
{
    std::vector<uint8_t> a(kSector);
    std::memcpy(a.data(), "DVDVIDEO-VTS", 12);
    a[0x200] = set.video[0];
    a[0x201] = set.video[1];
    a[0x203] = static_cast<uint8_t>(set.audio.size());
    for (size_t i = 0; i < set.audio.size(); ++i)
        std::copy(set.audio[i].begin(), set.audio[i].end(), a.begin() + 0x204 + 8 * static_cast<long>(i));
    a[0x255] = static_cast<uint8_t>(set.subpictures.size());
    for (size_t j = 0; j < set.subpictures.size(); ++j)
        std::copy(set.subpictures[j].begin(), set.subpictures[j].end(), a.begin() + 0x256 + 6 * static_cast<long>(j));
    // VTS_PTT_SRPT from sector 1.
    const size_t nPtt = a.size();
    Put32(a, 0x0C8, static_cast<uint32_t>(nPtt / kSector));
    Put16(a, nPtt, static_cast<uint32_t>(set.titles.size()));
    size_t nList = 8 + 4 * set.titles.size();
    for (size_t t = 0; t < set.titles.size(); ++t) {
        Put32(a, nPtt + 8 + 4 * t, static_cast<uint32_t>(nList));
        for (const auto& [nPgc, nProgram] : set.titles[t]) {
            Put16(a, nPtt + nList, nPgc);
            Put16(a, nPtt + nList + 2, nProgram);
            nList += 4;
        }
    }
    Put32(a, nPtt + 4, static_cast<uint32_t>(nList - 1));
    PadToSector(a);
    // VTS_PGCI in the next sector.
    const size_t nPgci = a.size();
    Put32(a, 0x0CC, static_cast<uint32_t>(nPgci / kSector));
    Put16(a, nPgci, static_cast<uint32_t>(set.pgcs.size()));
    size_t nPgc = 8 + 8 * set.pgcs.size();
    for (size_t p = 0; p < set.pgcs.size(); ++p) {
        const SPgc& pgc = set.pgcs[p];
        Put32(a, nPgci + 8 + 8 * p + 4, static_cast<uint32_t>(nPgc));
        const size_t nAt = nPgci + nPgc;
        a.resize(nAt + 236);
        a[nAt + 2] = static_cast<uint8_t>(pgc.programMap.size());
        a[nAt + 3] = static_cast<uint8_t>(pgc.cells.size());
        const size_t nMap = 236;
        const size_t nCells = nMap + (pgc.programMap.size() + 1) / 2 * 2;
        Put16(a, nAt + 0xE6, static_cast<uint32_t>(nMap));
        Put16(a, nAt + 0xE8, static_cast<uint32_t>(nCells));
        a.resize(nAt + nCells + 24 * pgc.cells.size());
        std::copy(pgc.programMap.begin(), pgc.programMap.end(), a.begin() + static_cast<long>(nAt + nMap));
        for (size_t c = 0; c < pgc.cells.size(); ++c) {
            const size_t nCell = nAt + nCells + 24 * c;
            std::copy(pgc.cells[c].time.begin(), pgc.cells[c].time.end(), a.begin() + static_cast<long>(nCell + 4));
            Put32(a, nCell + 8, pgc.cells[c].nFirst);
            Put32(a, nCell + 20, pgc.cells[c].nLast);
        }
        nPgc = a.size() - nPgci;
    }
    Put32(a, nPgci + 4, static_cast<uint32_t>(a.size() - nPgci - 1));
    PadToSector(a);
    return a;
}

inline std::vector<uint8_t> MakeVmgIfo(int nTitleSets, const std::vector<STitleEntry>& titles)
{
    std::vector<uint8_t> a(kSector);
    std::memcpy(a.data(), "DVDVIDEO-VMG", 12);
    Put16(a, 0x03E, static_cast<uint32_t>(nTitleSets));
    Put32(a, 0x0C4, 1);
    const size_t nTable = kSector;
    Put16(a, nTable, static_cast<uint32_t>(titles.size()));
    Put32(a, nTable + 4, static_cast<uint32_t>(8 + 12 * titles.size() - 1));
    for (size_t i = 0; i < titles.size(); ++i) {
        const size_t nEntry = nTable + 8 + 12 * i;
        a.resize(std::max(a.size(), nEntry + 12));
        a[nEntry] = 0x3C;
        a[nEntry + 1] = 1;
        a[nEntry + 6] = titles[i].nTitleSet;
        a[nEntry + 7] = titles[i].nTitleInSet;
    }
    PadToSector(a);
    return a;
}

// A navigation pack: the pack header, the system header (a rate bound whose first byte, at
// 0x14, has the bits of a PES packet's scrambling control), then the PCI and DSI packets.
inline void WriteNavPack(uint8_t* p)
{
    const uint8_t aHeader[] = {0,    0,    1,    0xBA, 0x44, 0,    4,    0,    4,    1,    1,    0x89, 0xC3,
                               0xF8, 0,    0,    1,    0xBB, 0x00, 0x12, 0xB0, 0x00, 0x01, 0x04, 0xE1, 0xFF,
                               0xB9, 0xE0, 0xE8, 0xB8, 0xC0, 0x20, 0xBD, 0xE0, 0x3A, 0xBF, 0xE0, 0x02};
    std::copy(std::begin(aHeader), std::end(aHeader), p);
    const uint8_t aPci[] = {0, 0, 1, 0xBF, 0x03, 0xD4, 0x00};
    std::copy(std::begin(aPci), std::end(aPci), p + 0x26);
    const uint8_t aDsi[] = {0, 0, 1, 0xBF, 0x03, 0xFA, 0x01};
    std::copy(std::begin(aDsi), std::end(aDsi), p + 0x400);
}

// A video pack: the pack header, then one MPEG-2 PES packet filling the sector, its
// scrambling bits set when asked.
inline void WriteVideoPack(uint8_t* p, bool bScrambled)
{
    const uint8_t aHeader[] = {0, 0, 1, 0xBA, 0x44, 0,    4,    0,    4, 1,    1, 0x89, 0xC3, 0xF8,
                               0, 0, 1, 0xE0, 0x07, 0xEC, 0x81, 0x80, 5, 0x21, 0, 1,    0,    1};
    std::copy(std::begin(aHeader), std::end(aHeader), p);
    if (bScrambled)
        p[20] |= 0x30;
}

// nSectors MPEG packs whose payload bytes follow from the seed, a navigation pack heading
// every 16; unscrambled unless asked.
inline std::vector<uint8_t> MakeVob(size_t nSectors, uint32_t nSeed, bool bScrambled = false)
{
    std::vector<uint8_t> a(nSectors * kSector);
    uint32_t x = nSeed * 2654435761u + 1;
    for (size_t i = 0; i < a.size(); ++i) {
        x = x * 1103515245u + 12345u;
        a[i] = static_cast<uint8_t>(x >> 16);
    }
    for (size_t s = 0; s < nSectors; ++s) {
        uint8_t* p = a.data() + s * kSector;
        if (s % 16 == 0)
            WriteNavPack(p);
        else
            WriteVideoPack(p, bScrambled);
    }
    return a;
}

inline bool WriteBytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A title set with one title of the chapters, each its own one-cell PGC program of
// nSectorsPerChapter sectors from sector 0 on, 30 fps cells of nSecondsPerChapter.
inline STitleSet SimpleTitleSet(int nChapters, uint32_t nSectorsPerChapter, int nSecondsPerChapter)
{
    STitleSet set;
    set.video = {0x0C, 0x00};
    set.audio = {Ac3(6, "en"), Ac3(2, "fr")};
    set.subpictures = {{0, 0, 'e', 'n', 0, 0}};
    SPgc pgc;
    std::vector<std::pair<uint16_t, uint16_t>> chapters;
    for (int c = 0; c < nChapters; ++c) {
        pgc.programMap.push_back(static_cast<uint8_t>(c + 1));
        const uint32_t nFirst = static_cast<uint32_t>(c) * nSectorsPerChapter;
        pgc.cells.push_back(
            {nFirst, nFirst + nSectorsPerChapter - 1, Time30(0, nSecondsPerChapter / 60, nSecondsPerChapter % 60)});
        chapters.emplace_back(1, static_cast<uint16_t>(c + 1));
    }
    set.pgcs = {pgc};
    set.titles = {chapters};
    return set;
}

// A DVD folder (folder/VIDEO_TS/...) with one title set per entry of aVobSectors: its title VOBs
// of those sizes in sectors (VTS_nn_1.VOB, ...), a menu VOB of nMenuSectors, the IFOs and their
// BUP copies. Title n of the disc is title 1 of set n.
inline bool WriteDVDFolder(const std::filesystem::path& folder, const std::vector<std::vector<size_t>>& aVobSectors,
                           size_t nMenuSectors = 2)
{
    const std::filesystem::path videoTS = folder / "VIDEO_TS";
    std::vector<STitleEntry> titles;
    for (size_t n = 0; n < aVobSectors.size(); ++n)
        titles.push_back({static_cast<uint8_t>(n + 1), 1});
    const std::vector<uint8_t> vmg = MakeVmgIfo(static_cast<int>(aVobSectors.size()), titles);
    bool bOk = WriteBytes(videoTS / "VIDEO_TS.IFO", vmg) && WriteBytes(videoTS / "VIDEO_TS.BUP", vmg) &&
               WriteBytes(videoTS / "VIDEO_TS.VOB", MakeVob(nMenuSectors, 99));
    for (size_t n = 0; n < aVobSectors.size() && bOk; ++n) {
        size_t nTotal = 0;
        for (size_t nSectors : aVobSectors[n])
            nTotal += nSectors;
        const int nChapters = 2;
        const std::vector<uint8_t> vts = MakeVtsIfo(
            SimpleTitleSet(nChapters, static_cast<uint32_t>(nTotal / nChapters), 30 * static_cast<int>(n + 1)));
        char szName[32];
        std::snprintf(szName, sizeof(szName), "VTS_%02zu_0.", n + 1);
        bOk = WriteBytes(videoTS / (std::string(szName) + "IFO"), vts) &&
              WriteBytes(videoTS / (std::string(szName) + "BUP"), vts);
        for (size_t k = 0; k < aVobSectors[n].size() && bOk; ++k) {
            std::snprintf(szName, sizeof(szName), "VTS_%02zu_%zu.VOB", n + 1, k + 1);
            bOk = WriteBytes(videoTS / szName, MakeVob(aVobSectors[n][k], static_cast<uint32_t>(n * 100 + k)));
        }
    }
    return bOk;
}

} // namespace dvdtest

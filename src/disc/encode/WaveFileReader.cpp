/*
 * Parses a wave file's header once in Open and then serves frames by index from its data chunk.
 * ReadHeader walks the chunks to find where the data starts and how much of it the file really
 * holds, and ReadFrames turns a frame number into a file offset from these. The remembered file
 * position lets consecutive reads go on without seeking.
 */
#include "disc/encode/WaveFileReader.h"

#include <algorithm>
#include <cstring>

namespace {

// Assembled byte by byte, so the host's byte order and alignment do not matter: 44 AC 00 00 (hex)
// gives 44,100.
uint32_t Le32(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t Le16(const unsigned char* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

} // namespace

CWaveFileReader::~CWaveFileReader()
{
    Close();
}

int CWaveFileReader::Open(const CWString& strFileName)
{
    Close();
    m_pFile = std::fopen(strFileName.ToUtf8().c_str(), "rb");
    if (!m_pFile)
        return -1;
    // Reads are whole blocks of frames: the stream's own buffer would only copy them once more.
    (void)std::setvbuf(m_pFile, nullptr, _IONBF, 0);
    if (!ReadHeader()) {
        Close();
        return -1;
    }
    return 0;
}

bool CWaveFileReader::ReadHeader()
{
    if (std::fseek(m_pFile, 0, SEEK_END) != 0)
        return false;
    m_nFileLength = std::ftell(m_pFile);
    std::rewind(m_pFile);
    // 12 bytes of RIFF header, 8 of the "fmt " chunk's header and the 16 format bytes read below.
    unsigned char header[36];
    if (std::fread(header, 1, sizeof(header), m_pFile) != sizeof(header) || std::memcmp(header, "RIFF", 4) != 0 ||
        std::memcmp(header + 8, "WAVE", 4) != 0 || std::memcmp(header + 12, "fmt ", 4) != 0)
        return false;
    const uint32_t nFormatSize = Le32(header + 16);
    const unsigned char* p = header + 20;
    m_format.nFormatTag = Le16(p);
    m_format.nChannels = Le16(p + 2);
    m_format.nSamplesPerSec = Le32(p + 4);
    m_format.nAvgBytesPerSec = Le32(p + 8);
    m_format.nBlockAlign = Le16(p + 12);
    m_format.nBitsPerSample = Le16(p + 14);
    m_format.nSize = 18;
    const uint16_t nTag = m_format.nFormatTag;
    if (nTag != kWaveFormatPcm && nTag != kWaveFormatFloat && nTag != kWaveFormatExtensible)
        return false;
    // The frame count divides by both; a block align of 0 would loop forever.
    if (nFormatSize < 16 || m_format.nChannels == 0 || m_format.nBitsPerSample < 8 || m_format.nBlockAlign == 0)
        return false;
    // The chunk after "fmt ": a format of 16 bytes puts it at 36, one of 17 at 38 with the padding
    // byte.
    int64_t nPosition = 20 + int64_t(nFormatSize) + (nFormatSize & 1);
    uint32_t nChunkSize = 0;
    for (;;) {
        unsigned char chunk[8];
        if (std::fseek(m_pFile, static_cast<long>(nPosition), SEEK_SET) != 0 ||
            std::fread(chunk, 1, sizeof(chunk), m_pFile) != sizeof(chunk)) {
            // No data chunk is not a failure: the file opens with a data size of 0.
            nChunkSize = 0;
            nPosition = std::min(nPosition, m_nFileLength);
            break;
        }
        nPosition += 8;
        nChunkSize = Le32(chunk + 4);
        if (std::memcmp(chunk, "data", 4) == 0)
            break;
        nPosition += int64_t(nChunkSize) + (nChunkSize & 1);
    }
    m_nDataStart = nPosition;
    // Cut to what is there: 1,000 announced bytes with 600 left in the file give 600.
    m_nDataSize = std::min<int64_t>(nChunkSize, std::max<int64_t>(0, m_nFileLength - m_nDataStart));
    m_nBytesAfterData = m_nFileLength - m_nDataStart - m_nDataSize;
    // No real offset equals -1, so the first read seeks.
    m_nPosition = -1;
    return true;
}

int CWaveFileReader::ReadFrames(void* pBuffer, int64_t nFirst, int64_t nCount, int64_t& nBytes)
{
    nBytes = 0;
    if (!m_pFile)
        return -1;
    const int64_t nPosition = m_nDataStart + nFirst * m_format.nBlockAlign;
    // Ends at the data chunk, so that chunks behind it are not returned as samples.
    const int64_t nWanted = std::min(nCount * m_format.nBlockAlign, m_nDataStart + m_nDataSize - nPosition);
    if (nWanted <= 0)
        return 0;
    if (nPosition != m_nPosition && std::fseek(m_pFile, static_cast<long>(nPosition), SEEK_SET) != 0)
        return -1;
    nBytes = static_cast<int64_t>(std::fread(pBuffer, 1, static_cast<size_t>(nWanted), m_pFile));
    // A short read without a stream error still succeeds, with fewer bytes.
    if (nBytes < nWanted && std::ferror(m_pFile))
        return -1;
    m_nPosition = nPosition + nBytes;
    return 0;
}

void CWaveFileReader::Close()
{
    if (m_pFile)
        std::fclose(m_pFile);
    m_pFile = nullptr;
    m_nPosition = -1;
}

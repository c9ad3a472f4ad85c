#pragma once
// CWaveFileReader: the RIFF wave header of a source file and whole sample frames of its data
// chunk. Refused: a header that is not RIFF/WAVE with "fmt " first, a format other than PCM,
// IEEE float or extensible, and formats without channels, with fewer than 8 bits per sample or
// a block align of 0. Chunks of odd size are followed by their padding byte.
// Thread: the owner's.

#include <cstdint>
#include <cstdio>

#include "core/WString.h"
#include "system/modules/IEncoder.h"

class CWaveFileReader {
public:
    CWaveFileReader() = default;
    CWaveFileReader(const CWaveFileReader&) = delete;
    CWaveFileReader& operator=(const CWaveFileReader&) = delete;
    ~CWaveFileReader();

    // 0 on success, -1 on failure (the file is closed again).
    int Open(const CWString& strFileName);
    // Reads up to nCount frames from nFirst into pBuffer: 0 with the bytes read (0 past the
    // data), -1 when not open or on a read error.
    int ReadFrames(void* pBuffer, int64_t nFirst, int64_t nCount, int64_t& nBytes);
    void Close();

    bool IsOpen() const { return m_pFile != nullptr; }
    const SWaveFormat& GetFormat() const { return m_format; }
    int64_t GetDataSize() const { return m_nDataSize; }
    int64_t GetDataStart() const { return m_nDataStart; }
    int64_t GetBytesAfterData() const { return m_nBytesAfterData; }

private:
    bool ReadHeader();

    std::FILE* m_pFile = nullptr;
    SWaveFormat m_format;
    int64_t m_nDataStart = 0;
    int64_t m_nBytesAfterData = 0;
    int64_t m_nFileLength = 0;
    int64_t m_nDataSize = 0;
    int64_t m_nPosition = -1;
};

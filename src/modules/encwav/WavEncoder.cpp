// The WAV encoder plug-in ("Uncompressed WAV Output"): writes the sample buffers as a plain
// wave file with the format it was given; the sizes are filled in at the end, and a data chunk
// of odd size gets its padding byte.

#include <algorithm>
#include <cstdio>
#include <string>

#include "system/modules/EncoderModuleBase.h"
#include "system/modules/ModuleLoader.h"

namespace {

// Writes samples unchanged behind a 44-byte wave header. BeginBuffer writes the header with a data
// size of 0, EncodeBuffer appends bytes and counts them, and Finish writes the header again with
// the counted size. WriteHeader serves both passes, so the file must allow seeking. PutLe32 stores
// numbers lowest byte first whatever the machine's own order: 44100 becomes 44 AC 00 00 in hex.
void PutLe32(unsigned char* p, uint32_t n)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(n >> (8 * i));
}

class CWavEncoder final : public CEncoderModuleBase {
public:
    CWavEncoder() : CEncoderModuleBase(u"wav", true) {}
    ~CWavEncoder() override { Close(); }

    int BeginBuffer(const SWaveFormat* pFormat, uint32_t, uint32_t) override
    {
        Close();
        if (!pFormat || pFormat->nChannels == 0 || pFormat->nBlockAlign == 0 || pFormat->nBitsPerSample < 8)
            return Fail(u"The wave format has no channels or samples.");
        m_format = *pFormat;
        m_pFile = std::fopen(GetDestination().ToUtf8().c_str(), "wb");
        if (!m_pFile)
            return Fail(u"The wave file could not be created.");
        // Reset before WriteHeader, which takes its sizes from this count.
        m_nDataBytes = 0;
        return WriteHeader() ? 1 : Fail(u"The wave file could not be written.");
    }

    int EncodeBuffer(const void* pData, uint32_t nBytes) override
    {
        if (!m_pFile || std::fwrite(pData, 1, nBytes, m_pFile) != nBytes)
            return Fail(u"The wave file could not be written.");
        m_nDataBytes += nBytes;
        return 1;
    }

    int Finish() override
    {
        if (!m_pFile)
            return 0;
        // The padding byte is not added to m_nDataBytes; WriteHeader allows for it in the outer
        // size only.
        bool bOk = (m_nDataBytes % 2 == 0 || std::fputc(0, m_pFile) != EOF) && WriteHeader();
        // Closing writes out buffered data, so its result counts as well; it is done even after an
        // error.
        bOk = std::fclose(m_pFile) == 0 && bOk;
        m_pFile = nullptr;
        return bOk ? 1 : Fail(u"The wave file could not be finished.");
    }

private:
    bool WriteHeader()
    {
        // The final 16 is the length of the format chunk; bytes not named start as zero.
        unsigned char header[44] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16};
        const uint32_t nData = static_cast<uint32_t>(m_nDataBytes);
        // The outer size leaves out its own first 8 bytes: 5 data bytes give 36 + 5 + 1 = 42 in a
        // 50-byte file.
        PutLe32(header + 4, 36 + nData + (nData & 1));
        // The header has no room for the extensible fields, so that format is labelled as plain
        // PCM, 1.
        header[20] = static_cast<unsigned char>(m_format.nFormatTag == kWaveFormatExtensible ? 1 : m_format.nFormatTag);
        header[22] = static_cast<unsigned char>(m_format.nChannels);
        PutLe32(header + 24, m_format.nSamplesPerSec);
        PutLe32(header + 28, m_format.nAvgBytesPerSec);
        header[32] = static_cast<unsigned char>(m_format.nBlockAlign);
        header[33] = static_cast<unsigned char>(m_format.nBlockAlign >> 8);
        header[34] = static_cast<unsigned char>(m_format.nBitsPerSample);
        header[36] = 'd';
        header[37] = 'a';
        header[38] = 't';
        header[39] = 'a';
        PutLe32(header + 40, nData);
        const long nEnd = std::ftell(m_pFile);
        const bool bOk = std::fseek(m_pFile, 0, SEEK_SET) == 0 && std::fwrite(header, 1, 44, m_pFile) == 44;
        // Returns to the end of the data. On the first pass nEnd is 0, so 44 is used, just past
        // the header.
        return bOk && std::fseek(m_pFile, std::max(nEnd, 44L), SEEK_SET) == 0;
    }

    void Close()
    {
        // Without Finish the file keeps the zero data size of its first header.
        if (m_pFile)
            std::fclose(m_pFile);
        m_pFile = nullptr;
    }

    SWaveFormat m_format;
    std::FILE* m_pFile = nullptr;
    uint64_t m_nDataBytes = 0;
};

} // namespace

HALVORA_MODULE_ENTRY IVXEncoder* CreateEncoder(int nIndex, IVXEncoderCallback* /*pCallback*/)
{
    return nIndex == 0 ? new CWavEncoder : nullptr;
}

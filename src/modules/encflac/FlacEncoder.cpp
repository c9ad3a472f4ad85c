// The FLAC encoder plug-in: takes sample buffers (8 to 32-bit integer PCM) and writes a FLAC
// file with the name given as "Destination Filename", ".flac" added when it has another
// extension or none. Samples above 24 bits are kept to their top 24. Its one setting is the
// compression level (5 unless chosen).

#include <FLAC/stream_encoder.h>

#include <algorithm>
#include <string>
#include <vector>

#include "system/modules/EncoderModuleBase.h"
#include "system/modules/ModuleLoader.h"

namespace {

// Turns one stream at a time into a FLAC file through libFLAC. BeginBuffer checks the format, sets
// up the encoder and opens the file; EncodeBuffer unpacks each buffer into 32-bit integers and
// feeds them in; Finish writes out the rest and lets the encoder go. The calls need that order,
// because the later two use the format, shift and encoder stored by BeginBuffer and return 0 when
// there is no encoder. A new BeginBuffer drops a stream that is still open.
class CFlacEncoder final : public CEncoderModuleBase {
public:
    CFlacEncoder() : CEncoderModuleBase(u"flac")
    {
        SetSettingsCaption(u"FLAC Encoder Settings");
        // The chosen position is passed to libFLAC as the level itself, so the entries must stay
        // in order from 0.
        AddSetting(u"Level", u"Compression level:",
                   {u"0 (fastest)", u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8 (smallest)"}, 5);
    }
    ~CFlacEncoder() override { Release(); }

    int BeginBuffer(const SWaveFormat* pFormat, uint32_t nSizeLow, uint32_t nSizeHigh) override
    {
        Release();
        const bool bPcm = pFormat &&
                          (pFormat->nFormatTag == kWaveFormatPcm || pFormat->nFormatTag == kWaveFormatExtensible);
        // The block-align check also rules out zero, which the divisions by it rely on: 24-bit
        // stereo must give 2 * 24 / 8 = 6.
        if (!bPcm || pFormat->nChannels == 0 || pFormat->nChannels > 8 || pFormat->nBitsPerSample < 8 ||
            pFormat->nBitsPerSample > 32 || pFormat->nBitsPerSample % 8 != 0 ||
            pFormat->nBlockAlign != pFormat->nChannels * pFormat->nBitsPerSample / 8)
            return Fail(u"The FLAC encoder takes integer PCM of 8 to 32 bits.");
        m_format = *pFormat;
        m_pEncoder = FLAC__stream_encoder_new();
        if (!m_pEncoder)
            return Fail(u"Out of memory.");
        // 32-bit input gives nBits 24 and a shift of 8; up to 24 bits the shift is 0.
        const unsigned nBits = std::min<unsigned>(pFormat->nBitsPerSample, 24);
        m_nShift = pFormat->nBitsPerSample - nBits;
        const uint64_t nSize = uint64_t(nSizeHigh) << 32 | nSizeLow;
        // libFLAC accepts these settings only before the init call.
        FLAC__stream_encoder_set_channels(m_pEncoder, pFormat->nChannels);
        FLAC__stream_encoder_set_bits_per_sample(m_pEncoder, nBits);
        FLAC__stream_encoder_set_sample_rate(m_pEncoder, pFormat->nSamplesPerSec);
        FLAC__stream_encoder_set_compression_level(m_pEncoder, static_cast<unsigned>(GetSetting(u"Level")));
        // The estimate counts frames: 1,764,000 bytes of 16-bit stereo are 441,000.
        FLAC__stream_encoder_set_total_samples_estimate(m_pEncoder, nSize / pFormat->nBlockAlign);
        const std::string strFile = GetDestination().ToUtf8();
        if (FLAC__stream_encoder_init_file(m_pEncoder, strFile.c_str(), nullptr, nullptr) !=
            FLAC__STREAM_ENCODER_INIT_STATUS_OK)
            return Fail(u"The FLAC file could not be created.");
        return 1;
    }

    int EncodeBuffer(const void* pData, uint32_t nBytes) override
    {
        if (!m_pEncoder)
            return 0;
        const unsigned nSampleBytes = m_format.nBitsPerSample / 8u;
        const uint32_t nFrames = nBytes / m_format.nBlockAlign;
        const size_t nSamples = size_t(nFrames) * m_format.nChannels;
        m_samples.resize(nSamples);
        const auto* p = static_cast<const unsigned char*>(pData);
        if (nSampleBytes == 2) {
            // CD audio, what ripping hands over: a loop the compiler widens.
            for (size_t i = 0; i < nSamples; ++i)
                m_samples[i] = static_cast<int16_t>(p[2 * i] | (p[2 * i + 1] << 8));
        } else {
            // The shift keeps the sign: 0x7FFFFFFF becomes 8388607, the largest 24-bit value.
            for (size_t i = 0; i < nSamples; ++i, p += nSampleBytes)
                m_samples[i] = ReadSample(p, nSampleBytes) >> m_nShift;
        }
        if (!FLAC__stream_encoder_process_interleaved(m_pEncoder, m_samples.data(), nFrames))
            return Fail(u"The FLAC encoder refused the samples.");
        return 1;
    }

    int Finish() override
    {
        if (!m_pEncoder)
            return 0;
        const bool bOk = FLAC__stream_encoder_finish(m_pEncoder) != 0;
        Release();
        return bOk ? 1 : Fail(u"The FLAC file could not be finished.");
    }

private:
    static FLAC__int32 ReadSample(const unsigned char* p, unsigned nBytes)
    {
        // 8-bit wave samples are unsigned around 128, so 0 becomes -128 and 255 becomes 127.
        if (nBytes == 1)
            return FLAC__int32(p[0]) - 128;
        uint32_t nValue = 0;
        for (unsigned i = 0; i < nBytes; ++i)
            nValue |= uint32_t(p[i]) << (8 * i);
        // Moving the sample's top bit to bit 31 and back extends its sign: the 24-bit 0x800000
        // becomes -8388608.
        const unsigned nUnused = 32 - 8 * nBytes;
        return static_cast<FLAC__int32>(nValue << nUnused) >> nUnused;
    }

    void Release()
    {
        // Deleting an encoder that was not finished also closes its file.
        if (m_pEncoder)
            FLAC__stream_encoder_delete(m_pEncoder);
        m_pEncoder = nullptr;
    }

    FLAC__StreamEncoder* m_pEncoder = nullptr;
    SWaveFormat m_format;
    unsigned m_nShift = 0;
    // Kept between calls so that buffers of equal size need no new allocation.
    std::vector<FLAC__int32> m_samples;
};

} // namespace

HALVORA_MODULE_ENTRY IVXEncoder* CreateEncoder(int nIndex, IVXEncoderCallback* /*pCallback*/)
{
    return nIndex == 0 ? new CFlacEncoder : nullptr;
}

HALVORA_MODULE_ENTRY void SetEncoderHost(IVXEncoderHost* pHost)
{
    CEncoderModuleBase::SetHost(pHost);
}

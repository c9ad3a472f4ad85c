// The MP3 encoder plug-in: 16-bit PCM, mono or stereo, to an MP3 file over libmp3lame, with
// the LAME header written at the end. Its settings: variable bit rate (quality V4 unless
// chosen) or a constant bit rate.

#include <lame/lame.h>

#include <cstdio>
#include <string>
#include <vector>

#include "system/modules/EncoderModuleBase.h"
#include "system/modules/ModuleLoader.h"

namespace {

// Encodes one 16-bit stream at a time with LAME and writes the MP3 data to a file itself.
// BeginBuffer turns the settings into LAME parameters and opens the file, EncodeBuffer encodes and
// writes each buffer, and Finish flushes LAME, writes the header with the totals and closes both.
// The LAME handle and the file belong to the object, and Release frees whichever of them exists,
// so an abandoned stream is cleaned up by the next BeginBuffer or the destructor.
class CLameEncoder final : public CEncoderModuleBase {
public:
    CLameEncoder() : CEncoderModuleBase(u"mp3")
    {
        SetSettingsCaption(u"MP3 Encoder Settings");
        AddSetting(u"Mode", u"Bit rate mode:", {u"Variable", u"Constant"}, 0);
        // The position is used as the V number, so the entries must run from V0 upwards.
        AddSetting(u"Quality", u"Variable bit rate quality:",
                   {u"V0 (best)", u"V1", u"V2", u"V3", u"V4", u"V5", u"V6", u"V7", u"V8", u"V9 (smallest)"}, 4);
        AddSetting(u"Bitrate", u"Constant bit rate:",
                   {u"128 kbps", u"160 kbps", u"192 kbps", u"224 kbps", u"256 kbps", u"320 kbps"}, 2);
    }
    ~CLameEncoder() override { Release(); }

    int BeginBuffer(const SWaveFormat* pFormat, uint32_t, uint32_t) override
    {
        Release();
        if (!pFormat || pFormat->nFormatTag != kWaveFormatPcm || pFormat->nBitsPerSample != 16 ||
            (pFormat->nChannels != 1 && pFormat->nChannels != 2) || pFormat->nBlockAlign != 2 * pFormat->nChannels)
            return Fail(u"The MP3 encoder takes 16-bit PCM in one or two channels.");
        m_nChannels = pFormat->nChannels;
        m_pLame = lame_init();
        if (!m_pLame)
            return Fail(u"Out of memory.");
        lame_set_in_samplerate(m_pLame, static_cast<int>(pFormat->nSamplesPerSec));
        lame_set_num_channels(m_pLame, m_nChannels);
        if (GetSetting(u"Mode") == 0) {
            lame_set_VBR(m_pLame, vbr_default);
            lame_set_VBR_q(m_pLame, GetSetting(u"Quality"));
        } else {
            // Must match the order of the "Bitrate" entries: the default position 2 gives 192.
            static constexpr int kBitrates[] = {128, 160, 192, 224, 256, 320};
            lame_set_VBR(m_pLame, vbr_off);
            lame_set_brate(m_pLame, kBitrates[GetSetting(u"Bitrate")]);
        }
        // This is LAME's effort scale, 0 best and slowest to 9, apart from the variable bit rate
        // quality above.
        lame_set_quality(m_pLame, 2);
        if (m_nChannels == 1)
            lame_set_mode(m_pLame, MONO);
        // Works out the encoder's state from the parameters, so it must follow the setters and
        // precede encoding.
        if (lame_init_params(m_pLame) < 0)
            return Fail(u"The MP3 encoder refused the format.");
        // Opened for reading too, because LAME reads the start of the file when it places its
        // header.
        m_pFile = std::fopen(GetDestination().ToUtf8().c_str(), "wb+");
        return m_pFile ? 1 : Fail(u"The MP3 file could not be created.");
    }

    int EncodeBuffer(const void* pData, uint32_t nBytes) override
    {
        // A failed BeginBuffer can leave a LAME handle without a file, so both are checked.
        if (!m_pLame || !m_pFile)
            return 0;
        const int nFrames = static_cast<int>(nBytes / (2u * m_nChannels));
        // LAME's worst case for one call: 1152 frames need 1440 + 7200 = 8640 bytes.
        m_output.resize(static_cast<size_t>(nFrames) * 5 / 4 + 7200);
        auto* pSamples = static_cast<short*>(const_cast<void*>(pData));
        // The interleaved call expects left and right pairs, so mono passes its samples as both
        // channels.
        const int nOut = m_nChannels == 2 ? lame_encode_buffer_interleaved(m_pLame, pSamples, nFrames, m_output.data(),
                                                                           static_cast<int>(m_output.size()))
                                          : lame_encode_buffer(m_pLame, pSamples, pSamples, nFrames, m_output.data(),
                                                               static_cast<int>(m_output.size()));
        // A negative result is an error code and must be caught before the cast to size_t.
        if (nOut < 0 || std::fwrite(m_output.data(), 1, static_cast<size_t>(nOut), m_pFile) != size_t(nOut))
            return Fail(u"The MP3 encoder failed.");
        return 1;
    }

    int Finish() override
    {
        if (!m_pLame || !m_pFile)
            return 0;
        m_output.resize(7200);
        const int nOut = lame_encode_flush(m_pLame, m_output.data(), static_cast<int>(m_output.size()));
        bool bOk = nOut >= 0 && std::fwrite(m_output.data(), 1, static_cast<size_t>(nOut), m_pFile) == size_t(nOut);
        // The header needs the final totals, so it comes after the flush, while file and handle
        // are still open.
        if (bOk)
            lame_mp3_tags_fid(m_pLame, m_pFile);
        // Closes even after an error; clearing the pointer keeps Release from closing twice.
        bOk = std::fclose(m_pFile) == 0 && bOk;
        m_pFile = nullptr;
        Release();
        return bOk ? 1 : Fail(u"The MP3 file could not be finished.");
    }

private:
    void Release()
    {
        if (m_pFile)
            std::fclose(m_pFile);
        m_pFile = nullptr;
        if (m_pLame)
            lame_close(m_pLame);
        m_pLame = nullptr;
    }

    lame_global_flags* m_pLame = nullptr;
    std::FILE* m_pFile = nullptr;
    int m_nChannels = 2;
    std::vector<unsigned char> m_output;
};

} // namespace

HALVORA_MODULE_ENTRY IVXEncoder* CreateEncoder(int nIndex, IVXEncoderCallback* /*pCallback*/)
{
    return nIndex == 0 ? new CLameEncoder : nullptr;
}

HALVORA_MODULE_ENTRY void SetEncoderHost(IVXEncoderHost* pHost)
{
    CEncoderModuleBase::SetHost(pHost);
}

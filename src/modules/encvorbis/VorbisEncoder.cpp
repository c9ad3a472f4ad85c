// The Ogg Vorbis encoder plug-in: 16-bit PCM in one to eight channels to an Ogg Vorbis file
// (variable bit rate, quality 5 of 10 unless chosen) over libvorbisenc.

#include <ogg/ogg.h>
#include <vorbis/vorbisenc.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "system/modules/EncoderModuleBase.h"
#include "system/modules/ModuleLoader.h"

namespace {

// Encodes one stream at a time with libvorbis and packs the result into Ogg pages. BeginBuffer
// sets up the encoder and writes the header pages, EncodeBuffer hands over samples as floats, and
// Finish marks the end of the stream. Both of the latter call Drain, which moves finished blocks
// through packets into pages and on to the file. The open file is the sign that a stream is
// running: it is opened only after the libvorbis and libogg states are ready.
class CVorbisEncoder final : public CEncoderModuleBase {
public:
    CVorbisEncoder() : CEncoderModuleBase(u"ogg")
    {
        SetSettingsCaption(u"Ogg Vorbis Encoder Settings");
        AddSetting(u"Quality", u"Quality:",
                   {u"0 (smallest)", u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9", u"10 (best)"}, 5);
    }
    ~CVorbisEncoder() override { Release(); }

    int BeginBuffer(const SWaveFormat* pFormat, uint32_t, uint32_t) override
    {
        Release();
        if (!pFormat || pFormat->nFormatTag != kWaveFormatPcm || pFormat->nBitsPerSample != 16 ||
            pFormat->nChannels < 1 || pFormat->nChannels > 8 || pFormat->nBlockAlign != 2 * pFormat->nChannels)
            return Fail(u"The Ogg Vorbis encoder takes 16-bit PCM.");
        m_nChannels = pFormat->nChannels;
        vorbis_info_init(&m_info);
        // Set before the encoder setup, so that Release clears m_info even when the setup refuses
        // the format.
        m_bInfo = true;
        // libvorbis takes quality as a fraction: position 5 becomes 0.5 and 10 becomes 1.0.
        if (vorbis_encode_init_vbr(&m_info, m_nChannels, static_cast<long>(pFormat->nSamplesPerSec),
                                   static_cast<float>(GetSetting(u"Quality")) / 10.0f) != 0)
            return Fail(u"The Ogg Vorbis encoder refused the format.");
        vorbis_comment_init(&m_comment);
        vorbis_analysis_init(&m_dsp, &m_info);
        vorbis_block_init(&m_dsp, &m_block);
        ogg_stream_init(&m_stream, std::rand());
        // One flag covers the comment, analysis, block and stream states, which are set up
        // together.
        m_bStreams = true;
        m_pFile = std::fopen(GetDestination().ToUtf8().c_str(), "wb");
        if (!m_pFile)
            return Fail(u"The Ogg Vorbis file could not be created.");
        ogg_packet header, comments, codebooks;
        // A decoder needs the three header packets first and in this order: identification,
        // comments, codebooks.
        vorbis_analysis_headerout(&m_dsp, &m_comment, &header, &comments, &codebooks);
        ogg_stream_packetin(&m_stream, &header);
        ogg_stream_packetin(&m_stream, &comments);
        ogg_stream_packetin(&m_stream, &codebooks);
        ogg_page page;
        // Flushing forces out pages that are not full, so the audio starts on a page of its own,
        // as the Vorbis format requires.
        while (ogg_stream_flush(&m_stream, &page) != 0) {
            if (!WritePage(page))
                return Fail(u"The Ogg Vorbis file could not be written.");
        }
        return 1;
    }

    int EncodeBuffer(const void* pData, uint32_t nBytes) override
    {
        if (!m_pFile)
            return 0;
        const int nFrames = static_cast<int>(nBytes / (2u * m_nChannels));
        float** ppBuffer = vorbis_analysis_buffer(&m_dsp, nFrames);
        const auto* pSamples = static_cast<const int16_t*>(pData);
        // Splits the interleaved samples into one array per channel and scales them: in stereo,
        // frame 3 of channel 1 is sample 7, and -32768 becomes -1.0.
        for (int i = 0; i < nFrames; ++i)
            for (int c = 0; c < m_nChannels; ++c)
                ppBuffer[c][i] = pSamples[i * m_nChannels + c] / 32768.0f;
        vorbis_analysis_wrote(&m_dsp, nFrames);
        return Drain() ? 1 : Fail(u"The Ogg Vorbis file could not be written.");
    }

    int Finish() override
    {
        if (!m_pFile)
            return 0;
        // A count of 0 tells libvorbis that the stream ends, which releases the last blocks for
        // Drain.
        vorbis_analysis_wrote(&m_dsp, 0);
        bool bOk = Drain();
        bOk = std::fclose(m_pFile) == 0 && bOk;
        m_pFile = nullptr;
        Release();
        return bOk ? 1 : Fail(u"The Ogg Vorbis file could not be finished.");
    }

private:
    bool WritePage(const ogg_page& page)
    {
        // Header and body lie in separate memory; the body is tried only once the whole header is
        // written.
        return std::fwrite(page.header, 1, static_cast<size_t>(page.header_len), m_pFile) ==
                   static_cast<size_t>(page.header_len) &&
               std::fwrite(page.body, 1, static_cast<size_t>(page.body_len), m_pFile) ==
                   static_cast<size_t>(page.body_len);
    }

    bool Drain()
    {
        // Stops when libvorbis needs more samples for a block; what it holds stays there for the
        // next call.
        while (vorbis_analysis_blockout(&m_dsp, &m_block) == 1) {
            // No packet is asked for here, because the bitrate functions below take the block and
            // hand out the packets.
            vorbis_analysis(&m_block, nullptr);
            vorbis_bitrate_addblock(&m_block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&m_dsp, &packet) != 0) {
                ogg_stream_packetin(&m_stream, &packet);
                ogg_page page;
                // Gives only full pages and keeps the rest, except that the end-of-stream packet
                // also brings out the last, partly filled page.
                while (ogg_stream_pageout(&m_stream, &page) != 0) {
                    if (!WritePage(page))
                        return false;
                }
            }
        }
        return true;
    }

    void Release()
    {
        if (m_pFile)
            std::fclose(m_pFile);
        m_pFile = nullptr;
        if (m_bStreams) {
            // m_dsp refers to m_info and m_block to m_dsp, so they are cleared in the reverse
            // order of their setup, with m_info last.
            ogg_stream_clear(&m_stream);
            vorbis_block_clear(&m_block);
            vorbis_dsp_clear(&m_dsp);
            vorbis_comment_clear(&m_comment);
        }
        if (m_bInfo)
            vorbis_info_clear(&m_info);
        m_bStreams = m_bInfo = false;
    }

    vorbis_info m_info{};
    vorbis_comment m_comment{};
    vorbis_dsp_state m_dsp{};
    vorbis_block m_block{};
    ogg_stream_state m_stream{};
    bool m_bInfo = false;
    bool m_bStreams = false;
    std::FILE* m_pFile = nullptr;
    int m_nChannels = 2;
};

} // namespace

HALVORA_MODULE_ENTRY IVXEncoder* CreateEncoder(int nIndex, IVXEncoderCallback* /*pCallback*/)
{
    return nIndex == 0 ? new CVorbisEncoder : nullptr;
}

HALVORA_MODULE_ENTRY void SetEncoderHost(IVXEncoderHost* pHost)
{
    CEncoderModuleBase::SetHost(pHost);
}

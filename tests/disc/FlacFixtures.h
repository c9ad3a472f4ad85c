/*
 * Turns interleaved samples into a tagged FLAC file and a FLAC file back into interleaved samples,
 * so a test can compare a rip with its source by plain vector equality. Each function creates and
 * deletes its libFLAC objects within the call, and the two share no state. The writer reports
 * failure by returning false; the reader reports no status, so a fault shows only in the samples
 * it returns.
 */
#pragma once
// Real FLAC files for the rip tests, made and read with libFLAC: 16-bit stereo at 44,100 Hz.

#include <FLAC/metadata.h>
#include <FLAC/stream_decoder.h>
#include <FLAC/stream_encoder.h>

#include <filesystem>
#include <string>
#include <vector>

// The interleaved samples with the tags ("TITLE=...") as Vorbis comments.
inline bool WriteTestFlac(const std::filesystem::path& file, const std::vector<FLAC__int32>& samples,
                          const std::vector<std::string>& tags)
{
    FLAC__StreamEncoder* pEncoder = FLAC__stream_encoder_new();
    FLAC__StreamMetadata* pComments = FLAC__metadata_object_new(FLAC__METADATA_TYPE_VORBIS_COMMENT);
    for (const std::string& strTag : tags) {
        // The append below is told not to copy, so the entry's memory passes to pComments and is
        // freed with it.
        FLAC__StreamMetadata_VorbisComment_Entry entry;
        // Splits at the first equals sign, so a value may contain more of them. Each tag must have
        // one.
        const size_t nEqual = strTag.find('=');
        (void)FLAC__metadata_object_vorbiscomment_entry_from_name_value_pair(&entry, strTag.substr(0, nEqual).c_str(),
                                                                             strTag.substr(nEqual + 1).c_str());
        (void)FLAC__metadata_object_vorbiscomment_append_comment(pComments, entry, false);
    }
    FLAC__stream_encoder_set_channels(pEncoder, 2);
    FLAC__stream_encoder_set_bits_per_sample(pEncoder, 16);
    FLAC__stream_encoder_set_sample_rate(pEncoder, 44100);
    // The encoder uses the caller's block, so pComments has to live until the encoder has
    // finished. The settings must come before the init call.
    FLAC__stream_encoder_set_metadata(pEncoder, &pComments, 1);
    bool bOk = FLAC__stream_encoder_init_file(pEncoder, file.c_str(), nullptr, nullptr) ==
               FLAC__STREAM_ENCODER_INIT_STATUS_OK;
    // libFLAC counts samples per channel, so the number of interleaved values is halved.
    bOk = bOk &&
          FLAC__stream_encoder_process_interleaved(pEncoder, samples.data(), static_cast<unsigned>(samples.size() / 2));
    // The finish stands first so that it runs even after an earlier failure; it writes the last
    // frames and closes the file.
    bOk = FLAC__stream_encoder_finish(pEncoder) && bOk;
    FLAC__stream_encoder_delete(pEncoder);
    FLAC__metadata_object_delete(pComments);
    return bOk;
}

// The interleaved samples of a FLAC file; empty when it cannot be decoded.
inline std::vector<FLAC__int32> DecodeTestFlac(const std::filesystem::path& file)
{
    std::vector<FLAC__int32> samples;
    FLAC__StreamDecoder* pDecoder = FLAC__stream_decoder_new();
    // Without captures the lambda converts to the C callback libFLAC wants, and the vector travels
    // as client data. The channels arrive in separate buffers and are woven together frame by
    // frame: left 0, right 0, left 1, right 1.
    auto fnWrite = [](const FLAC__StreamDecoder*, const FLAC__Frame* pFrame, const FLAC__int32* const apBuffer[],
                      void* pData) {
        auto& out = *static_cast<std::vector<FLAC__int32>*>(pData);
        for (unsigned i = 0; i < pFrame->header.blocksize; ++i)
            for (unsigned c = 0; c < pFrame->header.channels; ++c)
                out.push_back(apBuffer[c][i]);
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    };
    // Does nothing, but has to be there: the decoder's init refuses a missing error callback.
    auto fnError = [](const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {};
    if (FLAC__stream_decoder_init_file(pDecoder, file.c_str(), fnWrite, nullptr, fnError, &samples) ==
        FLAC__STREAM_DECODER_INIT_STATUS_OK)
        (void)FLAC__stream_decoder_process_until_end_of_stream(pDecoder);
    FLAC__stream_decoder_delete(pDecoder);
    return samples;
}

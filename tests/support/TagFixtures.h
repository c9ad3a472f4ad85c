#pragma once
// Small media files written byte by byte, for the tests that read tags and stream facts: MPEG
// frames of silence, ID3v2.3 tags, FLAC metadata blocks. No encoder is needed, and every value
// is exactly what the test asks for.

#include <cstdint>
#include <string>
#include <vector>

inline void AppendBigEndian(std::string& str, uint32_t nValue, int nBytes)
{
    for (int nShift = (nBytes - 1) * 8; nShift >= 0; nShift -= 8)
        str += static_cast<char>((nValue >> nShift) & 0xFF);
}

inline void AppendLittleEndian32(std::string& str, uint32_t nValue)
{
    for (int nShift = 0; nShift < 32; nShift += 8)
        str += static_cast<char>((nValue >> nShift) & 0xFF);
}

// MPEG-1 Layer III, 128 kbps, 44.1 kHz, stereo: 417-byte frames of silence.
inline std::string MpegFrames(int nFrames)
{
    std::string str;
    for (int i = 0; i < nFrames; ++i) {
        str += std::string("\xFF\xFB\x90\x00", 4);
        str.append(417 - 4, '\0');
    }
    return str;
}

inline std::string Id3v2Frame(const char* pszId, const std::string& strContent)
{
    std::string str(pszId);
    AppendBigEndian(str, static_cast<uint32_t>(strContent.size()), 4);
    return str + std::string(2, '\0') + strContent;
}

// A text frame in ISO-8859-1 ("TIT2", "TYER").
inline std::string Id3v2TextFrame(const char* pszId, const std::string& strText)
{
    return Id3v2Frame(pszId, std::string(1, '\0') + strText);
}

// An ID3v2.3 tag around the frames.
inline std::string Id3v23Tag(const std::string& strFrames)
{
    std::string str("ID3\x03\x00\x00", 6);
    const auto nSize = static_cast<uint32_t>(strFrames.size());
    for (int nShift = 21; nShift >= 0; nShift -= 7)
        str += static_cast<char>((nSize >> nShift) & 0x7F);
    return str + strFrames;
}

inline std::string FlacBlock(int nType, bool bLast, const std::string& strData)
{
    std::string str(1, static_cast<char>((bLast ? 0x80 : 0) | nType));
    AppendBigEndian(str, static_cast<uint32_t>(strData.size()), 3);
    return str + strData;
}

// 2 channels, 16 bits; the stream's length is nSamples / nSampleRate seconds.
inline std::string FlacStreamInfo(uint32_t nSampleRate = 44100, uint32_t nSamples = 88200)
{
    std::string str;
    AppendBigEndian(str, 4096, 2);
    AppendBigEndian(str, 4096, 2);
    AppendBigEndian(str, 0, 3);
    AppendBigEndian(str, 0, 3);
    const uint64_t nPacked = (uint64_t{nSampleRate} << 44) | (uint64_t{1} << 41) | (uint64_t{15} << 36) | nSamples;
    AppendBigEndian(str, static_cast<uint32_t>(nPacked >> 32), 4);
    AppendBigEndian(str, static_cast<uint32_t>(nPacked), 4);
    return str + std::string(16, '\0');
}

// A Vorbis comment block's data: "NAME=value" texts.
inline std::string FlacComments(const std::vector<std::string>& aComments)
{
    std::string str;
    AppendLittleEndian32(str, 4);
    str += "test";
    AppendLittleEndian32(str, static_cast<uint32_t>(aComments.size()));
    for (const std::string& strComment : aComments) {
        AppendLittleEndian32(str, static_cast<uint32_t>(strComment.size()));
        str += strComment;
    }
    return str;
}

inline void AppendLittleEndian16(std::string& str, uint16_t nValue)
{
    str += static_cast<char>(nValue & 0xFF);
    str += static_cast<char>(nValue >> 8);
}

// A 24-bit picture of one colour as a BMP file's bytes.
inline std::string SolidBmpBytes(uint32_t nColour, int nSide)
{
    const int nRow = (nSide * 3 + 3) / 4 * 4;
    std::string strPixels;
    for (int y = 0; y < nSide; ++y) {
        std::string strRow;
        for (int x = 0; x < nSide; ++x) {
            strRow += char(nColour & 0xFF);
            strRow += char(nColour >> 8 & 0xFF);
            strRow += char(nColour >> 16 & 0xFF);
        }
        strRow.resize(size_t(nRow), '\0');
        strPixels += strRow;
    }
    std::string str = "BM";
    AppendLittleEndian32(str, uint32_t(54 + strPixels.size()));
    AppendLittleEndian32(str, 0);
    AppendLittleEndian32(str, 54);
    AppendLittleEndian32(str, 40);
    AppendLittleEndian32(str, uint32_t(nSide));
    AppendLittleEndian32(str, uint32_t(nSide));
    AppendLittleEndian16(str, 1);
    AppendLittleEndian16(str, 24);
    for (int i = 0; i < 6; ++i)
        AppendLittleEndian32(str, 0);
    return str + strPixels;
}

// An "APIC" frame holding a BMP picture as the front cover.
inline std::string Id3v2CoverFrame(const std::string& strBmp)
{
    return Id3v2Frame("APIC", std::string(1, '\0') + "image/bmp" + std::string(1, '\0') + "\x03" +
                                  std::string(1, '\0') + strBmp);
}

// A Monkey's Audio file of the current format (3990): its descriptor and header, then frame
// bytes of zeros, nSamples / nSampleRate seconds of 16-bit stereo. Nothing encodes APE here.
inline std::string ApeFileBytes(uint32_t nSampleRate = 44100, uint32_t nSamples = 44100)
{
    constexpr uint32_t kFrameBytes = 1024;
    std::string str("MAC ");
    AppendLittleEndian16(str, 3990);
    AppendLittleEndian16(str, 0);
    // The descriptor: its own size, the header's, seek table, header data, frame data (low and
    // high words), terminating data, and an MD5 left empty.
    for (const uint32_t nValue : {52u, 24u, 0u, 0u, kFrameBytes, 0u, 0u})
        AppendLittleEndian32(str, nValue);
    str.append(16, '\0');
    // The header: compression level, flags, blocks per frame, blocks of the final frame, frames,
    // bits per sample, channels, sample rate.
    AppendLittleEndian16(str, 2000);
    AppendLittleEndian16(str, 0);
    AppendLittleEndian32(str, nSamples);
    AppendLittleEndian32(str, nSamples);
    AppendLittleEndian32(str, 1);
    AppendLittleEndian16(str, 16);
    AppendLittleEndian16(str, 2);
    AppendLittleEndian32(str, nSampleRate);
    return str + std::string(kFrameBytes, '\0');
}

// An AIFF file of silence, 16-bit stereo at 44.1 kHz, for machines without GStreamer's muxer.
inline std::string AiffFileBytes(uint32_t nFrames = 4410)
{
    const uint32_t nDataBytes = nFrames * 4;
    std::string strComm("COMM");
    AppendBigEndian(strComm, 18, 4);
    AppendBigEndian(strComm, 2, 2);
    AppendBigEndian(strComm, nFrames, 4);
    AppendBigEndian(strComm, 16, 2);
    // 44100 as an 80-bit extended number.
    strComm += std::string("\x40\x0E\xAC\x44\x00\x00\x00\x00\x00\x00", 10);
    std::string strSsnd("SSND");
    AppendBigEndian(strSsnd, 8 + nDataBytes, 4);
    AppendBigEndian(strSsnd, 0, 4);
    AppendBigEndian(strSsnd, 0, 4);
    strSsnd.append(nDataBytes, '\0');
    std::string str("FORM");
    AppendBigEndian(str, static_cast<uint32_t>(4 + strComm.size() + strSsnd.size()), 4);
    return str + "AIFF" + strComm + strSsnd;
}

// A small tagged song: two MPEG frames of silence under an ID3v2.3 tag with the title, artist
// and album.
inline std::string TaggedMp3Bytes(const std::string& strTitle, const std::string& strArtist,
                                  const std::string& strAlbum)
{
    return Id3v23Tag(Id3v2TextFrame("TIT2", strTitle) + Id3v2TextFrame("TPE1", strArtist) +
                     Id3v2TextFrame("TALB", strAlbum)) +
           MpegFrames(2);
}

// The same song as a FLAC stream of its metadata only, two seconds long by its stream
// information.
inline std::string TaggedFlacBytes(const std::string& strTitle, const std::string& strArtist,
                                   const std::string& strAlbum)
{
    return "fLaC" + FlacBlock(0, false, FlacStreamInfo()) +
           FlacBlock(4, true, FlacComments({"TITLE=" + strTitle, "ARTIST=" + strArtist, "ALBUM=" + strAlbum}));
}

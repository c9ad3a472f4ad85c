// Media files read by the tools module's tag analyzer: the first byte picks the file's
// extension, the rest is the file.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

#include "support/FuzzTarget.h"
#include "system/modules/FieldNames.h"
#include "system/tools/AnalyzerHelper.h"

namespace {

// Writes an input, less its first byte, to a file with the chosen extension and has the analyzer
// open it, read fields and extract a picture. Seeds are tiny MP3, FLAC and WAV files built here,
// each plain and, where the analyzer can save it, with tags as well. A seed's first byte is an
// index into this table, so reordering the entries changes what existing inputs mean.
constexpr const char* kapszExtensions[] = {".mp3", ".flac", ".ogg", ".m4a", ".wav"};
constexpr size_t knExtensions = std::size(kapszExtensions);

void Put32Le(std::string& str, uint32_t n)
{
    // The lowest byte goes first: 8000, which is 0x1F40, becomes 40 1F 00 00.
    for (int i = 0; i < 4; ++i)
        str.push_back(static_cast<char>((n >> (8 * i)) & 0xff));
}

// A sixteenth of a second of silent 8 kHz mono PCM.
std::string WavFile()
{
    std::string strFmt = "fmt ";
    Put32Le(strFmt, 16);
    // The length is given because the text holds zero bytes, and a plain literal would end at the
    // first one.
    strFmt += std::string("\x01\x00\x01\x00", 4);
    Put32Le(strFmt, 8000);
    // Bytes per second: 8000 samples of 2 bytes each.
    Put32Le(strFmt, 16000);
    strFmt += std::string("\x02\x00\x10\x00", 4);
    std::string strData = "data";
    // 1000 bytes are 500 samples, and 500 / 8000 is a sixteenth of a second.
    Put32Le(strData, 1000);
    strData.append(1000, '\0');
    std::string str = "RIFF";
    // The RIFF size counts what follows it: 4 for "WAVE", 24 for the format chunk and 1008 for the
    // data chunk, 1036 in all.
    Put32Le(str, static_cast<uint32_t>(4 + strFmt.size() + strData.size()));
    return str + "WAVE" + strFmt + strData;
}

// Silent MPEG-1 layer III frames (128 kbit/s, 44.1 kHz: 417 bytes each).
std::string Mp3File()
{
    std::string str;
    for (int i = 0; i < 4; ++i) {
        std::string strFrame("\xff\xfb\x90\x64", 4);
        // 144 * 128000 / 44100 is 417.9, cut to 417. The next frame header must start exactly
        // there for the frames to follow each other.
        strFrame.resize(417, '\0');
        str += strFrame;
    }
    return str;
}

// A stream description alone: 44.1 kHz stereo, 16 bits, no samples.
std::string FlacFile()
{
    std::string str = "fLaC";
    // The pieces appended below must add up to the stated length: 10 + 8 + 16 = 34.
    str += std::string("\x80\x00\x00\x22", 4); // last block, STREAMINFO, 34 bytes
    str += std::string("\x10\x00\x10\x00\x00\x00\x00\x00\x00\x00", 10);
    str += std::string("\x0a\xc4\x42\xf0\x00\x00\x00\x00", 8);
    str.append(16, '\0');
    return str;
}

std::string ReadWhole(const std::string& strPath)
{
    std::ifstream in(strPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void ReadAll(const std::string& strPath)
{
    CAnalyzerHelper helper(CWString::FromUtf8(strPath));
    // A file that cannot be opened or gives no info ends here, before any field is asked for.
    if (!helper.Open(false) || !helper.GetInfo())
        return;
    for (const char16_t* pszField : {kFieldName, kFieldArtist, kFieldAlbum, kFieldDate, kFieldDuration, kFieldBitrate,
                                     kFieldTrackNumber, kFieldComment, kFieldRating})
        (void)helper.GetInfoString(pszField);
    // The picture lands in a file of its own, which is deleted below so that they do not pile up
    // over many inputs.
    const CWString strPicture = helper.ExtractPictureToFile();
    if (!strPicture.IsEmpty()) {
        std::error_code error;
        std::filesystem::remove(strPicture.ToUtf8(), error);
    }
}

} // namespace

std::vector<std::string> MakeFuzzSeeds()
{
    fuzz::PrepareProcess(fuzz::ETools::With);
    std::vector<std::string> aSeeds;
    // Each number is an index into the extension table, so 4 is ".wav". It names the scratch file
    // and becomes the seed's first byte.
    const std::pair<size_t, std::string> aFiles[] = {{0, Mp3File()}, {1, FlacFile()}, {4, WavFile()}};
    for (const auto& [nExtension, strFile] : aFiles) {
        aSeeds.push_back(static_cast<char>(nExtension) + strFile);
        // The same file with tags written by our tag writer.
        const std::string strPath = fuzz::WriteScratchFile(std::string("seed") + kapszExtensions[nExtension],
                                                           reinterpret_cast<const uint8_t*>(strFile.data()),
                                                           strFile.size());
        CAnalyzerHelper helper(CWString::FromUtf8(strPath));
        // The plain seed is already in the list, so only the tagged one is skipped.
        if (!helper.Open(false) || !helper.GetInfo())
            continue;
        helper.GetInfo()->SetInfoString(kFieldName, u"A title \u00e9");
        helper.GetInfo()->SetInfoString(kFieldArtist, u"An artist");
        helper.GetInfo()->SetInfoString(kFieldTrackNumber, u"3");
        // Saving changes the scratch file itself, so the tagged seed is read back from the same
        // path.
        if (helper.SaveInfo())
            aSeeds.push_back(static_cast<char>(nExtension) + ReadWhole(strPath));
    }
    return aSeeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    // The lower limit protects the read of the first byte. An input of one byte passes and gives
    // an empty file.
    if (nSize < 1 || nSize > 64 * 1024)
        return 0;
    fuzz::PrepareProcess(fuzz::ETools::With);
    // The remainder maps any byte to an entry: 7 % 5 is 2, which picks ".ogg".
    const std::string strPath = fuzz::WriteScratchFile(std::string("input") + kapszExtensions[pData[0] % knExtensions],
                                                       pData + 1, nSize - 1);
    ReadAll(strPath);
    std::error_code error;
    std::filesystem::remove(strPath, error);
    return 0;
}

// The container file every library file is written in, read with each of its encodings.

#include "library/LibraryFuzz.h"
#include "library/storage/ContainerFile.h"

namespace {

// A container file of one of each primitive, written by our writer.
std::string WriteSample(int nSample)
{
    const std::string strPath = fuzz::ScratchPath("seed.zrd");
    CMediaFileIOSave save;
    save.Load(CWString::FromUtf8(strPath));
    save.WriteInt(nSample);
    save.WriteString(u"Artist");
    save.WriteUtf8String(u"Théâtre ♪");
    save.WriteInt(-7);
    save.WriteString(u"");
    save.WriteBytes("\x01\x02\x03\x04", 4);
    if (!save.Commit())
        return {};
    return fuzz::ReadFile(strPath);
}

} // namespace

std::vector<std::string> MakeFuzzSeeds()
{
    fuzz::PrepareProcess(fuzz::ETools::Without);
    return {WriteSample(0), WriteSample(15)};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    fuzz::PrepareProcess(fuzz::ETools::Without);
    if (nSize > 65536)
        return 0;
    const std::string strPath = fuzz::WriteScratchFile("input.zrd", pData, nSize);
    try {
        CMediaFileIOLoad load;
        load.Load(CWString::FromUtf8(strPath));
        // The first int chooses the old encodings, as their owners set them after the header.
        const int32_t nModes = load.ReadInt();
        load.m_bNarrowStrings = (nModes & 1) != 0;
        load.m_bDecimalLengthStrings = (nModes & 2) != 0;
        load.m_bTextIntegers = (nModes & 4) != 0;
        for (int i = 0; i < 64; ++i) {
            (void)load.ReadInt();
            (void)load.ReadString();
            (void)load.ReadUtf8String();
            (void)load.ReadBinaryInt();
            uint8_t aBytes[7];
            load.ReadBytes(aBytes, sizeof(aBytes));
        }
    } catch (const CFileException&) {
    }
    return 0;
}

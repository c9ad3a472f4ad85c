// Zip archives from outside (skin and plug-in packages), unpacked into a scratch folder.

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/WStringArray.h"
#include "support/FuzzTarget.h"
#include "system/archive/Unzip.h"
#include "system/archive/Zip.h"

namespace {

// Feeds arbitrary bytes to UnzipFile by way of a scratch file, as the unpacker is called with
// paths and not with memory. The seeds go the other way: ZipFiles packs two small texts and
// ReadWhole brings the archive back as bytes. Each run ends by removing its output folder, so that
// one input's files don't meet the next one's.
std::string ReadWhole(const std::string& strPath)
{
    std::ifstream in(strPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

std::vector<std::string> MakeFuzzSeeds()
{
    fuzz::PrepareProcess(fuzz::ETools::Without);
    const std::string strText = "Some text, some text, some text, some more text.\n";
    CWStringArray aPaths;
    for (const char* pszName : {"a.txt", "b.xml"})
        aPaths.Add(CWString::FromUtf8(
            fuzz::WriteScratchFile(pszName, reinterpret_cast<const uint8_t*>(strText.data()), strText.size())));
    std::vector<std::string> aSeeds;
    for (int nLevel : {0, 9}) {
        // Both levels use the same path, so each archive is copied into memory before the next
        // call writes there.
        const std::string strZip = fuzz::ScratchPath("seed.zip");
        if (ZipFiles(CWString::FromUtf8(strZip), aPaths, nLevel))
            aSeeds.push_back(ReadWhole(strZip));
    }
    return aSeeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    // Small archives only: what a deflated entry unpacks to is bounded by its input.
    if (nSize > 16 * 1024)
        return 0;
    fuzz::PrepareProcess(fuzz::ETools::Without);
    const std::string strArchive = fuzz::WriteScratchFile("input.zip", pData, nSize);
    const std::string strFolder = fuzz::ScratchPath("unzipped");
    (void)UnzipFile(CWString::FromUtf8(strArchive), CWString::FromUtf8(strFolder), eUnzipOverwrite);
    std::error_code error;
    // With an error_code this overload reports failure instead of throwing, so a folder that was
    // never made doesn't end the run.
    std::filesystem::remove_all(strFolder, error);
    return 0;
}

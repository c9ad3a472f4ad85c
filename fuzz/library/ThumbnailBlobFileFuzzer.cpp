// The thumbnail blob file of a library copied from elsewhere, with the offset text a record
// holds into it: the input holds the offset text and the blob file (see SplitTwoFiles).

#include "library/LibraryFuzz.h"
#include "library/media/ThumbnailBlobFile.h"

namespace {

// Opens an input's blob file and follows a record's offset text, also taken from the input, into
// it. It then reads at a fixed place, looks up a hash and compacts. The seeds come from the same
// class, with two pictures appended to a new file. The library and its first record are shared by
// the inputs of a process, while the blob file is rewritten for each one run.
constexpr char16_t kOffsetField[] = u"Thumbnail Offset Large";

// The result of Open is dropped, so callers get an object even when the file was refused.
std::unique_ptr<CThumbnailBlobFile> OpenBlob(HVDB* pDatabase, const std::string& strPath)
{
    auto spBlob = std::make_unique<CThumbnailBlobFile>(CWString::FromUtf8(strPath), kOffsetField, pDatabase, false, 400,
                                                       400);
    (void)spBlob->Open();
    return spBlob;
}

} // namespace

std::vector<std::string> MakeFuzzSeeds()
{
    fuzz::PrepareProcess(fuzz::ETools::Without);
    const std::string strPath = fuzz::ScratchPath("seed (large).zrd");
    std::error_code error;
    // Without this, the appends would add to a file that is already there.
    std::filesystem::remove(strPath, error);
    int64_t nSecond = 0;
    {
        std::unique_ptr<CThumbnailBlobFile> spBlob = OpenBlob(fuzz::RecordsLibrary().m_spDatabase.get(), strPath);
        (void)spBlob->Append("\xFF\xD8 a small picture \xFF\xD9", 21, false);
        nSecond = spBlob->Append("\xFF\xD8 another one \xFF\xD9", 17, true);
        spBlob->Close();
    }
    // The used area only: the preallocated zeros add nothing.
    std::string strBlob = fuzz::ReadFile(strPath);
    // The smaller size is taken because resize would otherwise lengthen a short file with zeros.
    strBlob.resize(std::min<size_t>(strBlob.size(), size_t(nSecond) + 64));
    return {fuzz::JoinTwoFiles(std::to_string(nSecond), strBlob), fuzz::JoinTwoFiles("16", strBlob)};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    fuzz::PrepareProcess(fuzz::ETools::Without);
    if (nSize > 65536)
        return 0;
    const fuzz::STwoFiles files = fuzz::SplitTwoFiles(pData, nSize);
    fuzz::SRecordsLibrary& library = fuzz::RecordsLibrary();
    CMediaFile* pRecord = library.m_pFirst;
    // The record still holds what an earlier input stored, so its offsets are set again first and
    // the input's text is written after them.
    pRecord->SetThumbnailOffsets(true, 16, 16, 16);
    pRecord->SetString(kOffsetField, CWString::FromUtf8(files.m_svFirst), false);
    const std::string strPath = fuzz::WriteScratchFile("Thumbnails (large).zrd", files.m_svSecond);
    std::unique_ptr<CThumbnailBlobFile> spBlob = OpenBlob(library.m_spDatabase.get(), strPath);
    std::vector<uint8_t> aData;
    (void)spBlob->Read(spBlob->GetFileOffset(pRecord), false, aData);
    (void)spBlob->Read(kThumbnailBlobHeaderSize, false, aData);
    (void)spBlob->FindByHash(0x123456789ABCDEFull);
    (void)spBlob->Compact(library.m_spDatabase.get());
    spBlob->Close();
    return 0;
}

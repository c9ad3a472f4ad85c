// "mediafiles.zrd" of a library copied from elsewhere, with a column store: the input holds both
// files (see SplitTwoFiles). The store is written for the file names and the names alike, so
// file names decode against names that come from the same damaged bytes.

#include "library/LibraryFuzz.h"
#include "library/storage/DataHolder.h"
#include "library/storage/MediaDatabase.h"

namespace {

constexpr char kStoreName[] = "field (filename).zrd";
constexpr char kNameStoreName[] = "field (name).zrd";

// A fresh, empty library folder; the path of its "mediafiles.zrd".
CWString ResetFolder()
{
    std::error_code error;
    std::filesystem::remove_all(fuzz::ScratchPath("Library"), error);
    return fuzz::LibraryFolder() + u"mediafiles.zrd";
}

// Reads every stored value of every record, so the column stores load and decode.
void ReadEverything(HVDB& database)
{
    CDynArray<CMediaFile*> aRecords;
    database.GetFileMap()->GetAllFiles(aRecords, ~0u);
    CFieldArray& fields = *database.GetFieldArray();
    for (CMediaFile* pRecord : aRecords) {
        for (int i = 0; i < fields.GetCount(); ++i) {
            CWString strText;
            double dNumber = 0;
            pRecord->GetFieldValue(fields.GetAt(i), &strText, &dNumber, 0);
        }
    }
}

} // namespace

std::vector<std::string> MakeFuzzSeeds()
{
    fuzz::PrepareProcess(fuzz::ETools::Without);
    const CWString strPath = ResetFolder();
    std::unique_ptr<HVDB> spDatabase = fuzz::MakeEmptyLibrary();
    spDatabase->SetLoaded(true);
    CFieldArray& fields = *spDatabase->GetFieldArray();
    for (const auto& [pszName, nType] :
         {std::pair{u"Filename", TypePath}, std::pair{u"Name", TypeString}, std::pair{u"Track #", TypeInteger}}) {
        auto* pField = new CLibraryField(spDatabase.get());
        pField->m_strName = pszName;
        pField->m_strDisplayName = pszName;
        pField->m_nDataType = nType;
        pField->m_nFlags = FlagAllMedia;
        fields.AddField(pField, MergeNone);
    }
    for (int i = 0; i < 3; ++i) {
        CMediaFile* pFile = spDatabase->GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
        pFile->SetString(u"Filename", CWString::FormatNew(u"/media/music/album/%02d.mp3", i), false);
        pFile->SetString(u"Name", CWString::FormatNew(u"Song %02d", i), false);
        pFile->SetInt64(u"Track #", i + 1, false);
    }
    (void)spDatabase->GetMFDB()->Save(true, strPath);
    const std::filesystem::path pathFolder = fuzz::ScratchPath("Library");
    const std::string strLibrary = fuzz::ReadFile(pathFolder / "mediafiles.zrd");
    const std::string strStore = fuzz::ReadFile(pathFolder / kStoreName);
    return {fuzz::JoinTwoFiles(strLibrary, strStore), fuzz::JoinTwoFiles(strLibrary, {})};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    fuzz::PrepareProcess(fuzz::ETools::Without);
    if (nSize > 65536)
        return 0;
    const fuzz::STwoFiles files = fuzz::SplitTwoFiles(pData, nSize);
    const CWString strPath = ResetFolder();
    fuzz::WriteScratchFile("Library/mediafiles.zrd", files.m_svFirst);
    fuzz::WriteScratchFile(std::string("Library/") + kStoreName, files.m_svSecond);
    fuzz::WriteScratchFile(std::string("Library/") + kNameStoreName, files.m_svSecond);
    std::unique_ptr<HVDB> spDatabase = fuzz::MakeEmptyLibrary();
    if (spDatabase->GetMFDB()->Load(strPath))
        ReadEverything(*spDatabase);
    return 0;
}

// "browser.zrd", the view schemes of a library copied from elsewhere.

#include "library/LibraryFuzz.h"
#include "library/organise/BrowserScheme.h"
#include "library/root/BrowserDB.h"

// Loads the input as a scheme file over an empty library and, if that succeeds, asks for the path
// of each listed scheme and saves the set again; the one seed is a file the same class saved.
std::vector<std::string> MakeFuzzSeeds()
{
    fuzz::PrepareProcess(fuzz::ETools::With);
    const std::string strPath = fuzz::ScratchPath("seed browser.zrd");
    std::unique_ptr<HVDB> spDatabase = fuzz::MakeEmptyLibrary();
    {
        // The inner block destroys the schemes before their file is read back, and before the
        // library they were given.
        CBrowserDB schemes(spDatabase.get());
        schemes.SeedRandom(1);
        (void)schemes.LoadFile(CWString::FromUtf8(fuzz::ScratchPath("missing.zrd")));
        (void)schemes.GetFirstScheme();
        (void)schemes.SaveFile(CWString::FromUtf8(strPath));
    }
    return {fuzz::ReadFile(strPath)};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    fuzz::PrepareProcess(fuzz::ETools::With);
    if (nSize > 65536)
        return 0;
    const std::string strPath = fuzz::WriteScratchFile("browser.zrd", pData, nSize);
    std::unique_ptr<HVDB> spDatabase = fuzz::MakeEmptyLibrary();
    CBrowserDB schemes(spDatabase.get());
    // The same fixed number as for the seed file, so random draws don't differ between two runs of
    // one input.
    schemes.SeedRandom(1);
    if (schemes.LoadFile(CWString::FromUtf8(strPath))) {
        CDynArray<int> anIDs;
        schemes.GetSortedChildIDs(0, true, anIDs);
        for (int nID : anIDs)
            (void)schemes.GetSchemePath(nID);
        (void)schemes.SaveFile(CWString::FromUtf8(fuzz::ScratchPath("browser saved.zrd")));
    }
    return 0;
}

// The view-state store of a library copied from elsewhere: "view state (index).zrd" and
// "view state (data).zrd" (the input holds both, see SplitTwoFiles), read by the views.

#include "library/databases/ViewStateDB.h"
#include "library/LibraryFuzz.h"

namespace {

// Stores one value per key and saves them as the seed, then opens each input's two files as the
// same store and asks for those keys again. Reads come before the write, so they see the input's
// own data and not the new value. The store takes a pointer to the library, which is declared
// first and so outlives it.
constexpr const char16_t* kKeys[] = {u"List Mode", u"Columns", u"Sorting", u"Thumbnail Size X", u"Scroll Y", u"Search"};

// Writing and reading share this path, so the seed's values lie where the lookups search.
CViewStatePath MakePath()
{
    CViewStatePath aPath;
    aPath.Add(CViewStatePathItem{u"Library"});
    aPath.Add(CViewStatePathItem{u"Audio"});
    return aPath;
}

// Leaves an existing, empty folder, which the scratch file writes rely on.
void ResetFolder()
{
    std::error_code error;
    std::filesystem::remove_all(fuzz::ScratchPath("Library"), error);
    (void)fuzz::LibraryFolder();
}

} // namespace

std::vector<std::string> MakeFuzzSeeds()
{
    fuzz::PrepareProcess(fuzz::ETools::Without);
    ResetFolder();
    {
        // Store and library are destroyed at the end of this block, before the files are read
        // back.
        std::unique_ptr<HVDB> spDatabase = fuzz::MakeEmptyLibrary();
        CViewStateDB store(spDatabase.get());
        (void)store.Open(fuzz::LibraryFolder());
        int i = 0;
        // The counter rises before it is formatted: "List Mode" gets "value 1" and "Search", the
        // sixth key, gets "value 6".
        for (const char16_t* pszKey : kKeys)
            (void)store.SetViewState(u"List", pszKey, MakePath(), CWString::FormatNew(u"value %d", ++i));
        (void)store.SaveIndexes(true);
    }
    const std::filesystem::path pathFolder = fuzz::ScratchPath("Library");
    return {fuzz::JoinTwoFiles(fuzz::ReadFile(pathFolder / "view state (index).zrd"),
                               fuzz::ReadFile(pathFolder / "view state (data).zrd"))};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    fuzz::PrepareProcess(fuzz::ETools::Without);
    if (nSize > 65536)
        return 0;
    const fuzz::STwoFiles files = fuzz::SplitTwoFiles(pData, nSize);
    ResetFolder();
    fuzz::WriteScratchFile("Library/view state (index).zrd", files.m_svFirst);
    fuzz::WriteScratchFile("Library/view state (data).zrd", files.m_svSecond);
    std::unique_ptr<HVDB> spDatabase = fuzz::MakeEmptyLibrary();
    CViewStateDB store(spDatabase.get());
    (void)store.Open(fuzz::LibraryFolder());
    for (const char16_t* pszKey : kKeys)
        (void)store.GetViewState(u"List", pszKey, MakePath(), kViewStateUnknown);
    // A write after the load appends to the data file and may compact it.
    (void)store.SetViewState(u"List", u"Columns", MakePath(), u"Name,Artist");
    (void)store.SaveIndexes(true);
    return 0;
}

// The index and data files of a key-value store ("<name> (index).zrd" and "<name> (data).zrd"),
// the input holding both (see SplitTwoFiles): loaded, read, written and compacted.

#include "library/LibraryFuzz.h"
#include "library/storage/IndexedDataFile.h"

namespace {

// Saves a small store through the store class to get a well-formed seed, then opens each input's
// two files as that same store. Both paths begin with an emptied folder, so nothing from an
// earlier input is read. After the lookups the store is changed, compacted and saved, whatever the
// earlier calls returned, so the writing code also runs on damaged files. The empty key is looked
// up too, though the seed never stores it.
constexpr const char16_t* kKeys[] = {u"alpha", u"Beta", u"gamma", u""};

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
        // The block destroys the store before its files are read back below.
        CIndexedDataFile store;
        (void)store.Open(fuzz::LibraryFolder(), u"store");
        (void)store.SetText(u"alpha", u"one");
        (void)store.SetText(u"Beta", u"two, longer than one");
        (void)store.SetText(u"gamma", u"three");
        (void)store.Remove(u"gamma", -1);
        (void)store.SaveIndex(true);
    }
    const std::filesystem::path pathFolder = fuzz::ScratchPath("Library");
    return {fuzz::JoinTwoFiles(fuzz::ReadFile(pathFolder / "store (index).zrd"),
                               fuzz::ReadFile(pathFolder / "store (data).zrd"))};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    fuzz::PrepareProcess(fuzz::ETools::Without);
    if (nSize > 65536)
        return 0;
    const fuzz::STwoFiles files = fuzz::SplitTwoFiles(pData, nSize);
    // Must come before the writes: it makes the folder again, and writing a scratch file creates
    // no folders.
    ResetFolder();
    fuzz::WriteScratchFile("Library/store (index).zrd", files.m_svFirst);
    fuzz::WriteScratchFile("Library/store (data).zrd", files.m_svSecond);
    CIndexedDataFile store;
    (void)store.Open(fuzz::LibraryFolder(), u"store");
    for (const char16_t* pszKey : kKeys) {
        CWString strText;
        (void)store.GetText(pszKey, &strText);
    }
    (void)store.SetText(u"Beta", u"replaced");
    (void)store.Remove(u"alpha", 0);
    (void)store.Compact();
    (void)store.SaveIndex(true);
    return 0;
}

// Storage in memory: streams by name, commits into the byte array, revert to the last commit.

#include "platform/com/Storage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Rewinds the stream before reading, so the result does not depend on where earlier writes left
// the position. One Read takes at most 64 bytes, and the string is cut to nRead, so the zeros that
// fill the rest of the buffer stay out of it.
std::string StorageTestRead(IStream* pStream)
{
    ULONGLONG nPos = 0;
    EXPECT_EQ(pStream->Seek(0, STREAM_SEEK_SET, &nPos), S_OK);
    char achBuffer[64] = {};
    ULONG nRead = 0;
    pStream->Read(achBuffer, sizeof(achBuffer), &nRead);
    return std::string(achBuffer, nRead);
}

TEST(StorageTest, StreamsCommitIntoTheByteArrayAndRevertToTheLastCommit)
{
    CComPtr<ILockBytes> spBytes;
    ASSERT_EQ(CreateILockBytesOnHGlobal(nullptr, TRUE, ComOut(spBytes)), S_OK);
    CComPtr<IStorage> spStorage;
    EXPECT_EQ(StgCreateDocfileOnILockBytes(spBytes.Get(), STGM_READ, 0, ComOut(spStorage)), STG_E_INVALIDFUNCTION);
    ASSERT_EQ(StgCreateDocfileOnILockBytes(spBytes.Get(), STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE, 0,
                                           ComOut(spStorage)),
              S_OK);

    CComPtr<IStream> spStream;
    ASSERT_EQ(spStorage->CreateStream(u"Contents", STGM_READWRITE, 0, 0, ComOut(spStream)), S_OK);
    ASSERT_EQ(spStream->Write("abc", 3, nullptr), S_OK);
    CComPtr<IStream> spSecond;
    EXPECT_EQ(spStorage->CreateStream(u"Contents", STGM_READWRITE, 0, 0, ComOut(spSecond)), STG_E_FILEALREADYEXISTS);
    EXPECT_EQ(spStorage->OpenStream(u"Missing", nullptr, STGM_READ, 0, ComOut(spSecond)), STG_E_FILENOTFOUND);
    // A position before the start of the stream is refused.
    EXPECT_EQ(spStream->Seek(-1, STREAM_SEEK_SET, nullptr), STG_E_INVALIDFUNCTION);

    ASSERT_EQ(spStorage->Commit(0), S_OK);
    ULONGLONG nSize = 0;
    ASSERT_EQ(spBytes->GetSize(&nSize), S_OK);
    char achHead[6] = {};
    spBytes->ReadAt(0, achHead, sizeof(achHead), nullptr);
    EXPECT_EQ(std::string(achHead, 6), "HVSTG1");
    // With the eight units of the name at two bytes each and three bytes of data, that is 6 + 4 +
    // 16 + 8 + 3 = 37 bytes.
    EXPECT_EQ(nSize, 6U + 4U + 8U * 2U + 8U + 3U) << "header, name length, name, data length, data";

    // These bytes are written after the commit, so the byte array does not have them; Revert has
    // to drop them, or the reopened stream would read abcdef.
    spStream->Write("def", 3, nullptr);
    ASSERT_EQ(spStorage->Revert(), S_OK);
    ASSERT_EQ(spStorage->OpenStream(u"Contents", nullptr, STGM_READ, 0, ComOut(spSecond)), S_OK);
    EXPECT_EQ(StorageTestRead(spSecond.Get()), "abc");

    CComPtr<ILockBytes> spFromMemory;
    EXPECT_EQ(CreateILockBytesOnHGlobal(reinterpret_cast<HGLOBAL>(1), TRUE, ComOut(spFromMemory)), E_INVALIDARG);
}

} // namespace

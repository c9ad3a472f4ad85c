// The thumbnails database: size kinds, settings and folders, the thumbnail state of a record,
// making the three thumbnails of a picture, packages, and the clean-up.

#include <filesystem>

#include "library/media/ThumbnailBlobFile.h"
#include "library/media/ThumbnailsDatabase.h"
#include "library/media/ThumbnailStoreFixture.h"
#include "library/storage/MediaFileMap.h"
#include "system/folders/Folders.h"
#include "system/modules/IToolsImage.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/Image.h"
#include "system/tools/MessageBox.h"
#include "system/tools/ProductInfo.h"

namespace {

// Compares the three low bytes one by one and ignores the top byte. The tolerance is inclusive: 8
// around 0xCC accepts 0xC4 to 0xD4.
bool NearColour(uint32_t nPixel, uint32_t nExpected, int nTolerance)
{
    for (int nShift = 0; nShift < 24; nShift += 8) {
        const int nDiff = static_cast<int>((nPixel >> nShift) & 0xFF) - static_cast<int>((nExpected >> nShift) & 0xFF);
        if (nDiff > nTolerance || nDiff < -nTolerance)
            return false;
    }
    return true;
}

class ThumbnailsDatabaseTest : public CThumbnailStoreTest {
protected:
    void TearDown() override
    {
        // A test's responder may capture its local variables by reference, so it must be gone
        // before a later message box could call it.
        SetMessageBoxResponder({});
        CThumbnailStoreTest::TearDown();
    }

    // Asks Db() on each call instead of keeping a reference, so tests that reopen the library can
    // go on using it.
    CThumbnailsDatabase& Thumbs() { return *Db().GetThumbnailsDB(); }

    // A picture of the size with a diagonal so that reductions have detail; JPEG or PNG.
    CWString MakePicture(const std::string& strName, int nWidth, int nHeight, int nAlpha = 255)
    {
        std::unique_ptr<CVXImage> spImage = CreateVXImage();
        EXPECT_TRUE(spImage->CreateBlank(nWidth, nHeight, RGB(20, 90, 200), nAlpha));
        // The bar is horizontal, from a third to half of the height. In a 4000 x 3000 picture it
        // covers rows 1000 to 1500, which leaves the top third in the plain background colour.
        const RECT rcBar{0, nHeight / 3, nWidth, nHeight / 2};
        spImage->FillRect(&rcBar, RGB(250, 200, 0), nAlpha);
        const CWString strPath = TempPath(strName);
        // The name's ending picks the format. A test that needs transparency has to ask for .png,
        // since JPEG has no alpha channel.
        if (strName.ends_with(".png"))
            EXPECT_TRUE(spImage->SavePng(strPath.GetString()));
        else
            EXPECT_TRUE(spImage->SaveJpeg(strPath.GetString(), 90));
        return strPath;
    }

    // Reads the record's image back from the blob file of that kind and decodes it. Null means
    // that either the read or the decoding failed, so callers assert on it before using the size
    // or pixels.
    std::unique_ptr<CVXImage> StoredImage(CMediaFile* pFile, int nKind)
    {
        CThumbnailBlobFile* pBlob = Thumbs().GetThumbnails(nKind, true);
        std::vector<uint8_t> aData;
        if (!pBlob->Read(pBlob->GetFileOffset(pFile), false, aData))
            return nullptr;
        std::unique_ptr<CVXImage> spImage = CreateVXImage();
        return spImage->LoadMemory(aData.data(), aData.size()) ? std::move(spImage) : nullptr;
    }

    // The order is small, medium, large, so a kind from 0 to 2 can index the result. It reads the
    // stored integers rather than calling GetThumbnailOffset, so a leftover offset would show here
    // even where that accessor returns 0.
    static std::vector<int64_t> Offsets(CMediaFile* pFile)
    {
        return {pFile->GetInt64(u"Thumbnail Offset Small"), pFile->GetInt64(u"Thumbnail Offset Medium"),
                pFile->GetInt64(u"Thumbnail Offset Large")};
    }
};

TEST_F(ThumbnailsDatabaseTest, SizeKindOfARequestedSize)
{
    // The longer side decides: up to 80 is kind 0, up to 180 is kind 1, and above that is kind 2.
    // 181 x 10 is therefore large although it is only 10 high. With both sides 0 the answer is the
    // large kind, while 10 x 0 still counts as small.
    const struct {
        int nWidth;
        int nHeight;
        int nKind;
    } aCases[] = {{80, 80, 0},  {81, 80, 1}, {80, 81, 1}, {180, 180, 1},
                  {181, 10, 2}, {0, 0, 2},   {10, 0, 0},  {400, 400, 2}};
    for (const auto& c : aCases)
        EXPECT_EQ(CThumbnailsDatabase::GetSizeKind(c.nWidth, c.nHeight), c.nKind) << c.nWidth << " x " << c.nHeight;
    // The box is smaller than the largest request it serves: a request for 180 x 180 still gets
    // the medium kind, whose box is 160.
    EXPECT_EQ(GetThumbnailKind(eThumbnailMedium).m_nBox, 160);
    EXPECT_EQ(CWString(GetThumbnailKind(eThumbnailSmall).m_pszFileName), u"Thumbnails (small).zrd");
}

TEST_F(ThumbnailsDatabaseTest, SettingsBasePathAndCleanMode)
{
    struct SCase {
        const char* pszName;
        int nVersion;            // -1: not stored
        int nCleanMode;          // -1: not stored
        const char16_t* pszBase; // null: not stored
        int nExpectedMode;
        CWString strExpectedBase;
        CWString strWrittenBase;
    };
    const CWString strData = GetSharedDataFolder();
    // The path in use and the path written back differ. For version 0, "/t//x//" is used as
    // "/t/x/" but stored as "/t//x/", with only the end tidied, and tokens are stored unexpanded.
    // With version 3 the stored "/t/x" stays as it is and gains its separator only in use.
    const SCase aCases[] = {
        {"nothing stored", -1, -1, nullptr, 1, strData + u"Thumbnails/", u"[Application Data Path]Thumbnails/"},
        {"version 1 drops the clean mode", 1, 2, nullptr, 1, strData + u"Thumbnails/",
         u"[Application Data Path]Thumbnails/"},
        {"version 3 keeps it", 3, 2, u"/t/x", 2, u"/t/x/", u"/t/x"},
        {"doubled separator", 0, -1, u"/t//x//", 1, u"/t/x/", u"/t//x/"},
        {"tokens in any case", 0, -1, u"[APPLICATION DATA]pics/[product name]", 1,
         GetApplicationDataFolder() + u"pics/" + GetProductDisplayName() + u"/",
         u"[APPLICATION DATA]pics/[product name]/"},
    };
    for (const SCase& c : aCases) {
        SCOPED_TRACE(c.pszName);
        {
            CSettingsKey key;
            ASSERT_TRUE(key.Open(u"Properties", kSettingsCreate));
            // Values left by the case before must go, or the clean mode 2 of the third case would
            // still be stored in the fourth, which expects none.
            for (const char16_t* pszName :
                 {u"Thumbnails - Version", u"Thumbnails - Clean Mode", u"Thumbnails - Base Path"})
                key.DeleteValue(pszName);
            if (c.nVersion >= 0)
                key.WriteInt(u"Thumbnails - Version", c.nVersion);
            if (c.nCleanMode >= 0)
                key.WriteInt(u"Thumbnails - Clean Mode", c.nCleanMode);
            if (c.pszBase)
                key.WriteString(u"Thumbnails - Base Path", c.pszBase);
        }
        // A new object for each case takes its values from the settings just written. By the time
        // the key is read below, the version has been raised to 3 whatever it was before.
        CThumbnailsDatabase thumbs(&Db());
        EXPECT_EQ(thumbs.GetCleanMode(), c.nExpectedMode);
        EXPECT_EQ(thumbs.GetBasePath(), c.strExpectedBase);
        CSettingsKey key;
        ASSERT_TRUE(key.Open(u"Properties"));
        EXPECT_EQ(key.ReadInt(u"Thumbnails - Version"), 3);
        EXPECT_EQ(key.ReadString(u"Thumbnails - Base Path"), c.strWrittenBase);
    }
    CThumbnailsDatabase thumbs(&Db());
    thumbs.SetCleanMode(2);
    // A second object sees the mode, so SetCleanMode stores it in the settings and not just in its
    // own object.
    EXPECT_EQ(CThumbnailsDatabase(&Db()).GetCleanMode(), 2);
}

TEST_F(ThumbnailsDatabaseTest, BlobFilesLiveInTheLibraryFolderAndOldLayoutsGo)
{
    const CWString strFolder = Thumbs().GetThumbnailFolder();
    EXPECT_TRUE(strFolder.ToUtf8().ends_with("/Normal (v3)/")) << strFolder.ToUtf8();
    // Position 0 means the folder starts with the base path followed directly by the library
    // identity, so each identity has its own folder.
    EXPECT_EQ(strFolder.Find(Thumbs().GetBasePath() + Db().GetLibraryIdentity()), 0);
    // The folder ends in a separator, so the first parent_path only strips that and the second one
    // steps up from "Normal (v3)" to the library's folder.
    const std::filesystem::path pathLibrary = std::filesystem::path(strFolder.ToUtf8()).parent_path().parent_path();
    std::filesystem::create_directories(pathLibrary / "Normal (v1)");
    // The inner folder makes this one non-empty, so removing it has to be recursive.
    std::filesystem::create_directories(pathLibrary / "Normal (v2)" / "x");
    std::filesystem::create_directories(pathLibrary / "Normal (v3)");
    std::ofstream(pathLibrary / "Normal (v3)" / "Thumbnails.zrd") << "old";

    // Without the create flag, a kind that has not been opened yet gives null. The call with the
    // flag then opens it, and the old layouts are gone afterwards.
    EXPECT_EQ(Thumbs().GetThumbnails(eThumbnailSmall, false), nullptr);
    CThumbnailBlobFile* pBlob = Thumbs().GetThumbnails(eThumbnailSmall, true);
    ASSERT_NE(pBlob, nullptr);
    EXPECT_EQ(pBlob->GetPath(), strFolder + u"Thumbnails (small).zrd");
    EXPECT_EQ(pBlob->GetOffsetFieldName(), u"Thumbnail Offset Small");
    EXPECT_EQ(pBlob->GetWidth(), 64);
    EXPECT_FALSE(std::filesystem::exists(pathLibrary / "Normal (v1)"));
    EXPECT_FALSE(std::filesystem::exists(pathLibrary / "Normal (v2)"));
    EXPECT_FALSE(std::filesystem::exists(pathLibrary / "Normal (v3)" / "Thumbnails.zrd"));
    // Once opened, the same object is returned even without the flag, so the pointer can be
    // compared.
    EXPECT_EQ(Thumbs().GetThumbnails(eThumbnailSmall, false), pBlob);
    // Kinds run from 0 to 2, so 3 gives null even when creation is asked for.
    EXPECT_EQ(Thumbs().GetThumbnails(3, true), nullptr);
}

TEST_F(ThumbnailsDatabaseTest, ThumbnailStateOfARecord)
{
    CMediaFile* pFile = AddMediaFile();
    EXPECT_TRUE(pFile->NeedsThumbnails()) << "never tried";
    pFile->SetThumbnailOffsets(true, 16, 32, 48);
    // The states seen in this test are 0 for not tried since the last reset, 1 for complete, 2 for
    // no source and 3 for incomplete.
    EXPECT_EQ(LocalInfo(pFile), (std::vector<int>{0, 1, 1}));
    EXPECT_FALSE(pFile->NeedsThumbnails());
    EXPECT_EQ(pFile->GetThumbnailOffset(u"Thumbnail Offset Medium"), 32);

    // A new generation makes the thumbnails stale, keeping the bytes above the generation.
    pFile->SetInt64(u"Thumbnail Info", 0x1FF, false);
    // Only the low byte of 0x1FF is the generation, so 0xFF is copied to the local info. The
    // attempts rise to 2 because nothing has reset them since the first call.
    pFile->SetThumbnailOffsets(true, 16, 32, 48);
    EXPECT_EQ(LocalInfo(pFile), (std::vector<int>{0xFF, 1, 2}));
    pFile->ResetThumbnails(true);
    // The generation wraps within its own byte: 0xFF becomes 0 without a carry, so 0x1FF turns
    // into 0x100 and not 0x200. The local info keeps the old 0xFF, while its state and attempts
    // are cleared.
    EXPECT_EQ(pFile->GetInt64(u"Thumbnail Info"), 0x100);
    EXPECT_EQ(LocalInfo(pFile), (std::vector<int>{0xFF, 0, 0}));
    EXPECT_EQ(pFile->GetThumbnailOffset(u"Thumbnail Offset Medium"), 0);
    EXPECT_EQ(pFile->GetInt64(u"Thumbnail Offset Medium"), 0);
    EXPECT_TRUE(pFile->NeedsThumbnails());

    // Incomplete: retried until three attempts; no source: never retried.
    for (int nAttempt = 1; nAttempt <= 3; ++nAttempt) {
        // One missing size makes the whole set incomplete, so even the small offset, passed as 16,
        // reads as 0 through GetThumbnailOffset. Attempts start at 1 again because of the reset
        // above.
        pFile->SetThumbnailOffsets(true, 16, 0, 48);
        EXPECT_EQ(LocalInfo(pFile), (std::vector<int>{0, 3, nAttempt}));
        EXPECT_EQ(pFile->NeedsThumbnails(), nAttempt < 3);
        EXPECT_EQ(pFile->GetThumbnailOffset(u"Thumbnail Offset Small"), 0);
    }
    // The first argument false says there was no source. That gives state 2, which ends the
    // retries.
    pFile->SetThumbnailOffsets(false, 0, 0, 0);
    EXPECT_EQ(LocalInfo(pFile)[1], 2);
    EXPECT_FALSE(pFile->NeedsThumbnails());
    // 300 calls are more than a byte can count. The attempts must stop at 255, since wrapping to a
    // low number would allow retries again.
    for (int i = 0; i < 300; ++i)
        pFile->SetThumbnailOffsets(true, 0, 0, 0);
    EXPECT_EQ(LocalInfo(pFile)[2], 255) << "attempts saturate";

    // A new picture source starts a new generation.
    const int64_t nInfo = pFile->GetInt64(u"Thumbnail Info");
    // Changing the picture path or the rotation adds one to the generation each time, whether the
    // third argument is true or false. The state drops to 0, so the thumbnails count as not made.
    pFile->SetString(u"Image File", u"/covers/a.jpg", true);
    EXPECT_EQ(pFile->GetInt64(u"Thumbnail Info"), nInfo + 1);
    pFile->SetInt64(u"Rotation", 90, false);
    EXPECT_EQ(pFile->GetInt64(u"Thumbnail Info"), nInfo + 2);
    EXPECT_EQ(LocalInfo(pFile)[1], 0);
}

TEST_F(ThumbnailsDatabaseTest, LargeJpegGivesThreeFittedThumbnails)
{
    const CWString strPicture = MakePicture("big.jpg", 4000, 3000);
    CMediaFile* pFile = AddMediaFile(u"Image");
    ASSERT_TRUE(Thumbs().AddThumbnail(strPicture, pFile));
    EXPECT_EQ(LocalInfo(pFile)[1], 1);
    EXPECT_FALSE(pFile->NeedsThumbnails());
    const struct {
        int nKind;
        int nWidth;
        int nHeight;
    } aSizes[] = {{eThumbnailLarge, 400, 300}, {eThumbnailMedium, 160, 120}, {eThumbnailSmall, 64, 48}};
    for (const auto& size : aSizes) {
        SCOPED_TRACE(size.nKind);
        std::unique_ptr<CVXImage> spImage = StoredImage(pFile, size.nKind);
        ASSERT_NE(spImage, nullptr);
        EXPECT_EQ(spImage->GetWidth(), size.nWidth);
        EXPECT_EQ(spImage->GetHeight(), size.nHeight);
        // A sixth of the way down lies above the bar, at row 50 of 300 when the bar starts at row
        // 100. 0x145AC8 is the background 20, 90, 200 with red in the highest of the three bytes.
        // The tolerance of 24 leaves room for JPEG loss and scaling.
        EXPECT_TRUE(NearColour(spImage->GetPixel(size.nWidth / 2, size.nHeight / 6), 0x145AC8, 24));
    }
}

TEST_F(ThumbnailsDatabaseTest, TransparentPngShowsTheCheckerboard)
{
    // Alpha 0 applies to the bar as well, so none of the picture's own colours should show.
    const CWString strPicture = MakePicture("clear.png", 400, 400, 0);
    CMediaFile* pFile = AddMediaFile(u"Image");
    ASSERT_TRUE(Thumbs().AddThumbnail(strPicture, pFile));
    std::unique_ptr<CVXImage> spImage = StoredImage(pFile, eThumbnailLarge);
    ASSERT_NE(spImage, nullptr);
    EXPECT_TRUE(NearColour(spImage->GetPixel(3, 3), 0xFFFFFF, 8));
    EXPECT_TRUE(NearColour(spImage->GetPixel(11, 3), 0xCCCCCC, 8));
    EXPECT_TRUE(NearColour(spImage->GetPixel(11, 11), 0xFFFFFF, 8));
    // The samples fit squares of 8 pixels: column 11 is in square 1 and column 395 in square 49,
    // both odd, so both are grey in the top row. At (11, 11) row and column are both odd, which
    // gives white again.
    EXPECT_TRUE(NearColour(spImage->GetPixel(395, 3), 0xCCCCCC, 8));
}

TEST_F(ThumbnailsDatabaseTest, SharedCoverIsStoredOnceButPictureFilesNever)
{
    const CWString strCover = MakePicture("cover.jpg", 600, 600);
    CMediaFile* pFirst = AddMediaFile(u"Audio");
    CMediaFile* pSecond = AddMediaFile(u"Audio");
    ASSERT_TRUE(Thumbs().AddThumbnail(strCover, pFirst));
    // The used end is noted after the first record, so that an unchanged value after the second
    // proves nothing was appended, beyond the offsets being equal.
    const int64_t nEnd = Thumbs().GetThumbnails(eThumbnailLarge, false)->GetUsedEnd();
    ASSERT_TRUE(Thumbs().AddThumbnail(strCover, pSecond));
    EXPECT_EQ(Offsets(pFirst), Offsets(pSecond));
    EXPECT_EQ(Thumbs().GetThumbnails(eThumbnailLarge, false)->GetUsedEnd(), nEnd);

    CMediaFile* pImage = AddMediaFile(u"Image");
    CMediaFile* pCopy = AddMediaFile(u"Image");
    ASSERT_TRUE(Thumbs().AddThumbnail(strCover, pImage));
    ASSERT_TRUE(Thumbs().AddThumbnail(strCover, pCopy));
    // The same picture is stored again for each Image record, so two such records share no offset
    // in any of the three sizes.
    for (int nKind = 0; nKind < 3; ++nKind)
        EXPECT_NE(Offsets(pImage)[nKind], Offsets(pCopy)[nKind]);
}

TEST_F(ThumbnailsDatabaseTest, UnusablePicturesStoreNothing)
{
    const struct {
        const char* pszName;
        CWString strPath;
    } aCases[] = {
        {"no source", CWString()},
        {"missing file", TempPath("missing.jpg")},
        {"3 x 3 pixels", MakePicture("tiny.png", 3, 3)},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.pszName);
        CMediaFile* pFile = AddMediaFile(u"Image");
        EXPECT_FALSE(Thumbs().AddThumbnail(c.strPath, pFile));
        // An empty path counts here as a failed attempt like the others, with state 3 and one
        // attempt. The record may therefore be tried again, unlike one in state 2.
        EXPECT_EQ(LocalInfo(pFile), (std::vector<int>{0, 3, 1}));
        EXPECT_EQ(Offsets(pFile), (std::vector<int64_t>{0, 0, 0}));
    }
    EXPECT_FALSE(Thumbs().AddThumbnail(TempPath("x.jpg"), nullptr));
}

TEST_F(ThumbnailsDatabaseTest, PackageRoundTripAndBadPackages)
{
    CMediaFile* pSource = AddMediaFile(u"Image");
    ASSERT_TRUE(Thumbs().AddThumbnail(MakePicture("p.jpg", 800, 500), pSource));
    std::vector<uint8_t> aPackage;
    ASSERT_TRUE(Thumbs().PackThumbnails(pSource, aPackage));
    // The edits below index fixed positions in the first 32 bytes, so the test must stop here if
    // the package is shorter.
    ASSERT_GT(aPackage.size(), 32u);
    // The explicit length of 12 is needed because the text contains zero bytes, at which a plain C
    // string would end. The numbers are little-endian: version 1, then 32, which is also the size
    // of the header.
    EXPECT_EQ(std::string(aPackage.begin(), aPackage.begin() + 12), std::string("TBH1\x01\0\0\0\x20\0\0\0", 12));

    CMediaFile* pTarget = AddMediaFile(u"Image");
    ASSERT_TRUE(Thumbs().AddThumbnailsFromPackage(aPackage.data(), aPackage.size(), pTarget));
    std::vector<uint8_t> aRepacked;
    ASSERT_TRUE(Thumbs().PackThumbnails(pTarget, aRepacked));
    // Equal packages show that the images were stored byte for byte and not encoded again.
    EXPECT_EQ(aRepacked, aPackage);

    std::vector<uint8_t> aVersion2 = aPackage;
    aVersion2[4] = 2;
    std::vector<uint8_t> aOutOfRange = aPackage;
    aOutOfRange[28] = 0xFF; // the large image's length runs past the end
    std::vector<uint8_t> aNegative = aPackage;
    // Byte 15 is the top byte of the little-endian number at 12 to 15, so 0x80 there sets its sign
    // bit.
    aNegative[15] = 0x80;
    const struct {
        const char* pszName;
        std::vector<uint8_t> aData;
    } aBad[] = {
        {"31 bytes", std::vector<uint8_t>(aPackage.begin(), aPackage.begin() + 31)},
        {"version 2", aVersion2},
        {"range past the end", aOutOfRange},
        {"negative length", aNegative},
    };
    for (const auto& c : aBad) {
        SCOPED_TRACE(c.pszName);
        CMediaFile* pFile = AddMediaFile(u"Image");
        EXPECT_FALSE(Thumbs().AddThumbnailsFromPackage(c.aData.data(), c.aData.size(), pFile));
        EXPECT_EQ(LocalInfo(pFile)[1], 3);
        EXPECT_EQ(Offsets(pFile), (std::vector<int64_t>{0, 0, 0}));
    }
    CMediaFile* pEmpty = AddMediaFile();
    // aPackage still holds the good package here, so this also checks that a failed call empties
    // its output. It has to come after the bad packages, which are copies of it.
    EXPECT_FALSE(Thumbs().PackThumbnails(pEmpty, aPackage));
    EXPECT_TRUE(aPackage.empty());
}

// A library of version 9 or older takes a new identity when it loads: its thumbnails move to
// the folder of the new one.
TEST_F(ThumbnailsDatabaseTest, OldLibraryFindsItsThumbnailsUnderItsNewIdentity)
{
    ASSERT_TRUE(Db().Load());
    AddThumbnailFields();
    // The key is kept instead of the pointer, because the record is looked up again in the map
    // after the library has been reopened.
    const int nKey = AddMediaFile(u"Image")->GetKey();
    ASSERT_TRUE(Thumbs().AddThumbnail(MakePicture("p.jpg", 800, 500), FileMap().GetFile(nKey)));
    std::vector<uint8_t> aPackage;
    ASSERT_TRUE(Thumbs().PackThumbnails(FileMap().GetFile(nKey), aPackage));
    const CWString strOldGuid = Db().GetLibraryIdentity();
    // Taken before reopening, because the folder depends on the identity and would give the new
    // one afterwards.
    const std::filesystem::path pathOld(Thumbs().GetThumbnailFolder().ToUtf8());
    WriteLibraryFile(9, nKey + 1, strOldGuid);

    Reopen();
    ASSERT_TRUE(Db().Load());
    EXPECT_NE(Db().GetLibraryIdentity(), strOldGuid);
    EXPECT_FALSE(std::filesystem::exists(pathOld));
    std::vector<uint8_t> aFound;
    ASSERT_TRUE(Thumbs().PackThumbnails(FileMap().GetFile(nKey), aFound));
    // Comparing packages checks the images themselves, whatever folder they now lie in.
    EXPECT_EQ(aFound, aPackage);
}

TEST_F(ThumbnailsDatabaseTest, CleanUpResetsPartialFilesAndFollowsTheMode)
{
    const CWString strCover = MakePicture("c.jpg", 300, 300);
    CMediaFile* pWhole = AddMediaFile();
    ASSERT_TRUE(Thumbs().AddThumbnail(strCover, pWhole));
    CMediaFile* pPartial = AddMediaFile();
    // The large offset is 0, so the record is incomplete and clean-up should reset it.
    pPartial->SetThumbnailOffsets(true, 16, 16, 0);

    Thumbs().SetCleanMode(0);
    Thumbs().CleanUp();
    EXPECT_EQ(Offsets(pPartial), (std::vector<int64_t>{0, 0, 0}));
    EXPECT_EQ(LocalInfo(pPartial)[1], 0);
    // In mode 0 the complete record keeps its thumbnails, and just the partial one is reset.
    EXPECT_FALSE(pWhole->NeedsThumbnails());

    Thumbs().SetCleanMode(2);
    // CleanUp is not called directly this time: saving in mode 2 drops the thumbnails, including
    // those of the complete record.
    Db().Save(true, true);
    EXPECT_TRUE(pWhole->NeedsThumbnails());
    EXPECT_FALSE(std::filesystem::exists((Thumbs().GetThumbnailFolder() + u"Thumbnails (large).zrd").ToUtf8()));
}

TEST_F(ThumbnailsDatabaseTest, EraseAllAsksFirst)
{
    CMediaFile* pFile = AddMediaFile();
    ASSERT_TRUE(Thumbs().AddThumbnail(MakePicture("c.jpg", 300, 300), pFile));
    int nAnswer = IDNO;
    std::u16string strCaption;
    // The lambda captures by reference, so changing nAnswer later changes the reply without
    // installing a new responder.
    SetMessageBoxResponder([&](const SMessageBoxRequest& request) {
        strCaption = request.m_strCaption;
        SMessageBoxAnswer answer;
        answer.m_nResult = nAnswer;
        return answer;
    });
    // Answering No must return false and leave the record's thumbnails usable.
    EXPECT_FALSE(Thumbs().EraseAll(true));
    EXPECT_EQ(strCaption, u"Confirm Erase Thumbnails");
    EXPECT_FALSE(pFile->NeedsThumbnails());

    nAnswer = IDYES;
    EXPECT_TRUE(Thumbs().EraseAll(true));
    EXPECT_TRUE(pFile->NeedsThumbnails());
    // The blob objects outlive their files: GetThumbnails without the create flag still returns
    // one, and its path is used to check that the file is gone.
    for (int nKind = 0; nKind < 3; ++nKind)
        EXPECT_FALSE(std::filesystem::exists(Thumbs().GetThumbnails(nKind, false)->GetPath().ToUtf8()));
    // The next thumbnail makes the file again.
    EXPECT_TRUE(Thumbs().AddThumbnail(MakePicture("d.jpg", 300, 300), pFile));
    EXPECT_FALSE(pFile->NeedsThumbnails());
}

} // namespace

// A picture stored for the top of a collapsed stack reaches its members.

#include <gtest/gtest.h>

#include "../media/PictureFiles.h"
#include "library/media/FileImageHelper.h"
#include "StackTestSupport.h"

namespace {

// Gives each test a collapsed stack of three video records plus one file outside it, and a JPEG on
// disk to hand out. Tests look at "Image File" afterwards to see which records received the
// picture.
class StackImagesTest : public CStackTest {
protected:
    void SetUp() override
    {
        CStackTest::SetUp();
        AddField(u"Image File", TypeImageFile, kPerFileFlags);
        m_strPicture = CWString::FromUtf8((HomePath() / "source" / "cover.jpg").string());
        // GTEST_SKIP returns from SetUp, so the file pointers below stay null and the test body
        // does not run.
        if (!WritePicture(m_strPicture, EPictureFormat::Jpeg))
            GTEST_SKIP() << "the tools module (image objects) is not available";
        m_pTop = AddMedia(u"top.mkv", u"Top Album");
        m_pMember = AddMedia(u"member.mkv", u"Member Album");
        m_pOther = AddMedia(u"other.mkv", u"Other Album");
        m_pOutside = AddMedia(u"outside.mkv", u"Outside Album");
        MakeStack(m_pTop, {m_pMember, m_pOther}, true);
    }

    CMediaFile* AddMedia(const CWString& strName, const CWString& strAlbum)
    {
        CMediaFile* pFile = AddFile(CWString::FromUtf8((HomePath() / "video").string()) + u"/" + strName, 10, u"Video");
        pFile->SetString(u"Album", strAlbum, false);
        return pFile;
    }

    // Stores the picture for the file as the cover-art folder wants it.
    bool Store(CMediaFile* pFile, bool bSkipStack)
    {
        CFileImageHelper helper(&Db());
        // The fourth argument decides between a copy and a reference: true here, false in the last
        // test, where the field then holds the source path itself.
        return helper.SetFileImage(pFile, m_strPicture, nullptr, true, false, true, bSkipStack);
    }

    CWString m_strPicture;
    CMediaFile* m_pTop = nullptr;
    CMediaFile* m_pMember = nullptr;
    CMediaFile* m_pOther = nullptr;
    CMediaFile* m_pOutside = nullptr;
};

TEST_F(StackImagesTest, TopOfACollapsedStackGivesItsMembersThePicture)
{
    ASSERT_TRUE(Store(m_pTop, false));
    for (CMediaFile* pFile : {m_pTop, m_pMember, m_pOther}) {
        const CWString strImage = pFile->GetString(u"Image File");
        EXPECT_TRUE(strImage.IsNotEmpty());
        // The bytes are compared because the members' pictures lie under different names than the
        // top's.
        EXPECT_EQ(ReadFileBytes(m_strPicture), ReadFileBytes(strImage));
    }
    // Each member's picture is named by its own title.
    EXPECT_NE(m_pMember->GetString(u"Image File"), m_pTop->GetString(u"Image File"));
    EXPECT_TRUE(m_pOutside->IsFieldEmpty(u"Image File"));
}

TEST_F(StackImagesTest, PictureStaysWithTheFileOtherwise)
{
    struct SCase {
        const char* m_pszWhat;
        int m_nView;
        bool m_bOnMember;
        bool m_bSkipStack;
    };
    const SCase aCases[] = {
        {"expanded stack", 0, false, false},
        {"skip-stack asked", 1, false, true},
        {"given to a member", 1, true, false},
    };
    for (const SCase& c : aCases) {
        SCOPED_TRACE(c.m_pszWhat);
        for (CMediaFile* pFile : {m_pTop, m_pMember, m_pOther}) {
            // The cases share one stack, so the picture of the previous case has to go first. Only
            // the view is rewritten; "Stack Top" and "Stack Files" stay as SetUp wrote them.
            pFile->ClearField(u"Image File", false);
            pFile->SetString(u"Stack View", IntToText(c.m_nView), false);
        }
        CMediaFile* pTarget = c.m_bOnMember ? m_pMember : m_pTop;
        ASSERT_TRUE(Store(pTarget, c.m_bSkipStack));
        // Exactly one of the three may hold a picture: in the last case that is the member, while
        // the top stays empty.
        for (CMediaFile* pFile : {m_pTop, m_pMember, m_pOther})
            EXPECT_EQ(pFile == pTarget, !pFile->IsFieldEmpty(u"Image File"));
    }
}

TEST_F(StackImagesTest, ReferenceToAPictureIsNotPassedOn)
{
    CFileImageHelper helper(&Db());
    // The stack is collapsed and skip-stack is false, as in the first test, so only the fourth
    // argument keeps the member empty.
    ASSERT_TRUE(helper.SetFileImage(m_pTop, m_strPicture, nullptr, false, false, true, false));
    EXPECT_EQ(m_strPicture, m_pTop->GetString(u"Image File"));
    EXPECT_TRUE(m_pMember->IsFieldEmpty(u"Image File"));
}

} // namespace

// The format page: the default description of one, several or no files, its rows without
// carriage returns, the rows kept when the files go, and closing it bringing the tag panel.

#include <gtest/gtest.h>

#include "ActionWindowTestSupport.h"
#include "TagPagesTestSupport.h"
#include "ui/main/actionwindow/ActionWindowPageFormat.h"
#include "ui/main/actionwindow/InfoPagesInstall.h"

namespace {

using tag_pages_test::CTagPagesTest;

// An empty subclass gives these tests a suite name of their own while they keep the shared
// fixture.
class FormatDescriptionTest : public CTagPagesTest {};

TEST_F(FormatDescriptionTest, OneFileByItsFieldsSeveralFilesNotAtAllAndNoFilesLeaveTheTextAlone)
{
    const int nSong = AddFile({{u"File Type", u"flac"}, {u"Sample Rate", u"44100"}, {u"Channels", u"2"}});
    const int nBare = AddFile({{u"File Type", u"ogg"}});
    CWString strTitle = u"kept";
    CWString strText = u"kept";
    // An empty selection is reported by the return value alone. The caller's strings are preset to
    // "kept" so that a stray write to the text would show.
    EXPECT_FALSE(DescribeFileFormat(Files({}), strTitle, strText));
    EXPECT_EQ(u"kept", strText);

    ASSERT_TRUE(DescribeFileFormat(Files({nSong}), strTitle, strText));
    // The title is the file type in capitals: "flac" becomes "FLAC".
    EXPECT_EQ(u"FLAC", strTitle);
    EXPECT_NE(-1, strText.Find(u"Sample Rate: ")) << strText.ToUtf8();
    // The leading newline in the search text shows that each field starts a line of its own; -1 is
    // what Find returns when nothing matches.
    EXPECT_NE(-1, strText.Find(u"\nChannels: ")) << strText.ToUtf8();
    // This file has a type but none of the listed fields, so the text falls back to "n/a" while
    // the call still succeeds.
    ASSERT_TRUE(DescribeFileFormat(Files({nBare}), strTitle, strText));
    EXPECT_EQ(u"n/a", strText);
    // Several files also return true, with a fixed title and text, unlike the empty selection,
    // which returns false.
    ASSERT_TRUE(DescribeFileFormat(Files({nSong, nBare}), strTitle, strText));
    EXPECT_EQ(u"Format", strTitle);
    EXPECT_EQ(u"Only available for single selections", strText);
}

class FormatPageTest : public action_test::CActionWindowTest {
protected:
    void TearDown() override
    {
        // The format service and the page makers outlive a single test, so they are taken out
        // here, before the base fixture tears down its own state.
        SetFileFormatService(nullptr);
        for (const char16_t* pszName : {kFormatPageName, u"Stats", u"Synchronize Library", u"Progress"})
            SetActionWindowPageMaker(pszName, nullptr);
        action_test::CActionWindowTest::TearDown();
    }
};

TEST_F(FormatPageTest, RowsComeWithoutCarriageReturnsAndClosingBringsTheFileProperties)
{
    InstallActionWindowInfoPages();
    SetFileFormatService([](const CMediaInfoArray&, CWString& strTitle, CWString& strText) {
        strTitle = u"MP3";
        // Split at the newlines, this text gives "MPEG 1 Layer 3", "320 kbps" and an empty last
        // row, hence the 3 rows expected below. A carriage return left in place would make the
        // comparison with "320 kbps" fail.
        strText = u"MPEG 1 Layer 3\r\n320 kbps\r\n";
        return true;
    });
    CActionWindows& actions = MakeActions();
    CActionWindowPane* pPane = actions.ShowPage(kFormatPageName, CWString(), false, true, nullptr, true);
    ASSERT_NE(nullptr, pPane);
    auto* pPage = dynamic_cast<CActionWindowPageFormat*>(pPane->GetPageWindow());
    ASSERT_NE(nullptr, pPage);
    Pump();
    CFormatInfoList* pList = pPage->GetList();
    ASSERT_NE(nullptr, pList);
    EXPECT_EQ(3, pList->GetRowCount());
    EXPECT_EQ(u"320 kbps", pList->GetRowText(pList->GetItemByIndex(1), 0));
    CWString strTitle;
    pPage->GetTitle(strTitle);
    EXPECT_EQ(u"MP3", strTitle);

    // Nothing in the test asks for the "File Properties" pane, so finding it after the pump shows
    // that closing the format page opened it.
    EXPECT_EQ(1, pPane->RequestClose());
    Pump();
    EXPECT_EQ(nullptr, actions.FindPane(kFormatPageName));
    EXPECT_NE(nullptr, actions.FindPane(u"File Properties"));
}

} // namespace

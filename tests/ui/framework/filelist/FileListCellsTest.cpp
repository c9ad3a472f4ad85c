/*
 * Tests how a file list turns files and column data into cells with pictures, progress, choices
 * and icons, and into tooltips. The fixtures add songs to a test library and create a list; Fill
 * gives the list the files to show, and the tests ask its Cells object or the tip functions for
 * the result. A custom cell gets its content from a property bag, written as XML into the text of
 * a test column. The picture loader is static state shared by all lists, so FileListCellsTest
 * installs a fake in SetUp and takes it out again in TearDown.
 */
#include "ui/framework/filelist/FileListCells.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "FileListTestSupport.h"
#include "library/stacks/FileStackHelper.h"
#include "platform/window/InputInjector.h"
#include "platform/window/Monitors.h"
#include "system/tools/SmallIcons.h"
#include "system/xml/XmlPropertyHolder.h"
#include "ui/framework/filelist/FileListColumnTypes.h"
#include "ui/framework/lists/ListCell.h"

namespace {

using filelist_test::CFileListTestFixture;

// A column whose every cell is the same text.
class CFileListCellsTestColumn : public CListCellColumn {
public:
    CFileListCellsTestColumn(HVDB* pDatabase, const CWString& strText) : CListCellColumn(pDatabase), m_strText(strText)
    {
        m_strName = u"Custom";
    }
    void GetSortText(CWString& strOut, CMediaFile*, const SMediaInfoEntry*, int) override { strOut = m_strText; }
    // Records what would be written and leaves m_strText alone, so a test can inspect the new
    // value while the cell goes on showing the old one.
    int SetValue(bool, const CWString& strValue, CMediaFile*, SMediaInfoEntry*) override
    {
        m_astrSet.Add(strValue);
        return 1;
    }
    int GetCellTooltip(CWString& strText, CMediaFile*) override
    {
        strText = m_strTip;
        // The result tells whether the column has a tip of its own: 0 while m_strTip is empty, 1
        // otherwise.
        return m_strTip.IsEmpty() ? 0 : 1;
    }
    CWString GetKindName() const override { return u"Custom"; }
    std::unique_ptr<CFileColumn> Clone() const override
    {
        // The copy gets the database and the text; its tip and its recorded values start out
        // empty.
        return std::make_unique<CFileListCellsTestColumn>(m_pDatabase, m_strText);
    }
    CWString m_strText;
    CWStringArray m_astrSet;
    CWString m_strTip;
};

// A list of three files with a custom cell column at header index 4; pictures are read by a
// fake that knows the files whose name ends in "strip.png" (30 x 10).
// A list whose rows tell a stack text.
class CCellsTestStackList : public CZNFileListCtrl {
public:
    using CZNFileListCtrl::CZNFileListCtrl;
    CWString GetFileStackText(int /*nRow*/) override { return m_strStackText; }
    CWString m_strStackText;
};

// The list type is the one with the settable stack text, so a test can add such a text to the tips
// without building a stack.
class FileListCellsTest : public CFileListTestFixture<CCellsTestStackList> {
protected:
    void SetUp() override
    {
        CFileListTestFixture::SetUp();
        CFileListCells::SetPictureLoader([](const CWString& strPath, SCellPicture& picture) {
            if (strPath.Right(9) != u"strip.png")
                return false;
            // A picture of 30 x 10 needs 300 pixels. With an ImageCount of 3 it splits into frames
            // 10 wide.
            picture.m_nWidth = 30;
            picture.m_nHeight = 10;
            picture.m_aPixels.assign(300, 0xFF336699);
            return true;
        });
        m_spLibrary->AddFiles(3);
        CreateList();
    }
    void TearDown() override
    {
        CFileListCells::SetPictureLoader(nullptr);
        CFileListTestFixture::TearDown();
    }
    // The custom column with the bag's text, and the list filled.
    int AddCustomColumn(const CXmlPropertyHolder& bag)
    {
        // GetSortText returns this XML for every row, so all cells of the column look the same.
        // The column is moved into the list, which owns it from then on; tests reach it again
        // through the returned header index.
        auto spColumn = std::make_unique<CFileListCellsTestColumn>(&m_spLibrary->Library(), bag.ToXml());
        Fill(m_spLibrary->AllFiles(), false, nullptr);
        const int nColumn = m_spList->InsertColumnByName(std::move(spColumn), 120, 0, -1, -1);
        Settle();
        return nColumn;
    }
    std::string HomeFile(const char* szName) { return (HomePath() / szName).string(); }
};

TEST_F(FileListCellsTest, ACustomCellShowsTheFrameOfTheMouseState)
{
    CXmlPropertyHolder bag;
    bag.SetString(u"Text", u"Custom text");
    bag.SetString(u"ImageFilename", u"/any/strip.png");
    bag.SetString(u"ImageCount", u"3");
    bag.SetString(u"ImageIndex", u"0");
    bag.SetString(u"ImageIndexMouseInside", u"1");
    // Three frames have the indexes 0 to 2, so 7 is out of range on purpose and has to come out as
    // 2.
    bag.SetString(u"ImageIndexMouseDown", u"7");
    const int nColumn = AddCustomColumn(bag);
    VXRect rcCell;
    ASSERT_TRUE(m_spList->GetCellRect(m_spList->GetItemByIndex(0), nColumn, rcCell));
    // The picture stands 10 x 10 at the cell's left (after the image inset).
    VXListCellInfo info;
    // The point -1, -1 lies on no cell, so this fill is made as if the mouse were elsewhere. It
    // serves to find out where the image stands.
    ASSERT_TRUE(m_spList->Cells().FillCellAt(0, nColumn, POINT{-1, -1}, info));
    VXRect rcCheck;
    VXRect rcImage;
    VXRect rcText;
    LayoutCell(info, rcCheck, rcImage, rcText);
    ASSERT_EQ(10, rcImage.Width());
    const POINT ptOnImage{rcImage.left + 5, rcImage.top + 5};

    struct SCase {
        bool bButtonHeld;
        POINT pt;
        int nFrame;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {true, ptOnImage, 2, "held down over the image: the mouse-down frame, clamped to the last"},
        {false, ptOnImage, 1, "over the image: the mouse-inside frame"},
        {true, POINT{rcCell.right - 3, ptOnImage.y}, 0, "elsewhere: the plain frame"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        // The button goes down over the parent, outside the list.
        CInputInjector::MoveMouse(595, 455);
        // FillCellAt is told the mouse position but not the button state, so the button has to be
        // really pressed or released through the injector.
        CInputInjector::MouseButton(EMouseButton::Left, c.bButtonHeld ? EKeyAction::Press : EKeyAction::Release);
        Pump();
        ASSERT_TRUE(m_spList->Cells().FillCellAt(0, nColumn, c.pt, info));
        EXPECT_EQ(c.nFrame, info.nImage);
        EXPECT_EQ(1, info.bInteractive);
        EXPECT_EQ(u"Custom text", info.strTextOverride);
    }
    // The last case leaves the button held; without this release the state would reach the tests
    // that follow.
    CInputInjector::MouseButton(EMouseButton::Left, EKeyAction::Release);
    Pump();
}

TEST_F(FileListCellsTest, ACustomCellCarriesProgressChoicesAndAlignment)
{
    CXmlPropertyHolder bag;
    bag.SetString(u"Text", u"Pick");
    bag.SetString(u"Text Alignment", u"2");
    bag.SetString(u"ProgressPercentage", u"40");
    bag.SetString(u"Dropdown", u"One|Two|Three");
    bag.SetString(u"DropdownIndex", u"1");
    const int nColumn = AddCustomColumn(bag);
    VXListCellInfo info;
    ASSERT_TRUE(m_spList->Cells().FillCellAt(1, nColumn, POINT{-1, -1}, info));
    // The low bits carry the alignment of 2 from the bag, and 0x100 is set in addition to it.
    EXPECT_EQ(2u | 0x100u, info.nTextFlags);
    EXPECT_EQ(40, info.nProgress);
    EXPECT_EQ(1, info.bComboLook);
    // DropdownIndex counts from 0, so 1 stands for "Two".
    EXPECT_EQ(1, info.nChoice);
    EXPECT_EQ(-1, info.nImage) << "no picture named";
}

TEST_F(FileListCellsTest, AClickOnAChoiceCellStoresTheChosenIndexInTheCell)
{
    CXmlPropertyHolder bag;
    bag.SetString(u"Text", u"Two");
    bag.SetString(u"Dropdown", u"One|Two|Three");
    bag.SetString(u"DropdownIndex", u"1");
    const int nColumn = AddCustomColumn(bag);
    auto* pColumn = static_cast<CFileListCellsTestColumn*>(m_spList->GetColumnAt(nColumn));
    CWStringArray aOffered;
    // This replaces the popup menu: it notes the choices offered and answers 2, as if "Three" had
    // been picked. No real menu opens that would wait for input.
    m_spList->Cells().SetChoiceMenu([&aOffered](const CWStringArray& aChoices, POINT) {
        aOffered = aChoices;
        return 2;
    });
    VXRect rc;
    ASSERT_TRUE(m_spList->GetCellRect(m_spList->GetItemByIndex(1), nColumn, rc));
    POINT pt{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    // GetCellRect gives client coordinates, while the injector clicks at a point on the screen.
    ClientToScreen(m_spList->GetHwnd(), &pt);
    CInputInjector::Click(pt.x, pt.y);
    Pump();
    EXPECT_EQ(3, aOffered.GetCount());
    ASSERT_EQ(1, pColumn->m_astrSet.GetCount());
    // The column receives the whole cell again as XML, with DropdownIndex changed from 1 to 2.
    // Text is still "Two", because a choice does not rewrite it.
    EXPECT_EQ(2, CXmlPropertyHolder(pColumn->m_astrSet[0]).GetValue(u"DropdownIndex", -1));
    EXPECT_EQ(u"Two", CXmlPropertyHolder(pColumn->m_astrSet[0]).Get(u"Text")) << "the rest of the cell stays";
}

TEST_F(FileListCellsTest, StatusAndFileIconsOfRows)
{
    // The numbers lie far enough apart to tell which registered icon a result is counted from: an
    // image is ListAudio + 3 = 13 and a video is ListAudio + 6 = 16.
    GetSmallIconHelper().RegisterIcon(u"ListWarning", 5);
    GetSmallIconHelper().RegisterIcon(u"ListMissing", 6);
    GetSmallIconHelper().RegisterIcon(u"ListAudio", 10);
    GetSmallIconHelper().RegisterIcon(u"ListAudioNotInDB", 30);
    Fill(m_spLibrary->AllFiles(), false, nullptr);
    CMediaFile* pFirst = m_spList->GetShownFiles().GetFileAt(0);
    CMediaFile* pSecond = m_spList->GetShownFiles().GetFileAt(1);
    CMediaFile* pThird = m_spList->GetShownFiles().GetFileAt(2);
    // The qualified name calls the CPropertyObject version directly, not one that CMediaFile may
    // declare. The value set here is what gives row 0 its warning icon.
    pFirst->CPropertyObject::SetInt(u"Playback Error (!$#@)", 1);
    pSecond->SetString(u"Media Type", u"Image", false);
    pThird->SetString(u"Media Type", u"Video", false);
    CFileListCells& cells = m_spList->Cells();
    EXPECT_EQ(5, cells.GetStatusIcon(0));
    EXPECT_EQ(5, cells.GetFileIcon(0)) << "a status icon wins";
    EXPECT_EQ(-1, cells.GetStatusIcon(1));
    EXPECT_EQ(13, cells.GetFileIcon(1)) << "an image";
    EXPECT_EQ(16, cells.GetFileIcon(2)) << "a video";
    EXPECT_EQ(6, cells.GetStatusIcon(7)) << "past the files: missing";
    // After this the file counts as outside the library, so its icon is counted from
    // ListAudioNotInDB: 30 + 9 = 39.
    pThird->SetSavedFlags(kSavedTemporary, false);
    pThird->SetString(u"Media Type", u"Other", false);
    EXPECT_EQ(39, cells.GetFileIcon(2)) << "not in the library, another media type";
    // The icon helper is shared, so the registrations are removed before other tests ask it for
    // icons.
    GetSmallIconHelper().Clear();
}

TEST_F(FileListCellsTest, AMissingImageIsReadAgainOnlyAfterItsFileChanged)
{
    struct SCase {
        bool bExistsFirst;
        const char* szFile;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {false, "later.png", "a file that appears later"},
        {true, "broken.png", "a file that is no picture until it is rewritten"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        const std::string strPath = HomeFile(c.szFile);
        if (c.bExistsFirst)
            std::ofstream(strPath) << "no picture";
        // Until it changes, a failed name is not read again, however often it is asked.
        CFileListCells::SetPictureLoader([](const CWString& strName, SCellPicture& picture) {
            // A file counts as a picture when its first line is exactly "picture". A missing file
            // and one that reads "no picture" both fail, and rewriting either makes the same name
            // succeed.
            std::ifstream stream(strName.ToUtf8());
            std::string strContent;
            std::getline(stream, strContent);
            if (strContent != "picture")
                return false;
            picture = SCellPicture{2, 2, std::vector<uint32_t>(4, 0xFFFFFFFF)};
            return true;
        });
        const CWString strName = CWString::FromUtf8(strPath);
        CFileListCells& cells = m_spList->Cells();
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(nullptr, cells.GetNamedImage(strName));
        // Five requests cost one load, so the failure is remembered. The second case expects 1
        // here as well, although the first ended at 2, so the count has to start again when a
        // loader is installed.
        EXPECT_EQ(1, CFileListCells::GetPictureLoadCount());
        std::ofstream(strPath) << "picture";
        EXPECT_NE(nullptr, cells.GetNamedImage(strName));
        EXPECT_NE(nullptr, cells.GetNamedImage(strName));
        // One load failed and one succeeded; the second request after the change is answered
        // without reading the file again.
        EXPECT_EQ(2, CFileListCells::GetPictureLoadCount());
    }
}

TEST_F(FileListCellsTest, EntryImagesStandLeftInColumnZeroAndRightInTheNameColumn)
{
    Fill(m_spLibrary->AllFiles(), false, nullptr);
    ASSERT_EQ(0, m_spList->FindColumn(u"Name"));
    CMediaInfoArray& shown = m_spList->GetShownFiles();
    shown.SetFilePropertyAt(0, kColumnZeroImageProperty, u"/zero/strip.png");
    shown.SetFilePropertyAt(1, kNameColumnImageProperty, u"/name/strip.png");
    // One entry per row: 0 for the image of column zero, 2 for the image of the name column, and
    // -1 for a row without an image. Name is at header index 0 here, so both properties act on the
    // same cell.
    const int kAligns[] = {0, 2, -1};
    for (int nRow = 0; nRow < 3; ++nRow) {
        SCOPED_TRACE(nRow);
        VXListCellInfo info;
        ASSERT_TRUE(m_spList->Cells().FillCellAt(nRow, 0, POINT{-1, -1}, info));
        EXPECT_EQ(kAligns[nRow] < 0 ? -1 : 0, info.nImage);
        if (kAligns[nRow] >= 0) {
            EXPECT_EQ(kAligns[nRow], info.nImageAlign);
            EXPECT_EQ(30, info.nImageWidth) << "one frame of the whole picture";
        }
    }
}

TEST_F(FileListCellsTest, TheEmptyListSaysWhy)
{
    Fill(CMediaInfoArray(&m_spLibrary->Library()), false, nullptr);
    EXPECT_EQ(CWString(), m_spList->Cells().GetEmptyText());
    // The search text is looked up when the empty text is asked for, so the list need not be
    // filled again between the two checks.
    m_spView->m_strSearch = u"abba";
    EXPECT_EQ(u"no search results", m_spList->Cells().GetEmptyText());
    Fill(m_spLibrary->AllFiles(), false, nullptr);
    EXPECT_EQ(CWString(), m_spList->Cells().GetEmptyText()) << "a list with files says nothing";
}

TEST_F(FileListCellsTest, TipsOfAlbumsAndFiles)
{
    // Together with the 3 files from SetUp this makes 31, enough for the album tip to give up its
    // list and show the closing remark instead.
    m_spLibrary->AddFiles(28);
    const CMediaInfoArray all = m_spLibrary->AllFiles();
    ASSERT_EQ(31, all.GetCount());
    CMediaFile* pFirst = all.GetFileAt(0);
    using testing::EndsWith;
    using testing::StartsWith;
    EXPECT_THAT(BuildAlbumTooltip(pFirst, all).ToUtf8(), EndsWith("\r\n\r\n&lt;too many files to list&gt;"));
    EXPECT_THAT(BuildAlbumTooltip(pFirst, all).ToUtf8(), testing::HasSubstr("</b>\r\n31 files - "));
    CMediaInfoArray three(&m_spLibrary->Library());
    // Both bounds are included, so 0 to 2 copies three files.
    three.CopyRange(all, 0, 2);
    CWString strLines;
    for (int i = 0; i < 3; ++i)
        strLines += CWString::FormatNew(u"\r\n%d. %s", i + 1, three.GetFileAt(i)->GetString(u"Name"));
    // strLines already opens with a line break, so the one added here makes an empty line between
    // the heading and the first numbered file.
    EXPECT_THAT(BuildAlbumTooltip(pFirst, three).ToUtf8(), EndsWith("\r\n" + strLines.ToUtf8()));

    CWStringArray aPlaylists;
    // Ten names of 12 characters and nine separators of 2 make 138 characters, which is long
    // enough to be cut at kTipPlaylistsMax and end in dots.
    for (int i = 0; i < 10; ++i)
        aPlaylists.Add(CWString::FormatNew(u"Playlist %03d", i));
    const CWString strTip = BuildFileTooltip(pFirst, aPlaylists, CWString(), CWString());
    const CWString strJoined = aPlaylists.Join(u"; ");
    const CWString strHead = CWString::FormatNew(u"<b>%s. %s</b>\r\n%s - %s\r\n", pFirst->GetString(u"Track #"),
                                                 pFirst->GetString(u"Name"), pFirst->GetString(u"Artist"),
                                                 pFirst->GetString(u"Album"));
    EXPECT_THAT(strTip.ToUtf8(), StartsWith(strHead.ToUtf8()));
    EXPECT_THAT(strTip.ToUtf8(), EndsWith((u"Playlists: " + strJoined.Left(kTipPlaylistsMax) + u"...\r\n").ToUtf8()));
}

TEST_F(FileListCellsTest, TipsShowFieldValuesAsTheyStandInTheirMarkup)
{
    CMediaFile* pFile = m_spLibrary->AllFiles().GetFileAt(0);
    // The field values contain markup characters on purpose. They have to be escaped once, or a
    // name such as this would turn part of the tip bold.
    pFile->SetString(u"Name", u"<b>Loud</b> & Clear", false);
    pFile->SetString(u"Artist", u"R&B <Band>", false);
    pFile->SetString(u"Album", u"", false);
    CWStringArray aPlaylists;
    aPlaylists.Add(u"Rock & Roll");
    const CWString strTip = BuildFileTooltip(pFile, aPlaylists, CWString(), u"Stack <3>");
    using testing::HasSubstr;
    EXPECT_THAT(strTip.ToUtf8(), HasSubstr(". &lt;b&gt;Loud&lt;/b&gt; &amp; Clear"));
    // The empty album is replaced by a placeholder whose angle brackets are escaped like those of
    // a real value.
    EXPECT_THAT(strTip.ToUtf8(), HasSubstr("R&amp;B &lt;Band&gt; - &lt;unknown album&gt;"));
    EXPECT_THAT(strTip.ToUtf8(), HasSubstr("Playlists: Rock &amp; Roll"));
    EXPECT_THAT(strTip.ToUtf8(), testing::EndsWith("\n\nStack &lt;3&gt;"));
    std::vector<VXMarkupRun> aRuns;
    // Parsing gives the text as it will be drawn: the tip's own tags become a bold run, while the
    // escaped ones in the name come back as plain characters.
    ParseMarkupRuns(strTip, aRuns);
    ASSERT_FALSE(aRuns.empty());
    EXPECT_TRUE(aRuns[0].bBold) << "the tip's own bold stays markup";
    EXPECT_THAT(aRuns[0].strText.ToUtf8(), HasSubstr("<b>Loud</b> & Clear")) << "the name shows as it is";
    EXPECT_FALSE(aRuns[1].bBold);

    pFile->SetString(u"Media Type", u"Image", false);
    const CWString strPicture = BuildPictureTooltip(pFile, CWString());
    // aRuns still holds the runs of the file tip, and parsing replaces them. The picture tip
    // starts with the name itself, without the track number in front.
    ParseMarkupRuns(strPicture, aRuns);
    ASSERT_FALSE(aRuns.empty());
    EXPECT_TRUE(aRuns[0].bBold);
    EXPECT_THAT(aRuns[0].strText.ToUtf8(), testing::StartsWith("<b>Loud</b> & Clear"));
}

TEST_F(FileListCellsTest, TheRowTipIsTheFileTipThePictureTipOrTheColumnsOwn)
{
    Fill(m_spLibrary->AllFiles(), false, nullptr);
    m_spList->EnableItemToolTips(1);
    CMediaFile* pPicture = m_spList->GetShownFiles().GetFileAt(1);
    pPicture->SetString(u"Media Type", u"Image", false);
    CWString strTip;
    ASSERT_EQ(1, m_spList->GetItemToolTipText(m_spList->GetItemByIndex(0), 0, strTip, 0));
    // The file is in no playlist and no stack, so the list's tip must equal one built from empty
    // arguments.
    EXPECT_EQ(BuildFileTooltip(m_spList->GetShownFiles().GetFileAt(0), CWStringArray(), CWString(), CWString()),
              strTip);
    ASSERT_EQ(1, m_spList->GetItemToolTipText(m_spList->GetItemByIndex(1), 0, strTip, 0));
    EXPECT_EQ(BuildPictureTooltip(pPicture, CWString()), strTip);
    EXPECT_THAT(strTip.ToUtf8(), testing::StartsWith(("<b>" + pPicture->GetString(u"Name").ToUtf8())));

    // A stack text follows both tips after an empty line.
    m_spList->m_strStackText = u"Stack of 3";
    // Row 0 has the file tip and row 1 the picture tip, so both ways of building a tip are
    // covered.
    for (int nRow : {0, 1}) {
        ASSERT_EQ(1, m_spList->GetItemToolTipText(m_spList->GetItemByIndex(nRow), 0, strTip, 0));
        EXPECT_THAT(strTip.ToUtf8(), testing::EndsWith("\n\nStack of 3")) << nRow;
    }
    m_spList->m_strStackText.Empty();

    CXmlPropertyHolder bag;
    bag.SetString(u"Text", u"x");
    auto spColumn = std::make_unique<CFileListCellsTestColumn>(&m_spLibrary->Library(), bag.ToXml());
    // The tip has to be set before the column is moved into the list, as spColumn is empty
    // afterwards.
    spColumn->m_strTip = u"The column's own";
    const int nColumn = m_spList->InsertColumnByName(std::move(spColumn), 50, 0, -1, -1);
    ASSERT_EQ(1, m_spList->GetItemToolTipText(m_spList->GetItemByIndex(0), nColumn, strTip, 0));
    EXPECT_EQ(u"The column's own", strTip);
}

// Uses the plain list class, whose GetFileStackText is not replaced, so these tips carry the text
// made from real stacks.
class FileListStackTipTest : public CFileListTestFixture<CZNFileListCtrl> {
protected:
    void SetUp() override
    {
        CFileListTestFixture::SetUp();
        m_spLibrary->AddFiles(3);
        CreateList();
        m_spList->EnableItemToolTips(1);
    }
    // The tip of each shown row, in row order.
    std::vector<std::string> RowTips()
    {
        std::vector<std::string> aTips;
        for (int i = 0; i < m_spList->GetShownFiles().GetCount(); ++i) {
            // A new string for each row keeps the tip of one row from showing up in the next. A
            // row without a tip adds an empty entry, so indexes still match rows.
            CWString strTip;
            m_spList->GetItemToolTipText(m_spList->GetItemByIndex(i), 0, strTip, 0);
            aTips.push_back(strTip.ToUtf8());
        }
        return aTips;
    }
};

TEST_F(FileListStackTipTest, ARowTipEndsWithTheFilesRoleInItsStack)
{
    CMediaInfoArray files = m_spLibrary->AllFiles();
    CMediaInfoArray pair(&m_spLibrary->Library());
    pair.Append(files.GetKeyAt(0));
    pair.Append(files.GetKeyAt(1));
    CFileStackHelper stacks(&m_spLibrary->Library());
    // The key passed second makes the first file the top of the stack; the second file becomes a
    // member.
    ASSERT_EQ(1, stacks.StackFiles(pair, files.GetKeyAt(0)));

    // Collapsed: the member is hidden and the top tells the stack's size.
    Fill(m_spLibrary->AllFiles(), false, nullptr);
    std::vector<std::string> aTips = RowTips();
    // Three files less the hidden member leave two rows, so aTips[1] belongs to the third file,
    // which is in no stack.
    ASSERT_EQ(2u, aTips.size());
    EXPECT_THAT(aTips[0], testing::EndsWith("\n\nThis is a stack of 2 items.\n"));
    EXPECT_THAT(aTips[1], testing::Not(testing::HasSubstr("stack")));

    // Toggling opens the stack, and the list is filled again to bring the member back as row 1.
    ASSERT_EQ(1, stacks.ToggleStackView(files.GetFileAt(0)));
    Fill(m_spLibrary->AllFiles(), false, nullptr);
    aTips = RowTips();
    ASSERT_EQ(3u, aTips.size());
    EXPECT_THAT(aTips[0], testing::EndsWith("\n\nThis is the top file of a 2 item stack.\n"));
    EXPECT_THAT(aTips[1], testing::EndsWith("\n\nStack member.  (Stack Top: Song 0.  2 items in stack)\n"));
}

TEST(FileListCellsTextTest, ADownloadedRowBlendsTextIntoBackground)
{
    // The results fit 41 percent of the first colour and 59 percent of the second, cut to whole
    // numbers: green is 100 * 0.59 = 59 here, and red below is 255 * 0.41 = 104.55, so 104. A
    // channel that is equal in both colours stays as it is.
    EXPECT_EQ(RGB(0, 59, 255), BlendDownloadTint(RGB(0, 0, 255), RGB(0, 100, 255)));
    EXPECT_EQ(RGB(104, 255, 0), BlendDownloadTint(RGB(255, 255, 0), RGB(0, 255, 0)));
}

} // namespace

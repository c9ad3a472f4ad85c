// The "Transfer Files To PC" dialog over an imported song: the base folder it offers and
// remembers, a base folder of one character refused, the example that follows typing after
// half a second, the rules' recent lists, and the copy it leads to.

#include "devices/engine/TransferToPCPage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "devices/options/DevicePagesTestSupport.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "support/TagFixtures.h"
#include "system/folders/Folders.h"
#include "ui/main/editors/ExpressionEdit.h"

namespace fs = std::filesystem;

namespace transfer_to_pc_page {

// Drives the dialog without a modal loop: ImportSong puts a tagged file into the library, Open
// builds a page over the file list, and the tests call OnOK, OnCancel and OnTimer themselves. Each
// Open destroys the page before it, so what a new page offers has to come from outside the old
// window, and a reference from an earlier Open must not be used again.
class TransferToPCPageTest : public CDevicePagesTest {
protected:
    void CloseWindows() override
    {
        // OK and Cancel may have closed the window while m_spPage still holds the object, so
        // Destroy runs only for a live window.
        if (m_spPage && m_spPage->IsWindow())
            m_spPage->Destroy();
        m_spPage.reset();
    }
    CMediaInfoArray ImportSong()
    {
        const fs::path song = HomePath() / "pocket" / "Music" / "song.mp3";
        fs::create_directories(song.parent_path());
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before AddFile looks at it. Its title and artist are what the rules pick up
        // later: "[Artist]" gives Band and "[Name]" gives Tune.
        std::ofstream(song, std::ios::binary) << TaggedMp3Bytes("Tune", "Band", "Record");
        CMediaInfoArray files(GetHVDB());
        EXPECT_TRUE(GetHVDB()->GetMFDB()->AddFile(CWString::FromUtf8(song.string()), &files, kSavedInLibrary,
                                                  kListModeAppend, false, true, kAnalyzeNew, 0, 0, 0, false));
        return files;
    }
    CTransferToPCPage& Open(const CMediaInfoArray& files)
    {
        CloseWindows();
        m_spPage = MakeVXWnd<CTransferToPCPage>(files);
        EXPECT_TRUE(m_spPage->Create(false, VXWndRef(), VXSize(560, 330)));
        Pump();
        return *m_spPage;
    }
    static void Type(CExpressionEdit* pEdit, const CWString& strText)
    {
        // ASSERT_NE leaves only Type, not the calling test, which goes on after the failure.
        ASSERT_NE(nullptr, pEdit);
        pEdit->SetText(strText, kVXEditNotifyNow);
    }

    VXWndPtr<CTransferToPCPage> m_spPage;
};

TEST_F(TransferToPCPageTest, TheBaseFolderIsOfferedCheckedAndRemembered)
{
    const CMediaInfoArray files = ImportSong();
    CTransferToPCPage& page = Open(files);
    EXPECT_EQ(GetMyMusicFolder(), page.GetBasePath()) << "the first opening offers the music folder";
    EXPECT_TRUE(page.GetImportAfterTransfer());
    EXPECT_TRUE(page.GetKeepDuplicates());
    for (const char16_t* pszBase : {u"D", u""}) {
        page.GetBasePathControl().SetText(pszBase);
        page.OnOK();
        EXPECT_TRUE(page.IsWindow()) << "a base folder of one character is refused";
        EXPECT_EQ(m_astrBoxes.back(), "Illegal Base Path");
    }
    const CWString strBase = CWString::FromUtf8((HomePath() / "FromDevice").string());
    page.GetBasePathControl().SetText(strBase);
    page.OnOK();
    EXPECT_FALSE(page.IsWindow());
    EXPECT_EQ(strBase, Open(files).GetBasePath()) << "OK remembers the base folder";
    // The Open in the line before has replaced the page, so "page" no longer refers to a live one
    // and the new page is reached through m_spPage.
    m_spPage->GetBasePathControl().SetText(u"/elsewhere");
    m_spPage->OnCancel();
    EXPECT_EQ(strBase, Open(files).GetBasePath()) << "Cancel stores nothing";
    EXPECT_TRUE(Open(CMediaInfoArray(GetHVDB())).GetExample().IsEmpty()) << "no files, no example";
}

TEST_F(TransferToPCPageTest, TheExampleFollowsTheRulesAfterTheWaitAndOkKeepsThem)
{
    const CMediaInfoArray files = ImportSong();
    CTransferToPCPage& page = Open(files);
    page.GetBasePathControl().SetText(u"/pc");
    Type(page.GetDirectoryRuleEdit(), u"[Artist]");
    Type(page.GetFilenameRuleEdit(), u"[Name]");
    EXPECT_NE(CWString(u"/pc/Band/Tune.mp3"), page.GetExample()) << "not while the user types";
    // Calling the timer handler directly stands in for the wait, so the test needs no sleep; base
    // folder, directory rule and file-name rule then join to /pc/Band/Tune.mp3.
    page.OnTimer(CTransferToPCPage::c_nExampleTimer);
    EXPECT_EQ(CWString(u"/pc/Band/Tune.mp3"), page.GetExample());

    Type(page.GetFilenameRuleEdit(), CWString());
    Type(page.GetDirectoryRuleEdit(), CWString());
    page.OnOK();
    ASSERT_FALSE(page.IsWindow());
    CTransferToPCPage& again = Open(files);
    EXPECT_TRUE(again.GetDirectoryRuleEdit()->GetRecent().ContainsNoCase(u"")) << "an empty directory rule is kept";
    EXPECT_FALSE(again.GetFilenameRuleEdit()->GetRecent().ContainsNoCase(u"")) << "an empty file-name rule is not";
}

} // namespace transfer_to_pc_page

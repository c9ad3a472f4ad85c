// The File Associations page over the program's table and the desktop files under the test's
// home: the selection line for all, none and some types, the default types replacing other
// ticks, and OK running the installer helper, which makes the desktop follow the ticks and whose
// result decides "File Associations - Set".

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../../framework/KitTestSupport.h"
#include "system/associations/DesktopAssociations.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/MessageBox.h"
#include "ui/framework/lists/FileTypeCheckTree.h"
#include "ui/main/options/FileAssociationsPage.h"

namespace fs = std::filesystem;

namespace {

// Drives the page in process through its public calls, with no dialog around it: the fixture puts
// it in a recording parent window, the tests set ticks through the tree and call OnOK themselves.
// What OK did is then read back from outside the page: the preferences key, the MIME associations,
// the desktop file and the recorded message boxes. The fixture's responder answers those boxes, so
// a failure ends up in m_astrMessages.
class FileAssociationsPageTest : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        CKitTest::SetUp();
        ASSERT_TRUE(OpenPreferencesKey());
        SetMessageBoxResponder([this](const SMessageBoxRequest& request) {
            m_astrMessages.push_back(CWString(request.m_strText).ToUtf8());
            return SMessageBoxAnswer{};
        });
        m_spParent = MakeVXWnd<kit_test::CRecordingWnd>();
        ASSERT_TRUE(CreateTop(m_spParent.get(), VXRect(0, 0, 700, 600)));
        m_spPage = MakeVXWnd<CPropertiesFileAssocDlg>();
        ASSERT_TRUE(m_spPage->CreatePage(VXWndRef::FromWnd(m_spParent.get())));
        ::SetWindowPos(m_spPage->GetHwnd(), nullptr, 0, 0, kOptionsPageWidth, kOptionsPageHeight,
                       SWP_NOZORDER | SWP_SHOWWINDOW);
        Pump();
    }
    // The page goes before the parent it was created in, and the pump runs while the responder is
    // still in place. The responder captures this fixture, so it must be taken out before the
    // fixture is destroyed.
    void TearDown() override
    {
        m_spPage.reset();
        m_spParent.reset();
        Pump();
        SetMessageBoxResponder(nullptr);
        ClosePreferencesKey();
        CKitTest::TearDown();
    }
    VXFileTypeTree& Tree() { return *m_spPage->GetTree(); }
    // The path is group and type name joined by a backslash, as the tree shows them. The assertion
    // ends only this helper: after an unknown path the test goes on with the type unticked.
    void Tick(const char16_t* pszPath, int nState)
    {
        VXViewItem* pItem = Tree().FindItemByPath(pszPath);
        ASSERT_NE(nullptr, pItem) << CWString(pszPath).ToUtf8();
        (void)Tree().SetCheckState(pItem, nState);
    }
    // Opens its own key on each call, so it reads what is stored at that moment. A key that cannot
    // be opened gives "".
    static std::string Setting(const char16_t* pszName)
    {
        CSettingsKey key;
        return key.Open(kPreferencesKeyName) ? key.ReadString(pszName).ToUtf8() : std::string();
    }
    // A file that cannot be opened gives an empty string, so a search in it finds nothing and the
    // expectation fails with no separate check.
    static std::string ReadFile(const CWString& strPath)
    {
        std::ifstream in(strPath.ToUtf8(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    VXWndPtr<kit_test::CRecordingWnd> m_spParent;
    VXWndPtr<CPropertiesFileAssocDlg> m_spPage;
    std::vector<std::string> m_astrMessages;
};

TEST_F(FileAssociationsPageTest, TheSelectionLineNamesAllNoneOrTheTickedTypesInTreeOrder)
{
    EXPECT_EQ(u"NONE", m_spPage->ShowSelectedTypes()) << "nothing is ours yet";
    m_spPage->SelectAllTypes(true);
    EXPECT_EQ(u"All Types Selected", m_spPage->ShowSelectedTypes());
    m_spPage->SelectAllTypes(false);
    EXPECT_EQ(u"NONE", m_spPage->ShowSelectedTypes());
    // Ticked wav first and mp3 second, yet the line below expects mp3 first: the order comes from
    // the tree, not from the ticking.
    Tick(u"Audio\\Wave Audio (wav)", 1);
    Tick(u"Audio\\MPEG Audio (mp3,mp2,mpa)", 1);
    EXPECT_EQ(u"mp3;mp2;mpa;wav", m_spPage->ShowSelectedTypes());

    // The default types replace the ticks: AIFF is no default, mp3 and wav are.
    Tick(u"Audio\\AIFF Audio (aif,aiff)", 1);
    m_spPage->SelectDefaultTypes();
    const CWString strDefaults = m_spPage->ShowSelectedTypes();
    EXPECT_NE(-1, strDefaults.Find(u"mp3;mp2;mpa"));
    EXPECT_NE(-1, strDefaults.Find(u"wav"));
    // Searching for "aif" covers "aiff" as well, so one check rules out both extensions of the
    // type ticked above.
    EXPECT_EQ(-1, strDefaults.Find(u"aif"));
}

TEST_F(FileAssociationsPageTest, OKHasTheHelperMakeTheDesktopFollowTheTicks)
{
    // Starts from no ticks, so that MPEG Audio is the only type OK hands on and audio/x-wav can
    // serve as the counterexample.
    m_spPage->SelectAllTypes(false);
    Tick(u"Audio\\MPEG Audio (mp3,mp2,mpa)", 1);
    EXPECT_EQ(1, m_spPage->OnOK(0, 0));
    EXPECT_TRUE(m_astrMessages.empty());
    EXPECT_EQ("mp3;mp2;mpa", Setting(u"File Associations - Selected Media Types"));
    EXPECT_EQ("1", Setting(u"File Associations - Set"));
    EXPECT_TRUE(IsMimeTypeAssociated(u"audio/mpeg"));
    EXPECT_FALSE(IsMimeTypeAssociated(u"audio/x-wav"));
    EXPECT_NE(std::string::npos, ReadFile(GetDesktopFilePath()).find("audio/mpeg;"));

    // Unticked later: the helper gives the type back.
    auto spSecond = MakeVXWnd<CPropertiesFileAssocDlg>();
    ASSERT_TRUE(spSecond->CreatePage(VXWndRef::FromWnd(m_spParent.get())));
    // A new page has no ticks from the first one; it must find them from the associations that the
    // first OK made.
    EXPECT_EQ(u"mp3;mp2;mpa", spSecond->ShowSelectedTypes()) << "the ticks show what is ours";
    spSecond->SelectAllTypes(false);
    EXPECT_EQ(1, spSecond->OnOK(0, 0));
    EXPECT_FALSE(IsMimeTypeAssociated(u"audio/mpeg"));
    EXPECT_EQ("", Setting(u"File Associations - Selected Media Types"));
}

TEST_F(FileAssociationsPageTest, AFailedHelperIsReportedAndTheAssociationsAreNotMarkedSet)
{
    // mimeapps.list cannot be replaced: its place is a folder.
    fs::create_directories(GetMimeAppsListPath().ToUtf8());
    m_spPage->SelectAllTypes(true);
    // OnOK returns 1 here as it does on success, so its result does not tell a failed helper. The
    // message and the missing "Set" mark do.
    EXPECT_EQ(1, m_spPage->OnOK(0, 0));
    // Asserted, not just expected, because the next line reads element 0.
    ASSERT_EQ(1U, m_astrMessages.size());
    EXPECT_EQ("The file associations could not be changed.", m_astrMessages[0]);
    EXPECT_EQ("", Setting(u"File Associations - Set"));
}

} // namespace

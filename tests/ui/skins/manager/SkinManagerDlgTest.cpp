/*
 * Runs the skin manager as a real modal dialog over three small skins written to the test's home
 * folder. DoModal() blocks until the dialog closes, so each test first posts a function to the UI
 * thread; the dialog's own message loop runs it. That function works the controls, records what it
 * sees and ends with a click on OK, and the checks on the records follow after DoModal() returns.
 * Message boxes are answered with Yes and their texts kept in m_astrBoxes.
 */
#include "ui/skins/manager/SkinManagerDlg.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/controls/Button.h"
#include "platform/controls/ListBox.h"
#include "platform/dialogs/Dialog.h"
#include "platform/window/Compositor.h"
#include "platform/window/Message.h"
#include "platform/window/Paint.h"
#include "platform/window/UiThread.h"
#include "platform/window/Window.h"
#include "support/HalvoraTest.h"
#include "system/net/HelpTopics.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/Image.h"
#include "system/tools/MessageBox.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/ToolsModule.h"
#include "ui/skins/selection/SkinSelection.h"

namespace fs = std::filesystem;

namespace {

constexpr int kListId = 1245;
constexpr int kApplyId = 1122;
constexpr int kDeleteId = 1242;

class CSkinManagerDlgTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        ASSERT_TRUE(AttachUiThread());
        SetSkinsRootForTest(CWString::FromUtf8((HomePath() / "program").string()));
        // Answering Yes lets a confirmed delete go ahead, while the stored text shows which
        // question or refusal was raised.
        SetMessageBoxResponder([this](const SMessageBoxRequest& request) {
            m_astrBoxes.push_back(CWString(request.m_strText).ToUtf8());
            SMessageBoxAnswer answer;
            answer.m_nResult = IDYES;
            return answer;
        });
        // The dialog lists these as rows 0, 1 and 2, and the tests pick skins by those numbers.
        for (const char* pszName : {"Amber", "Birch", "Cedar"}) {
            const fs::path folder = HomePath() / "program" / "MiniSkins" / pszName;
            fs::create_directories(folder);
            std::ofstream(folder / "main.xml")
                << "<ZNS Version=\"1.0\"><Skin Name=\"" << pszName << "\" Author=\"Ana\"/></ZNS>";
        }
        SetCurrentSkinPath(eSkinKindMini, CWString::FromUtf8((HomePath() / "program/MiniSkins/Birch/").string()));
        CSettingsKey key;
        ASSERT_TRUE(key.Open(kPreferencesKeyName, kSettingsCreate));
        // Makes the dialog open on the mini skins, the kind these three folders belong to.
        ASSERT_TRUE(key.WriteInt(u"SkinmanLastTab", 1));
    }
    void TearDown() override
    {
        // The responder captured this fixture, so it is removed before the fixture goes.
        SetMessageBoxResponder(nullptr);
        SetSkinsRootForTest(CWString());
        DetachUiThread();
        CHalvoraTest::TearDown();
    }
    static int SelectedRow(HWND hDialog)
    {
        return static_cast<int>(::SendMessageW(::GetDlgItem(hDialog, kListId), LB_GETCURSEL, 0, 0));
    }
    // LB_SETCURSEL does not notify the dialog. The Delete and Apply buttons must therefore act on
    // the row that is selected when they are clicked.
    static void Select(HWND hDialog, int nRow)
    {
        ::SendMessageW(::GetDlgItem(hDialog, kListId), LB_SETCURSEL, static_cast<WPARAM>(nRow), 0);
    }
    // The message is sent and not posted, so the button's handler, including any message box it
    // raises, has finished when this returns.
    static void Click(HWND hDialog, int nId) { ::SendMessageW(::GetDlgItem(hDialog, nId), BM_CLICK, 0, 0); }

    std::vector<std::string> m_astrBoxes;
};

TEST_F(CSkinManagerDlgTest, TheLastTabOpensOnTheCurrentSkinAndDeletesAreRefusedOrConfirmed)
{
    // Birch has only a GIF preview, which the picture shows.
    std::unique_ptr<CVXImage> spPicture = CreateVXImage();
    // PNG data is saved under a .gif name, so the preview has to recognise the format by content.
    // If no picture can be made here, the preview checks are left out.
    const bool bPicture = spPicture && spPicture->CreateBlank(40, 20, RGB(200, 10, 10), 255) &&
                          spPicture->SavePng((HomePath() / "program/MiniSkins/Birch/TheSkin.gif").u16string());
    int nPreviewWidth = 0;
    CSkinManagerDlg dialog;
    // Differs from LB_ERR, which is -1, so a function that never ran can be told from a list with
    // no selection.
    int nSelectedAtOpen = -2;
    int nKindAtOpen = -1;
    // Captures locals by reference, which holds because DoModal() below runs it before this test
    // returns.
    EXPECT_TRUE(PostToUiThread([&] {
        const HWND hDialog = ::FindWindowW(nullptr, u"Skin Manager");
        ASSERT_NE(nullptr, hDialog);
        ::RedrawWindow(hDialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        const fs::path shot = HomePath() / "skin-manager.png";
        // The picture is copied out only when the environment variable names a folder; otherwise
        // it stays in the test's home.
        if (CCompositor::Get().SaveWindowPng(hDialog, shot.string()))
            if (const char* pszKeep = std::getenv("HALVORA_KEEP_SCREENSHOTS"))
                fs::copy_file(shot, fs::path(pszKeep) / shot.filename(), fs::copy_options::overwrite_existing);
        nKindAtOpen = dialog.GetKind();
        nSelectedAtOpen = SelectedRow(hDialog);
        ASSERT_NE(nullptr, dialog.GetPreview());
        if (bPicture) {
            ASSERT_NE(nullptr, dialog.GetPreview()->GetImage()) << "Birch's TheSkin.gif";
            nPreviewWidth = dialog.GetPreview()->GetImage()->GetWidth();
        }
        // The skin in use stays; another one goes after the question.
        Click(hDialog, kDeleteId);
        // The click before this one found Birch, the skin in use, still selected and was refused.
        // Cedar is row 2; deleting it leaves Amber at row 0 for the apply step.
        Select(hDialog, 2);
        Click(hDialog, kDeleteId);
        // Applying the first makes it the mini skin.
        Select(hDialog, 0);
        Click(hDialog, kApplyId);
        Click(hDialog, IDOK);
    }));
    EXPECT_EQ(IDOK, dialog.DoModal());
    EXPECT_EQ(eSkinKindMini, nKindAtOpen) << "the tab used last time";
    EXPECT_EQ(1, nSelectedAtOpen) << "the current skin, Birch, is selected";
    if (bPicture)
        EXPECT_EQ(40, nPreviewWidth);
    // One refusal and one question: applying a skin and closing with OK raise no box. The exact
    // count also makes the two indexes below valid.
    ASSERT_EQ(2u, m_astrBoxes.size());
    EXPECT_EQ("Cannot delete currently selected skin.", m_astrBoxes[0]);
    EXPECT_EQ("Are you sure you want to delete the skin 'Cedar'", m_astrBoxes[1]);
    EXPECT_FALSE(fs::exists(HomePath() / "program/MiniSkins/Cedar"));
    EXPECT_TRUE(fs::exists(HomePath() / "program/MiniSkins/Birch"));
    // The path is kept with its closing slash, in the same form as the one set in SetUp().
    EXPECT_EQ(CWString::FromUtf8((HomePath() / "program/MiniSkins/Amber/").string()),
              GetCurrentSkinPath(eSkinKindMini));
}

TEST_F(CSkinManagerDlgTest, TheContactLinkFollowsTheSelectedSkinAndHelpOpensItsTopic)
{
    // Overwrites a skin's main.xml, so it has to run before the dialog reads the skins.
    const auto WriteSkin = [this](const char* pszName, const char* pszContact) {
        std::ofstream(HomePath() / "program" / "MiniSkins" / pszName / "main.xml")
            << "<ZNS Version=\"1.0\"><Skin Name=\"" << pszName << "\" " << pszContact << "/></ZNS>";
    };
    WriteSkin("Amber", "WebSite=\"https://amber.example/\" EMail=\"ana@amber.example\"");
    WriteSkin("Birch", "EMail=\"ana@birch.example\"");
    WriteSkin("Cedar", "");
    // Starts from fresh product information, and the reset at the end keeps the strings loaded
    // here away from later tests.
    CToolsModule::ResetForTests();
    CProductInfo* pInfo = GetProductInfo(1);
    ASSERT_NE(nullptr, pInfo);
    // String 6 is what the dialog returns as its download address.
    ASSERT_TRUE(pInfo->LoadText(u"<ProductDefinition version=\"1\"><Strings>"
                                u"<String id=\"6\">https://skins.example/</String>"
                                u"<String id=\"13\">https://help.example/?&amp;command=&amp;</String>"
                                u"</Strings></ProductDefinition>"));
    std::vector<std::string> astrHelp;
    // Catches the address in place of opening it. The opener refers to a local vector, so it is
    // removed as soon as the dialog has closed.
    SetHelpAddressOpener([&astrHelp](const CWString& strAddress) {
        astrHelp.push_back(strAddress.ToUtf8());
        return true;
    });
    // Address and link state are copied while the dialog is open, because its controls are gone
    // once DoModal() returns.
    struct SSeen {
        std::string strAddress;
        bool bEnabled;
    };
    std::vector<SSeen> aSeen;
    CWString strDownload;
    CSkinManagerDlg dialog;
    EXPECT_TRUE(PostToUiThread([&] {
        const HWND hDialog = ::FindWindowW(nullptr, u"Skin Manager");
        ASSERT_NE(nullptr, hDialog);
        for (int nRow = 0; nRow < 3; ++nRow) {
            // Goes through the dialog's own method and not the list box message, since the contact
            // link must be updated with the row.
            dialog.SelectRow(nRow);
            aSeen.push_back({dialog.GetContactAddress().ToUtf8(), ::IsWindowEnabled(::GetDlgItem(hDialog, 1693)) != 0});
        }
        strDownload = dialog.GetDownloadAddress();
        // 9 is IDHELP, the standard id of a Help button.
        Click(hDialog, 9);
        Click(hDialog, IDOK);
    }));
    EXPECT_EQ(IDOK, dialog.DoModal());
    SetHelpAddressOpener(nullptr);
    EXPECT_EQ(CWString(u"https://skins.example/"), strDownload) << "the product's skins page";
    ASSERT_EQ(3u, aSeen.size());
    // Amber has both a web site and an e-mail, and the site wins. Birch has an e-mail alone, which
    // gets "mailto:" in front, and Cedar has neither, so its link is disabled.
    EXPECT_EQ("https://amber.example/", aSeen[0].strAddress) << "the web site before the e-mail";
    EXPECT_TRUE(aSeen[0].bEnabled);
    EXPECT_EQ("mailto:ana@birch.example", aSeen[1].strAddress);
    EXPECT_TRUE(aSeen[1].bEnabled);
    EXPECT_EQ("", aSeen[2].strAddress);
    EXPECT_FALSE(aSeen[2].bEnabled) << "no address, no link";
    // Without this check, two empty addresses would count as equal below.
    ASSERT_FALSE(GetHelpTopicAddress(40).IsEmpty());
    ASSERT_EQ(1u, astrHelp.size());
    EXPECT_EQ(GetHelpTopicAddress(40).ToUtf8(), astrHelp[0]);
    CToolsModule::ResetForTests();
}

} // namespace

// Web links: the six defaults offered by media type, the address built for the current file,
// "links.xml" byte for byte and read back in its variants, only web addresses opened, and the
// link editor: renaming in place, moving, pasting, resetting and saving only on OK.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../../ui/framework/KitTestSupport.h"
#include "app/core/Factory.h"
#include "app/core/HVCore.h"
#include "dialogs/links/LinkManager.h"
#include "dialogs/links/LinkManagerDlg.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "system/modules/IToolsMessageBox.h"
#include "system/settings/Preferences.h"
#include "system/tools/MessageBox.h"
#include "ui/framework/controls/EditClipboard.h"
#include "ui/main/viewinfo/HVViewInfo.h"

namespace fs = std::filesystem;

namespace {

// Each test runs against a real core and a library in the test's own home folder. Message boxes
// and opened links go to hooks that append to m_aBoxes and m_aShown, so a test can count and
// compare them without a window waiting for a person.
class LinkManagerTest : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first, then the preferences key, then the core and last the
        // library, whose folder is made before LoadLibrary is given it. The ASSERTs leave SetUp at
        // the first failure, so the hooks below are installed only over a loaded library.
        kit_test::CKitTest::SetUp();
        ASSERT_TRUE(OpenPreferencesKey());
        g_pCore.Reset(new CHVPlayerAppCore);
        ASSERT_TRUE(g_pCore->Create());
        const fs::path pathLibrary = HomePath() / "Library";
        fs::create_directories(pathLibrary);
        ASSERT_EQ(eLibraryLoaded, g_pCore->GetDBCore()->LoadLibrary(
                                      u"Main", CWString::FromUtf8(pathLibrary.string() + "/"), false, -1));
        SetMessageBoxResponder([this](const SMessageBoxRequest& request) {
            m_aBoxes.push_back(request.m_strText);
            SMessageBoxAnswer answer = DefaultMessageBoxAnswer(request);
            answer.m_nResult = m_nAnswer;
            return answer;
        });
        SetLinkViewShower([this](CHVViewInfo& viewInfo, bool bNewTab) {
            m_aShown.push_back(viewInfo.GetString(u"URL").ToUtf8() + (bNewTab ? " new" : " here") + " " +
                               viewInfo.GetString(u"Display Name").ToUtf8());
            return true;
        });
    }
    void TearDown() override
    {
        // Both hooks capture this fixture, so they are removed before it goes and before the core
        // is destroyed; a box raised while closing down then no longer reaches m_aBoxes.
        SetLinkViewShower(nullptr);
        SetMessageBoxResponder(nullptr);
        DestroyHVCore();
        ResetFactoryMakers();
        ClosePreferencesKey();
        kit_test::CKitTest::TearDown();
    }

    static int AddFile(const char16_t* pszName, const char16_t* pszArtist, const char16_t* pszType)
    {
        CMediaFile* pFile = GetHVDB()->GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
        pFile->SetString(u"Name", pszName, false);
        pFile->SetString(u"Artist", pszArtist, false);
        pFile->SetString(u"Media Type", pszType, false);
        return pFile->GetKey();
    }
    static std::string Offered(const CMediaInfoArray& files)
    {
        // A new manager on each call picks up what links.xml holds at that moment, or the defaults
        // when there is no file. The names are joined in the order of the returned indices, so the
        // expected strings check the order as well as the choice.
        const CLinkManager manager;
        std::vector<int> anIndices;
        manager.GetLinksForFiles(files, anIndices);
        std::string strNames;
        for (const int n : anIndices)
            strNames += (strNames.empty() ? "" : ",") + manager.GetLinks().GetLink(n)->GetName().ToUtf8();
        return strNames;
    }
    fs::path LinksFile() const { return HomePath() / "Library" / "links.xml"; }
    std::string ReadLinksFile() const
    {
        std::ifstream in(LinksFile(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void WriteLinksFile(const std::string& strBytes) const { std::ofstream(LinksFile(), std::ios::binary) << strBytes; }

    std::vector<std::u16string> m_aBoxes;
    std::vector<std::string> m_aShown;
    // Read when a box appears and not when the hook is installed, so a test can change the answer
    // between two calls.
    int m_nAnswer = IDYES;
};

TEST_F(LinkManagerTest, TheDefaultsAreOfferedByMediaTypeAndBuildTheAddressOfTheCurrentFile)
{
    CMediaInfoArray audio(GetHVDB());
    audio.Append(AddFile(u"So What", u"Miles Davis", u"Audio"));
    CMediaInfoArray video(GetHVDB());
    video.Append(AddFile(u"Metropolis", u"Fritz Lang", u"Video"));
    CMediaInfoArray image(GetHVDB());
    image.Append(AddFile(u"Beach", u"", u"Image"));
    EXPECT_EQ("Google,Images,Wiki,YouTube", Offered(audio));
    EXPECT_EQ("Google,IMDB,Rotten Tomatoes", Offered(video));
    EXPECT_EQ("", Offered(image));
    // A large selection whose only audio file comes last.
    CMediaInfoArray many(GetHVDB());
    // The same image key goes in 300 times, and an image alone is offered nothing. The audio links
    // can therefore come only from the 301st entry, which a check of just the first files would
    // not reach.
    for (int i = 0; i < 300; ++i)
        many.Append(image.GetKeyAt(0));
    many.Append(audio.GetKeyAt(0));
    EXPECT_EQ("Google,Images,Wiki,YouTube", Offered(many));
    EXPECT_FALSE(fs::exists(LinksFile())) << "the defaults reach the file only through the editor";

    const CLinkManager manager;
    const CLink& google = *manager.GetLinks().GetLink(0);
    EXPECT_EQ("https://www.google.com", google.GetBaseUrl().ToUtf8());
    // An audio file is looked up by its artist, any other by its name, hex-encoded in "q".
    EXPECT_EQ("https://www.google.com/search?q=Miles%20Davis", CLinkManager::GetLinkAddress(google, audio).ToUtf8());
    EXPECT_EQ("https://www.google.com/search?q=Metropolis", CLinkManager::GetLinkAddress(google, video).ToUtf8());
    // Index 2 is Wiki in the default order. Its address goes on after the search term, so the term
    // has to be put in the middle, with its space as %20.
    EXPECT_EQ("https://en.wikipedia.org/wiki/Special:Search?search=Miles%20Davis&go=Go",
              CLinkManager::GetLinkAddress(*manager.GetLinks().GetLink(2), audio).ToUtf8());
    // No file, or one no longer in the library: the base address.
    EXPECT_EQ("https://www.google.com", CLinkManager::GetLinkAddress(google, CMediaInfoArray(GetHVDB())).ToUtf8());
    CMediaInfoArray gone(GetHVDB());
    gone.Append(987654);
    EXPECT_EQ("https://www.google.com", CLinkManager::GetLinkAddress(google, gone).ToUtf8());
}

TEST_F(LinkManagerTest, LinksOpenInTheProgramOrTheBrowserAndOnlyWebAddressesOpen)
{
    CMediaInfoArray audio(GetHVDB());
    audio.Append(AddFile(u"So What", u"Miles", u"Audio"));
    const CLinkManager manager;
    CLink link(u"https://example.org", u"https:////example.org//?a=[Search]", u"Example", CWString());
    EXPECT_EQ(1, manager.RunLink(link, audio, 0));
    // With 0 as the last argument the link's own Action decides; 1 asks for a new tab though the
    // Action does not.
    EXPECT_EQ(1, manager.RunLink(link, audio, 1));
    link.SetInt(u"Action", eLinkOpenNewTab);
    EXPECT_EQ(1, manager.RunLink(link, audio, 0));
    const std::vector<std::string> aExpected = {"https://example.org/?a=Miles here Example",
                                                "https://example.org/?a=Miles new Example",
                                                "https://example.org/?a=Miles new Example"};
    EXPECT_EQ(aExpected, m_aShown);

    // A link that builds a local file or a program's address opens nothing, in no form.
    for (const int nAction : {eLinkOpenInside, eLinkOpenExternal, eLinkOpenNewTab}) {
        CLink local(u"file:///etc/passwd", u"file:////////etc//[Search]", u"Local", CWString());
        local.SetInt(u"Action", nAction);
        EXPECT_EQ(0, manager.RunLink(local, audio, 0)) << nAction;
        EXPECT_EQ(0, manager.RunLink(local, CMediaInfoArray(GetHVDB()), 0)) << nAction;
    }
    EXPECT_EQ(3U, m_aShown.size());
    // The expected text ends in a bar because the number 3, past the last action, gives an empty
    // text.
    EXPECT_EQ(
        "Open inside program|Open in external browser|Open in new tab|",
        (GetLinkActionText(0) + u"|" + GetLinkActionText(1) + u"|" + GetLinkActionText(2) + u"|" + GetLinkActionText(3))
            .ToUtf8());
}

TEST_F(LinkManagerTest, TheLinksFileIsWrittenByteForByteAndReadInItsVariants)
{
    CLinkManager manager;
    manager.GetLinks().RemoveAll();
    // pLink is handed to the manager's list and not deleted here. It is read again in the last
    // comparison with the reread link, so manager must outlive that line.
    CLink* pLink = new CLink(u"https://a.example", u"https:////a.example//?q=[Search]", u"A & B",
                             u"[Media Type]=[Audio]");
    pLink->SetInt(u"Action", eLinkOpenExternal);
    (void)manager.GetLinks().Add(pLink);
    ASSERT_TRUE(manager.Save());
    // Details that a change to the writer could easily upset: "Version" has a capital on Links but
    // not on Link, a line break follows the declaration and the opening Link tag, "&" is escaped,
    // the Action is stored as its number and the doubled slashes are kept.
    const std::string strExpected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\r\n<Links Version=\"1.1\">"
        "<Link version=\"1.1\">\r\n<Item Name=\"Name\">A &amp; B</Item><Item Name=\"Filter\">[Media Type]=[Audio]"
        "</Item><Item Name=\"Action\">1</Item><Item Name=\"Base URL\">https://a.example</Item>"
        "<Item Name=\"Search URL\">https:////a.example//?q=[Search]</Item></Link></Links>";
    EXPECT_EQ(strExpected, ReadLinksFile());
    const CLinkManager reread;
    ASSERT_EQ(1, reread.GetLinks().GetCount());
    EXPECT_TRUE(reread.GetLinks().GetLink(0)->IsEqual(*pLink));

    // A lower-case version attribute, a link of another version skipped, ANSI text.
    WriteLinksFile("<?xml version=\"1.0\"?>\r\n<Links version=\"1.10\"><Link version=\"2.0\">\r\n"
                   "<Item Name=\"Name\">Old</Item></Link><Link version=\"1.1\">\r\n<Item Name=\"Name\">Caf\xE9</Item>"
                   "</Link><Link version=\"1.1\"></Link></Links>");
    const CLinkManager variants;
    // Of three links one remains: version 2.0 is skipped, the empty link adds nothing, and "1.10"
    // on the root is taken as 1.1. The byte E9 before "<" is not valid UTF-8, yet it must arrive
    // as the accented letter.
    ASSERT_EQ(1, variants.GetLinks().GetCount());
    EXPECT_EQ(u"Caf\u00E9", variants.GetLinks().GetLink(0)->GetName());

    // Damaged or of another version: the six defaults, and the file stays as it was.
    for (const std::string& strBad :
         {std::string("<Links Version=\"1.1\"><Link"), std::string("<Links Version=\"1.2\"/>"),
          std::string("<Other Version=\"1.1\"/>")}) {
        WriteLinksFile(strBad);
        // The temporary manager reads the file again for each damaged text. The comparison after
        // it shows that falling back to the defaults does not write them over the user's file.
        EXPECT_EQ(6, CLinkManager().GetLinks().GetCount()) << strBad;
        EXPECT_EQ(strBad, ReadLinksFile());
    }
}

TEST_F(LinkManagerTest, TheEditorRenamesInPlaceMovesPastesAndSavesOnlyOnOK)
{
    WriteLinksFile("<Links Version=\"1.1\"></Links>");
    auto spDialog = MakeVXWnd<CLinkManagerDlg>();
    ASSERT_TRUE(spDialog->Create(false, VXWndRef(), VXSize(680, 470)));
    VXListEditor* pEditor = spDialog->GetListEditor();
    ASSERT_NE(nullptr, pEditor);
    // A valid file without links is an empty list and does not bring the defaults back; those
    // appear only when the file is absent or cannot be used.
    EXPECT_EQ(0, spDialog->GetCount(pEditor));

    // Buttons that need a link say so.
    spDialog->OnCopyLink();
    ASSERT_EQ(1U, m_aBoxes.size());
    EXPECT_EQ(u"Please select a link.", m_aBoxes[0]);

    pEditor->ExecuteCommand(u"Add...", VXRect());
    pEditor->ExecuteCommand(u"Add...", VXRect());
    ASSERT_EQ(2, spDialog->GetCount(pEditor));
    EXPECT_EQ(1, pEditor->GetSelectedIndex());
    spDialog->SetNameText(u"Second");
    EXPECT_EQ(u"Second", spDialog->GetText(pEditor, 1));
    spDialog->GetSelectedLink(false)->SetString(u"Filter", u"[Genre]=[Jazz]");

    // Moving keeps every property, the filter too.
    pEditor->ExecuteCommand(u"Move Up", VXRect());
    EXPECT_EQ(u"Second", spDialog->GetText(pEditor, 0));
    EXPECT_EQ(u"[Genre]=[Jazz]", spDialog->GetManager().GetLinks().GetLink(0)->GetFilter());
    EXPECT_EQ(u"Second", spDialog->GetNameText());

    // Copy and paste: the selected link takes the pasted one's properties; junk is refused.
    spDialog->OnCopyLink();
    pEditor->ExecuteCommand(u"Move Down", VXRect());
    ASSERT_EQ(1, pEditor->GetSelectedIndex());
    // Move Down put Second back at index 1, with the untouched link at 0. These two calls select
    // row 0 and tell the dialog of it, which the name New Link confirms; the paste then has a
    // different link to overwrite.
    pEditor->FillList(1, 0);
    spDialog->OnSelectionChanged(pEditor, 0);
    EXPECT_EQ(u"New Link", spDialog->GetNameText());
    spDialog->OnPasteLink();
    EXPECT_EQ(u"Second", spDialog->GetText(pEditor, 0));
    EXPECT_EQ(u"Second", spDialog->GetNameText());
    // Well-formed XML, but of link version 1.0 where the links here are 1.1, so the paste must be
    // refused and leave the selected row alone.
    ASSERT_TRUE(PutEditTextOnClipboard(nullptr, u"<Link version=\"1.0\"><Item Name=\"Name\">X</Item></Link>"));
    m_aBoxes.clear();
    spDialog->OnPasteLink();
    ASSERT_EQ(1U, m_aBoxes.size());
    EXPECT_EQ(u"Clipboard does not contain a valid link.", m_aBoxes[0]);
    EXPECT_EQ(u"Second", spDialog->GetText(pEditor, 0));

    // Reset, refused and then agreed, changes only the dialog's links.
    m_nAnswer = IDNO;
    spDialog->OnResetLinks();
    EXPECT_EQ(2, spDialog->GetCount(pEditor));
    m_nAnswer = IDYES;
    spDialog->OnResetLinks();
    EXPECT_EQ(6, spDialog->GetCount(pEditor));
    EXPECT_EQ("<Links Version=\"1.1\"></Links>", ReadLinksFile());
    spDialog->OnOK();
    EXPECT_EQ(6, CLinkManager().GetLinks().GetCount());
    EXPECT_NE(std::string::npos, ReadLinksFile().find("Rotten Tomatoes"));
}

TEST_F(LinkManagerTest, AFailedSaveIsReportedAndTheDialogStaysOpen)
{
    auto spDialog = MakeVXWnd<CLinkManagerDlg>();
    ASSERT_TRUE(spDialog->Create(false, VXWndRef(), VXSize(680, 470)));
    // Made after the dialog has loaded its links, so only the save meets the folder.
    fs::create_directories(LinksFile()); // a folder where the file should go
    spDialog->OnOK();
    ASSERT_EQ(1U, m_aBoxes.size());
    // rfind with position 0 looks only at the start, so 0 means that the box begins with this
    // text; what follows it is left open.
    EXPECT_EQ(0U, m_aBoxes[0].rfind(u"The links could not be saved:", 0));
    EXPECT_NE(nullptr, spDialog->GetHwnd());
    spDialog->OnCancel();
}

} // namespace

// Input and DSP plug-ins through the helper program: registration writes an entry per file
// extension (or one DSP entry) and an uninstall record that removes them again; the input and
// DSP pages show what the plug-in says and run its dialogs, and a plug-in that crashes in one
// only brings a message.

#include "automation/plugins/ClassicPlugins.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "automation/plugins/PluginInstall.h"
#include "automation/plugins/PluginPages.h"
#include "platform/controls/Button.h"
#include "platform/dialogs/Dialog.h"
#include "platform/window/Message.h"
#include "platform/window/UiThread.h"
#include "platform/window/Window.h"
#include "support/HalvoraTest.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/MessageBox.h"
#include "ui/framework/HiddenWnd.h"

namespace fs = std::filesystem;

namespace {

// Registers the test libraries, then checks what reached the settings store or what a dialog page
// shows. Two records collect side effects over a test: m_astrBoxes takes the text of message boxes
// through the responder, and the file m_dialogs, whose path travels in an environment variable,
// takes a line for a plug-in dialog that ran. Neither is emptied between steps, so a check either
// clears the boxes first or compares the whole text so far. The base SetUp has to come first
// because HomePath() supplies the folder, and the UI thread is attached before a page or the
// hidden parent is made.
class ClassicPluginsTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        ASSERT_TRUE(AttachUiThread());
        m_dialogs = HomePath() / "dialogs.txt";
        // A child process inherits the environment as it stands when it starts, so the variable is
        // set here, before a test registers or opens a plug-in.
        setenv("HALVORA_TEST_PLUGIN_DIALOGS", m_dialogs.c_str(), 1);
        // Returning a default answer lets a box close without a user; its text is kept for
        // comparison.
        SetMessageBoxResponder([this](const SMessageBoxRequest& request) {
            m_astrBoxes.push_back(CWString(request.m_strText).ToUtf8());
            return SMessageBoxAnswer{};
        });
    }
    void TearDown() override
    {
        // The responder captures this fixture, so it has to be taken out before the object dies.
        SetMessageBoxResponder(nullptr);
        unsetenv("HALVORA_TEST_PLUGIN_DIALOGS");
        DetachUiThread();
        CloseSettingsRegistry();
        CHalvoraTest::TearDown();
    }
    static CWString Read(const CWString& strKey, const char16_t* pszValue)
    {
        CSettingsKey key;
        return OpenSettingsKey(strKey, key) ? key.ReadString(pszValue, u"<none>") : CWString(u"<no store>");
    }
    // Reads the file afresh at every call and returns its whole content; a file that does not
    // exist yet gives an empty string.
    std::string Dialogs() const
    {
        std::ifstream file(m_dialogs);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    // Makes the hidden window at the first call and reuses it afterwards. EXPECT is used because
    // an ASSERT cannot return from a function that has a result.
    CWnd* Parent()
    {
        if (!m_parent.GetHwnd())
            EXPECT_TRUE(m_parent.CreateHidden());
        return CWnd::FromHandle(m_parent.GetHwnd());
    }
    // Sends the button's notification straight to the page, so the handler runs even if the button
    // is disabled, and has finished when this returns.
    static void Click(CDialog& page, int nId)
    {
        (void)::SendMessageW(page.GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(nId, BN_CLICKED),
                             reinterpret_cast<LPARAM>(::GetDlgItem(page.GetSafeHwnd(), nId)));
    }
    static bool Enabled(CDialog& page, int nId) { return ::IsWindowEnabled(::GetDlgItem(page.GetSafeHwnd(), nId)); }
    // Text longer than 511 characters is cut, as the last place is needed for the terminator.
    static CWString Field(CDialog& page, int nId)
    {
        char16_t szText[512] = {};
        ::GetDlgItemTextW(page.GetSafeHwnd(), nId, szText, 512);
        return szText;
    }

    fs::path m_dialogs;
    std::vector<std::string> m_astrBoxes;
    VXHiddenWnd m_parent;
};

TEST_F(ClassicPluginsTest, EachKindRegistersItsEntriesAndItsUninstallRecord)
{
    struct SCase {
        const char* pszLibrary;
        int nResult;
        std::vector<std::pair<CWString, CWString>> aEntries; // key, its "File Description" or "Description"
        const char16_t* pszName;
        // Expected values of the uninstall record in order: index 0 is compared with the value
        // named "0", and so on. A value is a K followed by the key path, and the extension
        // registered last comes first.
        std::vector<CWString> aRecord;
    };
    // The visualization library is the odd case: it gives result 1 yet has no name, entries or
    // record to check.
    const std::vector<SCase> aCases = {
        {HALVORA_TEST_PLUGIN_OWN_SOURCE,
         1,
         {{u"Plugins\\Input\\tst", u"Test Files"}, {u"Plugins\\Input\\tsx", u"Other Files"}},
         u"Test Source",
         {u"KPlugins\\Input\\tsx", u"KPlugins\\Input\\tst"}},
        {HALVORA_TEST_PLUGIN_CLASSIC_INPUT,
         1,
         {{u"Plugins\\Input\\cla", u"Classic Files"}, {u"Plugins\\Input\\clb", u"Classic Files"}},
         u"Classic Test Input",
         {u"KPlugins\\Input\\clb", u"KPlugins\\Input\\cla"}},
        {HALVORA_TEST_PLUGIN_CLASSIC_DSP,
         1,
         {{u"Plugins\\DSP\\Test DSP", u"Test DSP"}},
         u"Test DSP",
         {u"KPlugins\\DSP\\Test DSP"}},
        {HALVORA_TEST_PLUGIN_CLASSIC_VIS, 1, {}, u"", {}},
    };
    for (const SCase& test : aCases) {
        // A new installer per library keeps the name of one from being written for the next.
        ClassicPluginInstaller installer;
        const CWString strPath = CWString::FromUtf8(test.pszLibrary);
        EXPECT_EQ(test.nResult, RegisterClassicPlugin(installer, strPath, 1)) << test.pszLibrary;
        EXPECT_EQ(CWString(test.pszName), installer.GetName()) << test.pszLibrary;
        for (const auto& entry : test.aEntries) {
            // The kind is read from the key path: "Plugins\DSP\Test DSP" contains DSP at index 8,
            // while the input paths do not contain it. DSP entries keep their text under another
            // value name and are not checked for "Name".
            const bool bDsp = entry.first.Find(u"DSP") >= 0;
            EXPECT_EQ(entry.second, Read(entry.first, bDsp ? u"Description" : u"File Description"))
                << entry.first.ToUtf8();
            EXPECT_EQ(strPath, Read(entry.first, u"Path")) << entry.first.ToUtf8();
            if (!bDsp)
                EXPECT_EQ(CWString(test.pszName), Read(entry.first, u"Name")) << entry.first.ToUtf8();
        }
        for (size_t i = 0; i < test.aRecord.size(); ++i)
            EXPECT_EQ(test.aRecord[i], Read(CWString(kUninstallKey) + u"\\" + test.pszName,
                                            CWString::FormatNew(u"%d", static_cast<int>(i)).GetString()))
                << test.pszLibrary;
        // Running the record must empty the entries checked just above; a case without a record
        // has nothing to run.
        if (!test.aRecord.empty()) {
            (void)RunUninstallRecords(test.pszName);
            for (const auto& entry : test.aEntries)
                EXPECT_EQ(u"<none>", Read(entry.first, u"Path")) << "uninstalled: " << entry.first.ToUtf8();
        }
    }
    EXPECT_TRUE(m_astrBoxes.empty()) << "quiet";

    // Not quiet: what could not be installed says why; a given name is the one written.
    const fs::path text = HomePath() / "notes.so";
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the file is tried as a library.
    std::ofstream(text) << "not a library";
    ClassicPluginInstaller installer;
    EXPECT_EQ(0, RegisterClassicPlugin(installer, CWString::FromUtf8(text.string()), 0));
    // Result 1 goes together with a message here, so the result alone does not tell that something
    // was installed.
    EXPECT_EQ(1, RegisterClassicPlugin(installer, CWString::FromUtf8(HALVORA_TEST_PLUGIN_CLASSIC_VIS), 0));
    EXPECT_EQ((std::vector<std::string>{"Cannot load plug-in.\r\n\r\n" + text.string(),
                                        "Winamp 2.x visualization plug-ins are not supported."}),
              m_astrBoxes);
    // Set before registering, this name takes the place of the plug-in's own "Classic Test Input",
    // in the entry as well as in the key of the uninstall record.
    installer.SetName(u"Packaged");
    ASSERT_EQ(1, RegisterClassicPlugin(installer, CWString::FromUtf8(HALVORA_TEST_PLUGIN_CLASSIC_INPUT), 1));
    EXPECT_EQ(u"Packaged", Read(u"Plugins\\Input\\cla", u"Name"));
    // Two extensions are recorded, the later one first: clb is value "0", so cla is found under
    // "1".
    EXPECT_EQ(u"KPlugins\\Input\\cla", Read(u"Plugins\\Uninstall\\Packaged", u"1"));
}

TEST_F(ClassicPluginsTest, PagesShowThePluginAndACrashInItsDialogOnlyBringsAMessage)
{
    // Separate installers let the three plug-ins keep their own names, which the pages below look
    // up.
    ClassicPluginInstaller own, classic, dsp;
    ASSERT_EQ(1, RegisterClassicPlugin(own, CWString::FromUtf8(HALVORA_TEST_PLUGIN_OWN_SOURCE), 1));
    ASSERT_EQ(1, RegisterClassicPlugin(classic, CWString::FromUtf8(HALVORA_TEST_PLUGIN_CLASSIC_INPUT), 1));
    ASSERT_EQ(1, RegisterClassicPlugin(dsp, CWString::FromUtf8(HALVORA_TEST_PLUGIN_CLASSIC_DSP), 1));

    CPluginsInputDlg ownPage;
    ownPage.SetPluginName(u"Test Source");
    ASSERT_TRUE(ownPage.CreatePage(Parent()));
    EXPECT_EQ(u"tst;Test Files;tsx;Other Files", Field(ownPage, kPageFileTypesId));
    EXPECT_EQ(u"Test Source", Field(ownPage, kPageDescriptionId));
    EXPECT_TRUE(Enabled(ownPage, kPageAboutId));
    EXPECT_FALSE(Enabled(ownPage, kPageConfigureId));
    Click(ownPage, kPageAboutId);
    // The button is disabled, but the direct command still reaches the handler, which answers with
    // a message and adds no line to the dialog file.
    Click(ownPage, kPageConfigureId);
    EXPECT_EQ("own about\n", Dialogs());
    EXPECT_EQ((std::vector<std::string>{"'Test Source' plug-in doesn't have any configuration."}), m_astrBoxes);
    // Cleared so that the next comparison sees just the message of the crashing dialog.
    m_astrBoxes.clear();

    CPluginsInputDlg classicPage;
    classicPage.SetPluginName(u"Classic Test Input");
    ASSERT_TRUE(classicPage.CreatePage(Parent()));
    EXPECT_TRUE(Enabled(classicPage, kPageAboutId));
    EXPECT_TRUE(Enabled(classicPage, kPageConfigureId));
    Click(classicPage, kPageAboutId);
    EXPECT_EQ((std::vector<std::string>{"'Classic Test Input' plug-in performed illegal operation."}), m_astrBoxes);
    Click(classicPage, kPageConfigureId);
    // The About dialog that crashed left no line, so "classic config" follows "own about"
    // directly.
    EXPECT_EQ("own about\nclassic config\n", Dialogs()) << "the page goes on working";

    CPluginsDSPDlg dspPage;
    dspPage.SetPluginName(u"Test DSP");
    ASSERT_TRUE(dspPage.CreatePage(Parent()));
    EXPECT_EQ(u"Test DSP", Field(dspPage, kPageDescriptionId));
    ASSERT_TRUE(Enabled(dspPage, kPageConfigureId));
    Click(dspPage, kPageConfigureId);
    EXPECT_EQ("own about\nclassic config\ndsp config\n", Dialogs());

    m_astrBoxes.clear();
    CPluginsInputDlg missing;
    missing.SetPluginName(u"Nobody");
    // An unknown name does not stop the page from being created: the message comes during creation
    // and the buttons stay disabled.
    ASSERT_TRUE(missing.CreatePage(Parent()));
    EXPECT_EQ((std::vector<std::string>{"Cannot find input plug-in 'Nobody'."}), m_astrBoxes);
    EXPECT_FALSE(Enabled(missing, kPageAboutId));
}

} // namespace

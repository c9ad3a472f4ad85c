// The customisation panel's editors in their windows: which editor a line gets, the external
// program's value as its editor shows and commits it, and names typed for library items.

#include "ui/fullscreen/DivantaItemEditors.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "../framework/KitTestSupport.h"
#include "app/core/HVCore.h"
#include "library/organise/BrowserScheme.h"
#include "library/root/BrowserDB.h"
#include "library/root/HVDBCore.h"
#include "platform/controls/Button.h"
#include "platform/window/UiThread.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/MessageBox.h"
#include "ui/framework/controls/ComboBox.h"
#include "ui/framework/controls/Edit.h"
#include "ui/fullscreen/DivantaCustomizePanel.h"
#include "ui/fullscreen/DivantaExecute.h"
#include "ui/fullscreen/DivantaFontDlg.h"

namespace {

// Every test drives a real customisation panel in a top-level window over a library loaded from
// the test's home folder. A test adds a line with AddByCommand, selects its row, works on the
// editor the panel then offers, and checks the entry behind the row. SetUp builds from the UI
// thread up to the panel, and TearDown undoes it in reverse, so the panel goes while the core and
// its database still exist.
class DivantaItemEditorsTest : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        CKitTest::SetUp();
        ASSERT_TRUE(AttachUiThread());
        ASSERT_TRUE(OpenPreferencesKey());
        g_pCore.Reset(new CHVCore);
        ASSERT_TRUE(g_pCore->CreateDB());
        ASSERT_EQ(eLibraryLoaded,
                  g_pCore->GetDBCore()->LoadLibrary(
                      u"Editors", CWString::FromUtf8((HomePath() / "Library").string() + "/"), false, -1));
        m_spPanel = MakeVXWnd<CDivantaCustomizePanel>();
        ASSERT_TRUE(CreateTop(m_spPanel.get(), VXRect(0, 0, 640, 300)));
    }
    void TearDown() override
    {
        // TearDown also runs after an ASSERT in SetUp has returned early, so the panel may be null
        // or may have no window.
        if (m_spPanel && m_spPanel->GetHwnd())
            m_spPanel->Destroy();
        m_spPanel.reset();
        DestroyHVCore();
        // Messages still queued are handled here, while the thread is still attached.
        Pump();
        ClosePreferencesKey();
        DetachUiThread();
        CKitTest::TearDown();
    }
    // Stands in for keystrokes: the notify flag lets the panel hear of the new text, and Pump
    // handles what that leaves queued before the caller checks. A failed ASSERT leaves only this
    // helper, not the calling test.
    static void Type(const VXWndRef& refEdit, const CWString& strText)
    {
        auto* pEdit = dynamic_cast<VXEdit*>(refEdit.GetRegisteredWnd());
        ASSERT_NE(pEdit, nullptr);
        pEdit->SetText(strText, kVXEditNotifyNow);
        Pump();
    }
    // Returns null when the row's editor is of another kind, so a null check on the result also
    // tests the kind. Fetch the editor again after selecting another row instead of keeping the
    // pointer.
    template <typename TEditor>
    TEditor* EditorOf(int nRow)
    {
        m_spPanel->SelectRow(nRow);
        return dynamic_cast<TEditor*>(m_spPanel->GetEditor());
    }

    VXWndPtr<CDivantaCustomizePanel> m_spPanel;
};

TEST_F(DivantaItemEditorsTest, EachLineGetsItsKindsEditorOrAMessage)
{
    const int nPage = m_spPanel->AddByCommand(eDivantaAddWebPage, -1);
    EXPECT_NE(EditorOf<CDivantaWebPageEditor>(nPage), nullptr);
    // Search is found by its caption, so the test does not depend on the row's position. Without a
    // match nSearch stays -1, which would select no line at all, so the ASSERT stops the test
    // first.
    int nSearch = -1;
    for (int i = 0; i < m_spPanel->GetCount(nullptr); ++i)
        if (m_spPanel->GetText(nullptr, i) == u"Search")
            nSearch = i;
    ASSERT_GE(nSearch, 0);
    auto* pMessage = EditorOf<CDivantaMessageEditor>(nSearch);
    ASSERT_NE(pMessage, nullptr);
    EXPECT_EQ(pMessage->GetMessageText(), u"This item has no configuration.");
    // Row -1 means no selection, and that too yields a message editor, told apart only by its
    // text.
    pMessage = EditorOf<CDivantaMessageEditor>(-1);
    ASSERT_NE(pMessage, nullptr);
    EXPECT_EQ(pMessage->GetMessageText(), u"No item is selected.");

    // The address typed goes to the entry at once.
    auto* pPage = EditorOf<CDivantaWebPageEditor>(nPage);
    ASSERT_NE(pPage, nullptr);
    Type(pPage->GetAddressEdit(), u"https://radio.example/");
    // A row number is not an entry index, because nested library items have rows without entries
    // of their own. The row's entryIndex leads to the entry.
    EXPECT_EQ(m_spPanel->GetEntries()[size_t(m_spPanel->GetRows()[size_t(nPage)].entryIndex)].m_strText,
              u"https://radio.example/");
}

TEST_F(DivantaItemEditorsTest, TheProgramEditorShowsTheValueAndCommitsOnlyARunnableProgram)
{
    m_spPanel->SelectRow(-1);
    const int nRow = m_spPanel->AddByCommand(eDivantaAddProgram, -1);
    // The reference is taken after the add, and nothing later in this test adds or removes an
    // entry, which could move the stored ones.
    CDivantaEntry& entry = m_spPanel->GetEntries()[size_t(m_spPanel->GetRows()[size_t(nRow)].entryIndex)];
    // A null pszValue keeps the text that AddByCommand gave the entry. In the second case
    // "(7:/bin/ls)(2:-l)" must show as /bin/ls and -l with the box checked; in the third, "(1:0)"
    // unchecks it.
    struct SCase {
        const char16_t* pszValue;
        const char16_t* pszProgram;
        const char16_t* pszArguments;
        int nChecked;
    };
    // A new program: the default path, no arguments, hidden; a value without the hide token
    // hides too.
    for (const SCase& row :
         {SCase{nullptr, kDivantaDefaultProgram, u"", 1}, SCase{u"(7:/bin/ls)(2:-l)", u"/bin/ls", u"-l", 1},
          SCase{u"(7:/bin/ls)(0:)(1:0)", u"/bin/ls", u"", 0}}) {
        // Leaving the line commits its editor first.
        m_spPanel->SelectRow(-1);
        // The value is written after the deselection, since the commit of the editor being left
        // would otherwise overwrite it. Selecting the row again then loads the new value.
        if (row.pszValue)
            entry.m_strText = row.pszValue;
        auto* pEditor = EditorOf<CDivantaProgramEditor>(nRow);
        ASSERT_NE(pEditor, nullptr);
        EXPECT_EQ(pEditor->GetProgram().GetRegisteredWnd()->GetWindowText(), row.pszProgram);
        EXPECT_EQ(pEditor->GetArguments().GetRegisteredWnd()->GetWindowText(), row.pszArguments);
        EXPECT_EQ(::SendMessageW(pEditor->GetHideBox().GetHwnd(), BM_GETCHECK, 0, 0), row.nChecked);
    }
    auto* pEditor = EditorOf<CDivantaProgramEditor>(nRow);
    ASSERT_NE(pEditor, nullptr);
    Type(pEditor->GetArguments(), u"-a \"two words\"");
    EXPECT_EQ(entry.m_strText, u"(7:/bin/ls)(0:)(1:0)") << "the value waits for the commit";
    ASSERT_TRUE(pEditor->Commit());
    // The last argument, 0, matches the hide box, still unchecked from the third case.
    EXPECT_EQ(entry.m_strText, MakeExternalProgramValue(u"/bin/ls", u"-a \"two words\"", 0));

    // A file that cannot be run is refused; the entry keeps its program.
    pEditor->GetProgram().GetRegisteredWnd()->SetWindowText(
        CWString::FromUtf8((HomePath() / "Library").string() + "/notes.txt"));
    // Commit returns true for the refused file as well, so its result does not tell whether the
    // entry changed; only the text does.
    ASSERT_TRUE(pEditor->Commit());
    EXPECT_EQ(entry.m_strText, MakeExternalProgramValue(u"/bin/ls", u"-a \"two words\"", 0));
}

// No Commit is called here: the edit's notification alone carries the name on.
TEST_F(DivantaItemEditorsTest, ANameTypedForARootLibraryItemRenamesNodeAndEntryForANestedOneOnlyTheNode)
{
    m_spPanel->SelectRow(-1);
    const int nRow = m_spPanel->AddByCommand(eDivantaAddRootLibraryItem, -1);
    auto* pRoot = EditorOf<CDivantaLibraryItemEditor>(nRow);
    ASSERT_NE(pRoot, nullptr);
    EXPECT_FALSE(pRoot->ShowsCategories()) << "a root library item has no category list";
    Type(pRoot->GetNameEdit(), u"Concerts");
    const int nEntry = m_spPanel->GetRows()[size_t(nRow)].entryIndex;
    EXPECT_EQ(m_spPanel->GetEntries()[size_t(nEntry)].m_strName, u"Concerts");
    EXPECT_EQ(m_spPanel->GetViewDatabase()->GetScheme(m_spPanel->GetRows()[size_t(nRow)].nodeId)->GetName(),
              u"Concerts");
    EXPECT_EQ(m_spPanel->GetText(nullptr, nRow), u"Concerts");

    // The row below the new root item is its first nested item, which shares the view database but
    // has no name in the entries.
    auto* pNested = EditorOf<CDivantaLibraryItemEditor>(nRow + 1);
    ASSERT_NE(pNested, nullptr);
    EXPECT_TRUE(pNested->ShowsCategories());
    Type(pNested->GetNameEdit(), u"Live");
    EXPECT_EQ(m_spPanel->GetText(nullptr, nRow + 1), u"Live");
    EXPECT_EQ(m_spPanel->GetEntries()[size_t(nEntry)].m_strName, u"Concerts");
}

TEST_F(DivantaItemEditorsTest, ConfigureAsksThePluginAndSaysWhenItHasNothingToConfigure)
{
    CSettingsKey key;
    ASSERT_TRUE(OpenSettingsKey(u"Plugins\\Divanta\\Names", key, kSettingsCreate));
    ASSERT_TRUE(key.WriteString(u"Path", CWString::FromUtf8(HALVORA_TEST_DIVANTA_NAMES)));
    std::vector<SMessageBoxRequest> aBoxes;
    // The responder records each request and answers at once, so no box waits for a user. It holds
    // aBoxes by reference and is therefore removed before the vector goes out of scope.
    SetMessageBoxResponder([&aBoxes](const SMessageBoxRequest& request) {
        aBoxes.push_back(request);
        return SMessageBoxAnswer();
    });
    const int nRow = m_spPanel->AddByCommand(eDivantaAddWebPage, -1);
    CDivantaEntry& entry = m_spPanel->GetEntries()[size_t(m_spPanel->GetRows()[size_t(nRow)].entryIndex)];
    // The web page entry is turned into a plug-in entry by its kind, with the plug-in's name as
    // its text.
    entry.m_nKind = eDivantaEntryPlugin;
    for (const char16_t* pszPlugin : {u"Weather", u"Gone"}) {
        entry.m_strText = pszPlugin;
        // Without this the row would still be selected on the second pass, with the editor made
        // for "Weather".
        m_spPanel->SelectRow(-1);
        auto* pEditor = EditorOf<CDivantaPluginEditor>(nRow);
        ASSERT_NE(pEditor, nullptr);
        pEditor->Configure();
    }
    SetMessageBoxResponder(nullptr);
    ASSERT_EQ(1U, aBoxes.size()) << "a plug-in no longer registered is not asked";
    EXPECT_EQ(u"No configuration available.", aBoxes[0].m_strText);
    EXPECT_EQ(u"Information", aBoxes[0].m_strCaption);
}

TEST_F(DivantaItemEditorsTest, TheFontChooserOffersTheFamiliesAndHandsBackTheChoice)
{
    SDivantaLogFont font;
    font.nWeight = 700;
    font.nStrikeOut = 1;
    // This face is in neither offered family, so the list grows from two to three.
    const std::u16string strStored = u"Gone Face";
    std::copy(strStored.begin(), strStored.end(), font.szFaceName);
    VXWndPtr<CDivantaFontDlg> spDialog = MakeVXWnd<CDivantaFontDlg>(
        font, std::vector<CWString>{CWString(u"A Sans"), CWString(u"B Serif")});
    ASSERT_TRUE(spDialog->Create(false, VXWndRef::FromWnd(m_spPanel.get()), VXSize(0, 0)));
    auto* pFamily = dynamic_cast<VXComboBox*>(spDialog->GetFamilyChoice().GetRegisteredWnd());
    ASSERT_NE(pFamily, nullptr);
    EXPECT_EQ(pFamily->GetItemCount(), 3) << "the stored face stays choosable";
    EXPECT_EQ(pFamily->GetSelectionText(), u"Gone Face");
    EXPECT_EQ(::SendMessageW(spDialog->GetBoldBox().GetHwnd(), BM_GETCHECK, 0, 0), 1);
    // Index 2 is "B Serif", the last of the three.
    ASSERT_EQ(pFamily->SelectIndex(2), 1);
    ::SendMessageW(spDialog->GetBoldBox().GetHwnd(), BM_SETCHECK, 0, 0);
    ::SendMessageW(spDialog->GetItalicBox().GetHwnd(), BM_SETCHECK, 1, 0);
    spDialog->OnOK();
    // A copy of the packed record, its face name read without a reference into it.
    const SDivantaLogFont chosen = spDialog->GetChosenFont();
    // The 64 bytes copied are 32 characters of two bytes each; the 33rd stays zero and ends the
    // string.
    char16_t szFace[33] = {};
    std::memcpy(szFace, reinterpret_cast<const char*>(&chosen) + offsetof(SDivantaLogFont, szFaceName), 64);
    EXPECT_EQ(std::u16string(szFace), u"B Serif");
    // Clearing Bold turns the stored 700 into 400.
    EXPECT_EQ(chosen.nWeight, 400);
    EXPECT_EQ(chosen.nItalic, 1);
    EXPECT_EQ(chosen.nStrikeOut, 1) << "what the chooser does not offer stays";
    // OnOK may already have closed the window.
    if (spDialog->GetHwnd())
        spDialog->Destroy();
}

} // namespace

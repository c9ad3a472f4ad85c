// The File Types page over an array of six types in three groups: the grouped list, the pane's
// view of a selection (names, association, methods, program rows), edits written into every
// selected type, OK handing the types back and Cancel leaving the array's types untouched, and
// the filter choice of the DirectShow methods for all the selection's extensions.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../framework/KitTestSupport.h"
#include "platform/media/MediaDevices.h"
#include "playback/directshow/DShowZoneFilters.h"
#include "system/associations/FileTypeSettings.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/MessageBox.h"
#include "ui/framework/controls/Button.h"
#include "ui/framework/controls/ComboBox.h"
#include "ui/framework/kit/BrowseCtrl.h"
#include "ui/main/editors/ExpressionEdit.h"
#include "ui/main/options/FileTypesPage.h"
#include "ui/main/options/FilterSelectionWnd.h"

namespace {

// Builds a small type array in memory and drives the page over it through the list and the pane,
// with a fake device source behind the filter choice. Edits travel in two steps: the pane changes
// the page's own copies, and OnOK carries them into m_array and the settings. The tests therefore
// look at Copy() before OK and at m_array or a settings key after it. A filter choice is the
// exception, being stored without OK. Indexes in the tests are positions in kFakeTypes, whatever
// row the type has in the grouped list.
struct SFakeType {
    const char16_t* pszName;
    // Separated by semicolons. The first one also names the type's settings key: "mkv;mp4" is kept
    // under "File Types\mkv".
    const char16_t* pszExtensions;
    int nMediaType; // 1 audio, 2 image, 3 video
    int nAssociate;
    // The stored "Playback Type" value, which is not the position in the method choice: the audio
    // types offer 0, 1, 2, 7, 8, so position 4 stands for value 8.
    int nMethod;
    // When empty, the type gets no arguments either; otherwise SetUp gives it "-x".
    const char16_t* pszProgram;
};

// Groups in the order of their first type: Audio, Video, Image.
const SFakeType kFakeTypes[] = {
    {u"Alpha Audio", u"alpha", 1, 1, 0, u""},           {u"Delta Video", u"mkv;mp4", 3, 0, 3, u""},
    {u"Beta Audio", u"beta", 1, 0, 1, u"/opt/beta"},    {u"Foxtrot Image", u"fox", 2, 0, 0, u""},
    {u"Gamma Audio", u"gamma", 1, 1, 7, u"/opt/gamma"}, {u"Echo Video", u"avi", 3, 1, 0, u""},
};

// One source element and no others, in place of the system's.
class CFileTypesFilterDevices : public IMediaDeviceSource {
public:
    // Answers for the source category alone, so other categories come back empty. The element made
    // here is the one the filter test picks as "@gst:filesrc".
    std::vector<CMediaMonikerPtr> EnumCategory(const CWString& strCategory) override
    {
        if (strCategory != kFilterSelectionSourceCategory)
            return {};
        return {std::make_shared<const CMediaMoniker>(u"filesrc", CWString(),
                                                      CMediaMoniker::CProperties{{u"FriendlyName", u"File Source"}})};
    }
    std::vector<CMediaMonikerPtr> EnumTransformFilters(bool) override { return {}; }
};

class FileTypesPageTest : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        CKitTest::SetUp();
        ASSERT_TRUE(OpenPreferencesKey());
        // Set before the page exists, so that filter windows made later find the fake source. Only
        // a pointer to the member is handed over, and TearDown takes it back.
        SetFilterSelectionDevices(&m_devices);
        for (const SFakeType& fake : kFakeTypes) {
            auto spType = std::make_unique<CFileTypeSettings>(
                u"File Types\\" + CWString(fake.pszExtensions).SpanExcluding(u";"), fake.nMediaType);
            spType->SetString(u"Name", fake.pszName);
            spType->SetString(u"Extensions", fake.pszExtensions);
            spType->SetInt(u"Associate", fake.nAssociate);
            spType->SetInt(u"Playback Type", fake.nMethod);
            spType->SetString(u"External Program Executable", fake.pszProgram);
            spType->SetString(u"External Program Arguments", CWString(fake.pszProgram).IsEmpty() ? u"" : u"-x");
            // The array takes ownership. Types are added in table order, which is what lets a test
            // use a table index with GetAt and Copy.
            m_array.AddType(std::move(spType));
        }
        SetMessageBoxResponder([this](const SMessageBoxRequest& request) {
            m_astrMessages.push_back(CWString(request.m_strText).ToUtf8() + " / " +
                                     CWString(request.m_strCaption).ToUtf8());
            return SMessageBoxAnswer{};
        });
        m_spParent = MakeVXWnd<kit_test::CRecordingWnd>();
        ASSERT_TRUE(CreateTop(m_spParent.get(), VXRect(0, 0, 700, 600)));
        // The page works on m_array by pointer. The array is declared before the page and so
        // outlives it.
        m_spPage = MakeVXWnd<CPropertiesFileTypesDlg>(&m_array);
        ASSERT_TRUE(m_spPage->CreatePage(VXWndRef::FromWnd(m_spParent.get())));
        ::SetWindowPos(m_spPage->GetHwnd(), nullptr, 0, 0, kOptionsPageWidth, kOptionsPageHeight,
                       SWP_NOZORDER | SWP_SHOWWINDOW);
        Pump();
    }
    // Page, then parent, then a pump, all while the responder and the fake devices are still set.
    // Both refer to this fixture and must be taken out before it is destroyed.
    void TearDown() override
    {
        m_spPage.reset();
        m_spParent.reset();
        Pump();
        SetMessageBoxResponder(nullptr);
        SetFilterSelectionDevices(nullptr);
        ClosePreferencesKey();
        CKitTest::TearDown();
    }
    CFileTypeListCtrl& List() { return m_spPage->GetTypesWnd()->GetList(); }
    CFileTypeSettingsWnd& Pane() { return m_spPage->GetTypesWnd()->GetPane(); }
    // The page's copy of the array's type at that index.
    CFileTypeSettings* Copy(int nIndex) { return m_spPage->GetTypesWnd()->GetTypes()[static_cast<size_t>(nIndex)]; }
    // Replaces the selection. Rows are looked up by the page's copy, since group rows shift them
    // away from the indexes. The order of the indexes does not matter to the pane, which goes by
    // the order in the list. The pump lets the pane catch up before a test looks at it.
    void Select(const std::vector<int>& anIndexes)
    {
        (void)List().SelectAll(0);
        for (int nIndex : anIndexes)
            (void)List().SelectItem(List().FindTypeRow(Copy(nIndex)), 1, 1, 0);
        Pump();
    }
    VXComboBox& Methods() { return *dynamic_cast<VXComboBox*>(Pane().GetMethodChoice().GetRegisteredWnd()); }
    // 1 is ticked and 2 the third state, which the pane shows when the selected types differ or
    // nothing is selected.
    int AssociationCheck()
    {
        return dynamic_cast<VXCheckbox*>(Pane().GetAssociationBox().GetRegisteredWnd())->checkState;
    }
    // Takes a position in the choice, not a "Playback Type" value. For an audio type position 2 is
    // value 2, but position 4 is value 8.
    void ChooseMethod(int nIndex)
    {
        (void)Methods().SelectIndex(nIndex);
        Pump();
    }
    // Stands in for typing: the texts are set from code, and each field's change is then reported
    // by hand so that the pane writes it into the selected types. The message carries the edit as
    // a VXMessageWnd pointer, hence the cast to that base before it becomes a number.
    void TypeProgram(const CWString& strProgram, const CWString& strArguments)
    {
        auto* pBrowse = dynamic_cast<VXBrowseCtrl*>(Pane().GetProgramBrowse().GetRegisteredWnd());
        (void)pBrowse->GetEditRef().GetRegisteredWnd()->SetWindowText(strProgram);
        pBrowse->OnEditChanged();
        (void)Pane().GetArgumentsEdit()->SetWindowText(strArguments);
        ::SendMessageW(Pane().GetHwnd(), WM_VX_EDITNOTIFY, VXN_CHANGED,
                       reinterpret_cast<LPARAM>(static_cast<VXMessageWnd*>(Pane().GetArgumentsEdit())));
        Pump();
    }

    CFileTypeSettingsArray m_array;
    VXWndPtr<kit_test::CRecordingWnd> m_spParent;
    CFileTypesFilterDevices m_devices;
    VXWndPtr<CPropertiesFileTypesDlg> m_spPage;
    std::vector<std::string> m_astrMessages;
};

TEST_F(FileTypesPageTest, ListsTypesUnderBoldGroupsInTheOrderOfTheirFirstType)
{
    VXViewItem* pRoot = List().GetRoot();
    // Asserted because the loop below fetches groups 0 to 2 by index.
    ASSERT_EQ(3, pRoot->GetChildCount());
    const std::vector<std::pair<std::u16string, std::vector<std::u16string>>> aExpected = {
        {u"<b>Audio</b>", {u"Alpha Audio", u"Beta Audio", u"Gamma Audio"}},
        {u"<b>Video</b>", {u"Delta Video", u"Echo Video"}},
        {u"<b>Image</b>", {u"Foxtrot Image"}},
    };
    for (int i = 0; i < 3; ++i) {
        const VXViewItem* pGroup = pRoot->GetChild(i);
        EXPECT_EQ(aExpected[i].first, pGroup->GetText(0).GetString());
        EXPECT_TRUE(pGroup->IsExpanded());
        ASSERT_EQ(static_cast<int>(aExpected[i].second.size()), pGroup->GetChildCount());
        for (int j = 0; j < pGroup->GetChildCount(); ++j) {
            // A type's row holds the pointer to its settings in m_nData; the cell texts are worked
            // out from that type rather than read from the row.
            const auto* pType = reinterpret_cast<const CFileTypeSettings*>(pGroup->GetChild(j)->m_nData);
            EXPECT_EQ(aExpected[i].second[j], CFileTypeListCtrl::GetCellText(pType, 0).GetString());
        }
    }
    // Copy(0) is Alpha with association 1, Copy(2) is Beta with association 0 and method 1.
    EXPECT_EQ(u"Yes", CFileTypeListCtrl::GetCellText(Copy(0), 1));
    EXPECT_EQ(u"No", CFileTypeListCtrl::GetCellText(Copy(2), 1));
    EXPECT_EQ(u"Vantrel audio engine (using input plug-in)", CFileTypeListCtrl::GetCellText(Copy(2), 2));
}

TEST_F(FileTypesPageTest, PaneShowsTheSelectionAndTheFirstTypesMethods)
{
    // State before anything is selected: the third state for the association and an empty method
    // list that still reads "Automatic".
    EXPECT_EQ(u"No file types selected", Pane().GetSelectedNamesText());
    EXPECT_EQ(2, AssociationCheck());
    EXPECT_EQ(0, Methods().GetItemCount());
    EXPECT_EQ(u"Automatic", Methods().GetSelectionText());

    Select({0, 2});
    EXPECT_EQ(u"Alpha Audio; Beta Audio", Pane().GetSelectedNamesText());
    EXPECT_EQ(2, AssociationCheck()) << "the two types differ in their association";
    EXPECT_EQ((std::vector<int>{0, 1, 2, 7, 8}), Pane().GetAllowedMethods());
    // Alpha has method 0 and Beta method 1; the choice shows that of Alpha, the first selected
    // type.
    EXPECT_EQ(u"Automatic", Methods().GetSelectionText());
    EXPECT_FALSE(Pane().ShowsProgramRows());

    Select({0, 4});
    EXPECT_EQ(1, AssociationCheck()) << "both are associated";
    Select({1});
    // Video types offer another set than audio: 3 in place of 1 and 2. Delta's stored 3 gives the
    // text checked next.
    EXPECT_EQ((std::vector<int>{0, 3, 7, 8}), Pane().GetAllowedMethods());
    EXPECT_EQ(u"Vantrel video engine (using DirectShow filters)", Methods().GetSelectionText());

    // Selecting every row keeps the group rows out of the pane's selection.
    m_spPage->GetTypesWnd()->SelectAll();
    Pump();
    // Six types, although the list has nine rows with its three groups.
    EXPECT_EQ(6u, Pane().GetSelection().size());
    m_spPage->GetTypesWnd()->SelectNone();
    Pump();
    EXPECT_TRUE(Pane().GetSelection().empty());
}

TEST_F(FileTypesPageTest, TheDirectShowMethodsShowTheFilterChoiceOfEverySelectedExtension)
{
    Select({0});
    EXPECT_FALSE(Pane().ShowsFilterSelection());
    // Delta has method 3 and Echo method 0. Delta comes first in the list, so its DirectShow
    // method is enough to show the filter choice for both.
    Select({1, 5});
    ASSERT_TRUE(Pane().ShowsFilterSelection());
    CFileTypeSettingsDirectShowDetailsWnd* pFilters = Pane().GetFilterWnd();
    ASSERT_NE(nullptr, pFilters);
    EXPECT_TRUE(::IsWindowVisible(pFilters->GetHwnd()));
    // Picking the source stores it at once: the keys below are read with no OnOK in between.
    // Delta's mkv and mp4 and Echo's avi each get their own key.
    ASSERT_TRUE(pFilters->GetSourceCombo()->SelectValue(u"@gst:filesrc"));
    Pump();
    for (const char16_t* pszExtension : {u"mkv", u"mp4", u"avi"}) {
        SCOPED_TRACE(CWString(pszExtension).ToUtf8());
        CSettingsKey key;
        ASSERT_TRUE(OpenSettingsKey(CDShowZoneFilters::GetKeyName(0, pszExtension), key));
        EXPECT_EQ(CWString(u"@gst:filesrc"), key.ReadString(u"SourceFilter"));
    }
    Select({0});
    // The pointer from the earlier selection is used again: the filter window is hidden when the
    // selection changes, not destroyed.
    EXPECT_FALSE(::IsWindowVisible(pFilters->GetHwnd()));
}

TEST_F(FileTypesPageTest, AChosenMethodGoesToEverySelectedTypeAndAThirdStateKeepsTheirAssociations)
{
    Select({0, 2});
    // Position 2 is value 2 in the audio list, replacing Alpha's 0 and Beta's 1.
    ChooseMethod(2);
    ASSERT_EQ(1, m_spPage->OnOK(0, 0));
    for (int nIndex : {0, 2}) {
        SCOPED_TRACE(nIndex);
        EXPECT_EQ(2, m_array.GetAt(nIndex)->GetInt(u"Playback Type"));
    }
    // Alpha keeps 1 and Beta keeps 0: the box stood in its third state, so OK had no common value
    // to write.
    EXPECT_EQ(1, m_array.GetAt(0)->GetInt(u"Associate"));
    EXPECT_EQ(0, m_array.GetAt(2)->GetInt(u"Associate"));
    CSettingsKey key;
    ASSERT_TRUE(OpenSettingsKey(u"File Types\\beta", key));
    // The default of -1 tells a value that was never saved from a saved one.
    EXPECT_EQ(2, key.ReadInt(u"Playback Type", -1)) << "OK saves the types";
}

TEST_F(FileTypesPageTest, TheFirstTypesProgramIsWrittenIntoEverySelectedType)
{
    // Beta lies above Gamma: the pane shows Beta's program, and OK writes it into Gamma too.
    Select({4, 2});
    auto* pBrowse = dynamic_cast<VXBrowseCtrl*>(Pane().GetProgramBrowse().GetRegisteredWnd());
    // Gamma was selected first, but the pane takes the type that is higher in the list.
    EXPECT_EQ(u"/opt/beta", pBrowse->GetPath());
    ASSERT_EQ(1, m_spPage->OnOK(0, 0));
    // Gamma began with "/opt/gamma"; OK alone replaced it, with no edit made in the pane.
    EXPECT_EQ(u"/opt/beta", m_array.GetAt(4)->GetString(u"External Program Executable"));
}

TEST_F(FileTypesPageTest, TheCustomProgramShowsItsRowsAndItsTextsReachTheTypes)
{
    Select({0});
    ChooseMethod(4);
    // The copy changes as soon as the method is chosen, before any OK. Position 4 in 0, 1, 2, 7, 8
    // is value 8.
    EXPECT_EQ(8, Copy(0)->GetInt(u"Playback Type"));
    EXPECT_TRUE(Pane().ShowsProgramRows());
    EXPECT_TRUE(::IsWindowVisible(Pane().GetProgramBrowse().GetHwnd()));
    const CWStringArray& aPresets = Pane().GetArgumentsEdit()->GetPresets();
    ASSERT_EQ(2, aPresets.GetCount());
    EXPECT_EQ(u"\"[Filename]\"", aPresets.GetAt(0));
    EXPECT_EQ(u"[Filename]", aPresets.GetAt(1));
    TypeProgram(u"/usr/bin/player", u"\"[Filename]\"");
    EXPECT_EQ(u"/usr/bin/player", Copy(0)->GetString(u"External Program Executable"));
    EXPECT_EQ(u"\"[Filename]\"", Copy(0)->GetString(u"External Program Arguments"));

    // Position 0 is "Automatic", which needs no program, so the rows must hide again.
    ChooseMethod(0);
    EXPECT_FALSE(Pane().ShowsProgramRows());
    EXPECT_FALSE(::IsWindowVisible(Pane().GetProgramBrowse().GetHwnd()));
}

TEST_F(FileTypesPageTest, CancelLeavesTheArraysTypesAsTheyWere)
{
    Select({0});
    ChooseMethod(4);
    TypeProgram(u"/usr/bin/player", u"[Filename]");
    // The page goes without OK, as Cancel leaves it.
    m_spPage.reset();
    Pump();
    // The method and program were written to the page's copy only, so the array still has the
    // values from SetUp.
    EXPECT_EQ(0, m_array.GetAt(0)->GetInt(u"Playback Type"));
    EXPECT_EQ(u"", m_array.GetAt(0)->GetString(u"External Program Executable"));
    CSettingsKey key;
    // A missing key and a missing value both give -1. Neither the values set in SetUp nor the
    // edits may have reached the settings.
    EXPECT_EQ(-1, OpenSettingsKey(u"File Types\\alpha", key) ? key.ReadInt(u"Playback Type", -1) : -1);
}

TEST_F(FileTypesPageTest, TheResetButtonsOnlySayComingSoon)
{
    Select({0});
    for (int i = 0; i < m_spPage->GetTypesWnd()->GetChildCount(); ++i) {
        // The buttons are found by their caption. Children of other kinds give null from the cast
        // and are passed over.
        auto* pButton = dynamic_cast<VXButton*>(m_spPage->GetTypesWnd()->GetChildRef(i).GetRegisteredWnd());
        if (pButton && pButton->GetWindowText().View().starts_with(u"Reset"))
            pButton->OnClick();
    }
    Pump();
    // Two identical entries: exactly two buttons have a caption starting with "Reset", and each
    // shows one message.
    EXPECT_EQ((std::vector<std::string>{"Coming soon / Information", "Coming soon / Information"}), m_astrMessages);
    // Alpha's association is still the 1 from the table, so the click changed nothing there.
    EXPECT_EQ(1, Copy(0)->GetInt(u"Associate"));
}

} // namespace

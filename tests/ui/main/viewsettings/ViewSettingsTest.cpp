/*
 * Checks how view settings are loaded from a library place, changed and applied back, and what the
 * command frame is told about it. The fixture makes a test window the command frame; what reaches
 * it lands in one shared list, from which the tests pick the view-settings notifications. A test
 * loads CViewSettings from a place, edits a list, the library layout or the scheme copy, calls
 * Apply, then compares the stored state and the recorded bits. Where the scheme is locked, the
 * answer to the message box is scripted, so the responder has to be set before Apply runs.
 */
#include <vector>

#include "library/search/SortInfo.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "system/commands/HVCommand.h"
#include "system/tools/MessageBox.h"
#include "ui/main/viewinfo/ViewGrouping.h"
#include "ui/main/viewsettings/ViewSettings.h"
#include "ViewSettingsTestSupport.h"

namespace {

// A function-local static, because the window procedure is a free function and has no fixture to
// write to. The list outlives a single test, so SetUp clears it, and so do tests that check
// several changes in a row.
std::vector<std::pair<int, intptr_t>>& SentCommands()
{
    static std::vector<std::pair<int, intptr_t>> s_aSent;
    return s_aSent;
}

// The command arrives as a pointer in wParam. Its code and parameter are copied out while the
// message is being handled, so the list never refers to the sender's object. Any other message
// gets the default handling, which window creation and destruction depend on.
LRESULT RecordingFrameProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (nMessage == WM_HVCOMMAND_RECORD) {
        const auto* pCommand = reinterpret_cast<const HVCommand*>(wParam);
        SentCommands().emplace_back(pCommand->code, pCommand->param);
        return 1;
    }
    return DefWindowProcW(hWnd, nMessage, wParam, lParam);
}

constexpr char16_t kViewFrameClass[] = u"Halvora View Settings Test Frame";

// A place that counts what is written into its view state.
class CCountingPlace : public CHVLibraryViewInfo {
public:
    explicit CCountingPlace(int nSchemeID) : CHVLibraryViewInfo(nSchemeID) {}
    // Counts before forwarding, so a write of the value already stored counts too. That makes a
    // count of 0 proof that Apply did not touch the view state at all, which comparing values
    // could not show.
    int SetViewState(const CWString& strType, const CWString& strName, const CWString& strValue) override
    {
        ++m_nWrites;
        return CHVLibraryViewInfo::SetViewState(strType, strName, strValue);
    }
    int m_nWrites = 0;
};

class ViewSettingsTest : public viewsettings_test::CLibraryPlacesTest {
protected:
    // The base runs first because AddSong and AddScheme need the loaded library. The list is
    // emptied once the new frame is attached, which drops whatever an earlier test left in it.
    void SetUp() override
    {
        CLibraryPlacesTest::SetUp();
        WNDCLASSW wc{};
        wc.lpfnWndProc = RecordingFrameProc;
        wc.lpszClassName = kViewFrameClass;
        RegisterClassW(&wc);
        m_hFrame = CreateWindowExW(0, kViewFrameClass, u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        SetCommandFrameWindow(m_hFrame);
        SentCommands().clear();
        AddSong(u"One", u"Rock");
        m_nMusic = AddScheme(FirstScheme(), u"Music", {u"Genre", u"Album"}, 2);
    }
    // The frame is detached before its window is destroyed, so no command is directed at a dead
    // handle. The class goes after the window, since a class with a living window cannot be
    // unregistered.
    void TearDown() override
    {
        SetMessageBoxResponder(nullptr);
        SetCommandFrameWindow(nullptr);
        DestroyWindow(m_hFrame);
        UnregisterClassW(kViewFrameClass, nullptr);
        CLibraryPlacesTest::TearDown();
    }
    // The parameters of the view-settings notifications sent.
    static std::vector<intptr_t> Notified()
    {
        std::vector<intptr_t> anFlags;
        for (const auto& [nCode, nParam] : SentCommands()) {
            // Records with another code are passed over, so the exact comparisons in the tests do
            // not depend on which other commands the frame receives.
            if (nCode == 34078)
                anFlags.push_back(nParam);
        }
        return anFlags;
    }
    // Answers the box with the button of the given text. The lambda keeps only the pointer, so the
    // text must outlive the responder; the callers pass literals. The caption check makes the test
    // fail if a different box comes up. The responder stays until it is replaced or TearDown
    // removes it.
    void AnswerLockedView(const char16_t* pszButton)
    {
        SetMessageBoxResponder([pszButton](const SMessageBoxRequest& request) {
            EXPECT_EQ(u"Locked View", request.m_strCaption);
            SMessageBoxAnswer answer;
            answer.m_strButton = pszButton;
            return answer;
        });
    }
    // Builds the expected text with the same SaveToText the grouping itself offers, so the
    // round-trip test does not spell out the format.
    static CWString AlbumGrouping()
    {
        CViewGrouping grouping;
        grouping.SetAlbumPreset();
        return grouping.SaveToText();
    }

    HWND m_hFrame = nullptr;
    int m_nMusic = 0;
};

TEST_F(ViewSettingsTest, UnchangedSettingsWriteAndNotifyNothingAndEachChangeHasItsBit)
{
    CCountingPlace place(m_nMusic);
    CViewSettings settings;
    settings.Load(&place, true);
    // Apply answers 1 even though nothing differed, so its result does not tell whether anything
    // was written.
    EXPECT_EQ(1, settings.Apply(&place, true, true));
    EXPECT_EQ(0, place.m_nWrites);
    EXPECT_TRUE(Notified().empty());

    // One change and the notification bits expected for it; the text names the case when a check
    // fails.
    struct SCase {
        const char* szWhat;
        std::function<void(CViewSettings&)> fnChange;
        intptr_t nBits;
    };
    // Different edits may share a bit: a value of list 0 and one of list 2 both report as list
    // values, while the sort of list 0 has a bit of its own.
    const SCase kCases[] = {
        {"a list value", [](CViewSettings& s) { s.GetListSettings(0).SetValue(u"Thumbnail Text", u"[Artist]"); },
         kViewSettingsListValues},
        {"the sort", [](CViewSettings& s) { s.GetListSettings(0).SetSortText(CSortInfo(GetHVDB()).SaveToString()); },
         kViewSettingsSorting},
        {"a grouping list", [](CViewSettings& s) { s.GetListSettings(2).SetValue(u"List Mode", u"2"); },
         kViewSettingsListValues},
        {"the library layout", [](CViewSettings& s) { s.GetLibrarySettings().SetInt(u"Show Alphabet", 1); },
         kViewSettingsLibrary},
        {"the scheme", [](CViewSettings& s) { s.GetSchemeCopy()->GetCategories().RemoveAt(1); }, kViewSettingsScheme},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhat);
        SentCommands().clear();
        CViewSettings changed;
        // Each round loads the place anew, so the changes applied by earlier rounds are part of
        // its starting point and only its own change is reported. The vector comparison also
        // demands exactly one notification.
        changed.Load(&place, false);
        c.fnChange(changed);
        changed.Apply(&place, true, true);
        EXPECT_EQ(std::vector<intptr_t>{c.nBits}, Notified());
    }
    // The scheme began with Genre and Album. RemoveAt(1) took Album out of the settings' copy, and
    // Apply carried that to the stored scheme, which leaves one category.
    EXPECT_EQ(1, Schemes().GetScheme(m_nMusic)->GetCategories().GetCount());
    CViewSettings reloaded;
    reloaded.Load(&place, false);
    EXPECT_EQ(CWString(u"[Artist]"), reloaded.GetListSettings(0).GetValue(u"Thumbnail Text"));
    EXPECT_EQ(1, reloaded.GetLibrarySettings().GetInt(u"Show Alphabet"));
}

TEST_F(ViewSettingsTest, ALockedSchemeKeepsOverwrittenChangesOrDiscardsThem)
{
    SchemeProperties(m_nMusic).SetInt(u"Locked", 1);
    CHVLibraryViewInfo place(m_nMusic);
    const CWString strBefore = place.GetViewState(u"List", u"Grouping");
    // The edit below empties the grouping. If it were empty to begin with, that would be no change
    // and the test would prove nothing.
    ASSERT_NE(strBefore, CWString());

    AnswerLockedView(u"Discard Changes");
    CViewSettings discarded;
    discarded.Load(&place, true);
    discarded.GetListSettings(0).SetValue(u"Grouping", u"");
    discarded.Apply(&place, true, true);
    EXPECT_EQ(strBefore, place.GetViewState(u"List", u"Grouping"));
    // Only the restore announces itself (the list values live in the scheme's properties).
    EXPECT_EQ(1u, Notified().size());

    // Drops the notification of the discarded round, so the comparison at the end sees that of the
    // overwriting round alone.
    SentCommands().clear();
    AnswerLockedView(u"Overwrite (not recommended)");
    CViewSettings overwritten;
    overwritten.Load(&place, true);
    overwritten.GetListSettings(0).SetValue(u"Grouping", u"");
    overwritten.Apply(&place, true, true);
    EXPECT_EQ(CWString(), place.GetViewState(u"List", u"Grouping"));
    EXPECT_EQ(std::vector<intptr_t>{kViewSettingsListValues}, Notified());
}

// With this answer the edit goes into the copy: the locked scheme keeps its grouping, while the
// copy has the emptied one, is unlocked and still holds both categories.
TEST_F(ViewSettingsTest, SaveAsNewViewCopiesTheLockedSchemeBesideIt)
{
    SchemeProperties(m_nMusic).SetInt(u"Locked", 1);
    CHVLibraryViewInfo place(m_nMusic);
    const CWString strBefore = place.GetViewState(u"List", u"Grouping");
    AnswerLockedView(u"Save As New View");
    CViewSettings settings;
    settings.Load(&place, true);
    settings.GetListSettings(0).SetValue(u"Grouping", u"");
    settings.Apply(&place, true, true);

    EXPECT_EQ(strBefore, place.GetViewState(u"List", u"Grouping"));
    // The copy is looked up under the parent's path, so it must be a sibling of the locked scheme
    // and not its child.
    const CRefPtr<CBrowserScheme> spCopy = Schemes().FindSchemeByPath(Schemes().GetSchemePath(FirstScheme()) +
                                                                      u"\\Music Copy");
    ASSERT_TRUE(spCopy);
    EXPECT_EQ(0, spCopy->GetProperties().GetInt(u"Locked", 1));
    EXPECT_EQ(2, spCopy->GetCategories().GetCount());
    EXPECT_EQ(CWString(), CHVLibraryViewInfo(spCopy->GetID()).GetViewState(u"List", u"Grouping"));
}

TEST_F(ViewSettingsTest, TheDefaultListModeFollowsTheFilesAndStandsAsZero)
{
    // Makes a list of new songs with the given media types. AddSong writes Audio first and the
    // type is then overwritten. The songs stay in the library, so by the end of the three checks
    // it holds three more images and one more audio file.
    const auto ListOf = [&](std::initializer_list<const char16_t*> apszTypes) {
        CMediaInfoArray files(&Db());
        for (const char16_t* pszType : apszTypes) {
            CMediaFile* pFile = AddSong(u"x", u"");
            pFile->SetString(u"Media Type", pszType, false);
            files.Append(pFile->GetKey());
        }
        return files;
    };
    // An empty list gives 1, a list of images alone gives 2, and a single audio file among the
    // images brings it back to 1.
    EXPECT_EQ(1, GetDefaultListMode(ListOf({})));
    EXPECT_EQ(2, GetDefaultListMode(ListOf({u"Image", u"Image"})));
    EXPECT_EQ(1, GetDefaultListMode(ListOf({u"Image", u"Audio"})));

    const int nPictures = AddScheme(FirstScheme(), u"Pictures", {u"Album"}, 3);
    // The library holds audio as well, so the search is what narrows this scheme to images.
    // Without it the media types would not come out as images alone.
    SchemeProperties(nPictures).SetString(u"Extra Search", u"[Media Type]=[Image]");
    AddSong(u"photo", u"")->SetString(u"Media Type", u"Image", false);
    CHVLibraryViewInfo pictures(nPictures);
    CViewSettings settings;
    settings.Load(&pictures, false);
    CListSettings& list = settings.GetListSettings(0);
    EXPECT_EQ(kMediaTypeImage, settings.GetMediaTypes());
    EXPECT_EQ(2, list.GetListMode());
    list.SetListMode(1);
    EXPECT_EQ(1, list.GetListMode());
    list.SetListMode(2);
    // Mode 2 is the default for this place, so choosing it stores "0" rather than "2". The mode 1
    // set before differs from the default and reads back as 1.
    EXPECT_EQ(CWString(u"0"), list.GetValue(u"List Mode"));
}

TEST_F(ViewSettingsTest, AListRoundTripsThroughAPropertyBag)
{
    CHVLibraryViewInfo place(m_nMusic);
    CListSettings list(kListSettingsFiles);
    list.Load(&place, nullptr, nullptr);
    EXPECT_EQ(CWString(u"Sort Inside Groups By"), GetSortByLabel(list));
    CPropertyObject bag;
    int nChanged = 0;
    // The bag is empty, so columns, sorting and list values all count as changed and their bits
    // are gathered in nChanged.
    list.Save(nullptr, &bag, nChanged);
    EXPECT_EQ(kViewSettingsColumns | kViewSettingsSorting | kViewSettingsListValues, nChanged);
    // Each part of the key carries its length in front: "List" has 4 characters and "Grouping" has
    // 8.
    EXPECT_EQ(AlbumGrouping(), bag.GetString(u"(4:List)(8:Grouping)"));

    CListSettings loaded(kListSettingsFiles);
    loaded.Load(nullptr, &bag, nullptr);
    // Reset so that the 0 checked below is the second Save's own result: what was loaded from the
    // bag matches what is in it.
    nChanged = 0;
    loaded.Save(nullptr, &bag, nChanged);
    EXPECT_EQ(0, nChanged);
    // The label depends on the grouping: the file list above is grouped by album and sorts inside
    // its groups, while the grouping list simply sorts.
    EXPECT_EQ(CWString(u"Sort By"), GetSortByLabel(CListSettings(kListSettingsGrouping)));
}

} // namespace

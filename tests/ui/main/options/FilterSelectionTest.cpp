// The filter choice of file types (the File Types pane's DirectShow methods and "Choose
// Filters") and the Video Mixing Renderer settings, over a fixed set of GStreamer elements: what
// is stored under each type's zone key, which rows and "Configure..." buttons show, and an
// element whose property pages throw, which is never offered again.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <stdexcept>
#include <string>

#include "../../framework/KitTestSupport.h"
#include "platform/media/MediaDevices.h"
#include "platform/window/UiThread.h"
#include "playback/directshow/DShowZoneFilters.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "ui/framework/controls/Button.h"
#include "ui/framework/controls/ComboBox.h"
#include "ui/main/options/FilterSelectionWnd.h"
#include "ui/main/options/VMRSettingsDlg.h"

namespace {

// Tests the filter pane and the mixing renderer dialog against fakes that SetUp installs: one
// lists elements, the other answers for their property pages. A test shows the pane for some file
// types, makes a choice in a combo, pumps messages and then reads the settings key of a type
// directly, so it checks what was stored and not what the pane believes. The fixture owns the
// fakes and the windows, and TearDown drops the windows before it takes the fakes away. The mixing
// renderer tests reuse the fixture but run their dialog modally, with steps posted to the UI
// thread.
CMediaMonikerPtr FilterMoniker(const char16_t* pszFactory, const char16_t* pszName)
{
    // The factory is the part of a combo value after "@gst:", and FriendlyName is the text shown:
    // the choice "@gst:filesrc" reads back as "File Source".
    return std::make_shared<const CMediaMoniker>(pszFactory, CWString(),
                                                 CMediaMoniker::CProperties{{u"FriendlyName", pszName}});
}

// Installed elements, so that stored choices read back.
class CFakeFilterDevices : public IMediaDeviceSource {
public:
    // Any category other than the source one gets an empty list, so the two source elements cannot
    // turn up among the other filters by this way.
    std::vector<CMediaMonikerPtr> EnumCategory(const CWString& strCategory) override
    {
        if (strCategory != kFilterSelectionSourceCategory)
            return {};
        return {FilterMoniker(u"filesrc", u"File Source"), FilterMoniker(u"fdsrc", u"Descriptor Source")};
    }
    // The flag is ignored: the same three elements come back for either value.
    std::vector<CMediaMonikerPtr> EnumTransformFilters(bool) override
    {
        return {FilterMoniker(u"identity", u"Identity"), FilterMoniker(u"queue", u"Queue"),
                FilterMoniker(u"volume", u"Volume")};
    }
};

// filesrc and identity have pages; queue's throw; the others have none.
class CFakePages : public IFilterPropertyPages {
public:
    // The throw for queue comes before bTest is looked at, so a mere probe is enough to make that
    // element fail. A probe of the others returns whether they have pages without counting as a
    // showing.
    bool ShowPages(const CMediaMonikerPtr& spFilter, HWND, bool bTest, const CWString&) override
    {
        const std::string strFactory = spFilter->GetFactory().ToUtf8();
        if (strFactory == "queue")
            throw std::runtime_error("the element's pages failed");
        if (!bTest)
            ++m_mapShown[strFactory];
        return strFactory == "filesrc" || strFactory == "identity";
    }
    // Counts real showings by factory name; probes and the throwing element leave it untouched.
    std::map<std::string, int> m_mapShown;
};

// Keeps the order given, which the audio test relies on when it reads the key of aTypes[0].
CWStringArray Types(std::initializer_list<const char16_t*> apszTypes)
{
    CWStringArray aTypes;
    for (const char16_t* pszType : apszTypes)
        aTypes.Add(pszType);
    return aTypes;
}

// A control without a window counts as disabled, so a true result also proves that the control
// exists.
bool IsEnabled(const VXWndRef& ref)
{
    return ref.GetHwnd() && ::IsWindowEnabled(ref.GetHwnd());
}

class FilterSelectionTest : public kit_test::CKitTest {
protected:
    // The fakes go in before a pane is made, so that its combos are filled from them. A failed
    // assertion here skips the test body, but TearDown still runs.
    void SetUp() override
    {
        CKitTest::SetUp();
        ASSERT_TRUE(OpenPreferencesKey());
        ASSERT_TRUE(AttachUiThread());
        ASSERT_TRUE(EnsureMediaInitialized());
        SetFilterSelectionDevices(&m_devices);
        SetFilterPropertyPages(&m_pages);
        m_spParent = MakeVXWnd<kit_test::CRecordingWnd>();
        ASSERT_TRUE(CreateTop(m_spParent.get(), VXRect(0, 0, 600, 300)));
    }
    void TearDown() override
    {
        // The pane goes before its parent, and the pump handles what both left queued while the
        // fakes are still installed. The fake pointers are cleared last because the objects die
        // with the fixture.
        m_spWnd.reset();
        m_spParent.reset();
        Pump();
        SetFilterPropertyPages(nullptr);
        SetFilterSelectionDevices(nullptr);
        DetachUiThread();
        ClosePreferencesKey();
        CKitTest::TearDown();
    }
    // Replaces the pane of an earlier call, so a reference returned before must not be used once
    // this runs again.
    CFileTypeSettingsDirectShowDetailsWnd& Show(const CWStringArray& aTypes)
    {
        m_spWnd = MakeVXWnd<CFileTypeSettingsDirectShowDetailsWnd>();
        EXPECT_TRUE(m_spWnd->Create(VXWndRef::FromWnd(m_spParent.get())));
        ::SetWindowPos(m_spWnd->GetHwnd(), nullptr, 0, 0, 560, 120, SWP_NOZORDER | SWP_SHOWWINDOW);
        // Loading needs the created controls; the pump then handles notices that loading queued,
        // so that they do not mix with a later choice.
        m_spWnd->Load(aTypes);
        Pump();
        return *m_spWnd;
    }
    // A user's choice in a combo: the change saves it.
    void Choose(VXComboBox* pCombo, std::initializer_list<const char16_t*> apszValues)
    {
        // A failed assertion ends this helper but not the calling test, whose later expectations
        // still run.
        ASSERT_NE(nullptr, pCombo);
        CWStringArray aValues;
        for (const char16_t* pszValue : apszValues)
            aValues.Add(pszValue);
        // An empty list stands for "nothing chosen" and clears the text, since there are no values
        // to select.
        if (aValues.GetCount() == 0)
            pCombo->SetSelectionText(CWString());
        else
            ASSERT_TRUE(pCombo->SelectValues(aValues));
        // Storage may be read only after this, when a queued change notice has been handled.
        Pump();
    }
    // The two marker texts tell a missing key from a missing value, and both from a value stored
    // empty: the bitrate test expects "" for TransformFilters, which "<absent>" would fail.
    static CWString Stored(const CWString& strType, const char16_t* pszName)
    {
        CSettingsKey key;
        if (!OpenSettingsKey(CDShowZoneFilters::GetKeyName(0, strType), key))
            return u"<no key>";
        return key.ReadString(pszName, u"<absent>");
    }

    // SetUp hands out the addresses of both fakes. They are declared before the windows, so they
    // are destroyed after them.
    CFakeFilterDevices m_devices;
    CFakePages m_pages;
    VXWndPtr<kit_test::CRecordingWnd> m_spParent;
    VXWndPtr<CFileTypeSettingsDirectShowDetailsWnd> m_spWnd;
};

TEST_F(FilterSelectionTest, AChoiceIsSavedAtOnceUnderEveryTypeAndShownAgain)
{
    CFileTypeSettingsDirectShowDetailsWnd& wnd = Show(Types({u"mkv", u"mp4"}));
    EXPECT_TRUE(wnd.ShowsRenderer());
    Choose(wnd.GetSourceCombo(), {u"@gst:filesrc"});
    Choose(wnd.GetOtherCombo(), {u"@gst:identity", u"@gst:volume"});
    for (const char16_t* pszType : {u"mkv", u"mp4"}) {
        SCOPED_TRACE(CWString(pszType).ToUtf8());
        EXPECT_EQ(CWString(u"@gst:filesrc"), Stored(pszType, u"SourceFilter"));
        // TransformFilters joins the friendly names, and a name is in turn a value that holds the
        // element: "Volume" leads to "@gst:volume".
        EXPECT_EQ(CWString(u"Identity;Volume"), Stored(pszType, u"TransformFilters"));
        EXPECT_EQ(CWString(u"@gst:volume"), Stored(pszType, u"Volume"));
        // The renderer was not touched, so no value is written for it, while the audio renderer
        // flag is written as 0 because these are not audio types.
        EXPECT_EQ(CWString(u"<absent>"), Stored(pszType, u"VideoRendererFilter"));
        EXPECT_EQ(CWString(u"0"), Stored(pszType, u"VantrelAudioRenderer"));
    }
    EXPECT_TRUE(IsEnabled(wnd.GetSourceButton()));
    // Two filters are chosen, but volume has no pages, which leaves identity as the one that can
    // be configured.
    ASSERT_EQ(1u, wnd.GetConfigurableFilters().size());
    EXPECT_EQ(CWString(u"identity"), wnd.GetConfigurableFilters()[0]->GetFactory());

    // Loading mp4 alone shows that the choice can be read back without mkv, the other type it was
    // saved for.
    CFileTypeSettingsDirectShowDetailsWnd& again = Show(Types({u"mp4"}));
    EXPECT_EQ(CWString(u"File Source"), again.GetSourceCombo()->GetSelectionText());
    CWStringArray aChosen;
    again.GetOtherCombo()->GetSelectedValues(aChosen);
    EXPECT_EQ(CWString(u"@gst:identity;@gst:volume"), aChosen.Join(u";"));
}

TEST_F(FilterSelectionTest, TheBitrateMonitorIsAFlagAndNoElement)
{
    CFileTypeSettingsDirectShowDetailsWnd& wnd = Show(Types({u"avi"}));
    // The row with value "0" is the bitrate monitor. It sets its own flag and leaves
    // TransformFilters present but empty.
    Choose(wnd.GetOtherCombo(), {u"0"});
    EXPECT_EQ(CWString(u"1"), Stored(u"avi", u"BitrateMonitorFilter"));
    EXPECT_EQ(CWString(u""), Stored(u"avi", u"TransformFilters"));
    // Clearing the choice writes 0 to the flag and does not remove the value.
    Choose(wnd.GetOtherCombo(), {});
    EXPECT_EQ(CWString(u"0"), Stored(u"avi", u"BitrateMonitorFilter"));
}

TEST_F(FilterSelectionTest, AudioTypesHaveNoRendererRowAndKeepTheAudioRenderer)
{
    struct SCase {
        std::initializer_list<const char16_t*> apszTypes;
        bool bRenderer;
        const char16_t* pszAudioRenderer;
    };
    // One type outside the audio set is enough to change the outcome: wav with wma hides the
    // renderer row and stores 1, but wav with avi shows it and stores 0.
    const SCase kCases[] = {
        {{u"wav", u"wma"}, false, u"1"},
        {{u"wav", u"avi"}, true, u"0"},
        {{u"mp3"}, true, u"0"}, // mp3 is not among the audio types
    };
    for (const SCase& c : kCases) {
        const CWStringArray aTypes = Types(c.apszTypes);
        SCOPED_TRACE(aTypes.Join(u";").ToUtf8());
        CFileTypeSettingsDirectShowDetailsWnd& wnd = Show(aTypes);
        EXPECT_EQ(c.bRenderer, wnd.ShowsRenderer());
        // The source picked does not matter here; the choice triggers the save that also writes
        // the audio renderer flag.
        Choose(wnd.GetSourceCombo(), {u"@gst:fdsrc"});
        EXPECT_EQ(CWString(c.pszAudioRenderer), Stored(aTypes[0], u"VantrelAudioRenderer"));
    }
}

TEST_F(FilterSelectionTest, TheRendererIsStoredUnlessAutomaticAndConfiguredOnlyForTheMixingRenderers)
{
    CFileTypeSettingsDirectShowDetailsWnd& wnd = Show(Types({u"mkv"}));
    for (const int nRenderer : {0, 1, 2, 3, 5}) {
        SCOPED_TRACE(nRenderer);
        ASSERT_TRUE(SelectComboValue(*wnd.GetRendererCombo(), nRenderer));
        Pump();
        EXPECT_EQ(CWString::FormatNew(u"%d", nRenderer), Stored(u"mkv", u"VideoRendererFilter"));
        // Of the values tried, 0 and 2 enable the button; 1, 3 and 5 are stored in the same way
        // but have nothing to configure.
        EXPECT_EQ(nRenderer == 0 || nRenderer == 2, IsEnabled(wnd.GetRendererButton()));
    }
    // The loop ended with 5 stored, so "<absent>" after choosing 6 means that the old value was
    // deleted, not merely left unwritten.
    ASSERT_TRUE(SelectComboValue(*wnd.GetRendererCombo(), 6));
    Pump();
    EXPECT_EQ(CWString(u"<absent>"), Stored(u"mkv", u"VideoRendererFilter"));
    EXPECT_FALSE(SelectComboValue(*wnd.GetRendererCombo(), 4)); // no such renderer here
}

TEST_F(FilterSelectionTest, AnElementWhosePagesThrowStaysBadAndIsNeverOfferedAgain)
{
    const CMediaMonikerPtr spQueue = FilterMoniker(u"queue", u"Queue");
    const HWND hOwner = m_spParent->GetHwnd();
    // The exception does not reach the caller: the call returns 0 and leaves a mark, with the
    // element as the value's name and the title passed in as its data.
    EXPECT_EQ(0, CFileTypeSettingsDirectShowDetailsWnd::DisplayFilterPropertyPages(spQueue, hOwner, true, u"Queue"));
    CSettingsKey key;
    ASSERT_TRUE(OpenSettingsKey(kBadFilterPagesKey, key));
    EXPECT_EQ(CWString(u"Queue"), key.ReadString(u"@gst:queue"));

    // Pages that work leave no mark; a marked element is not asked again.
    const CMediaMonikerPtr spIdentity = FilterMoniker(u"identity", u"Identity");
    EXPECT_EQ(1, CFileTypeSettingsDirectShowDetailsWnd::DisplayFilterPropertyPages(spIdentity, hOwner, false, u"Id"));
    EXPECT_EQ(1, m_pages.m_mapShown["identity"]);
    EXPECT_EQ(CWString(), key.ReadString(u"@gst:identity"));
    CFileTypeSettingsDirectShowDetailsWnd& wnd = Show(Types({u"mkv"}));
    // A marked element can still be chosen as a filter. It is missing from the configurable ones,
    // although identity, chosen with it, is there.
    Choose(wnd.GetOtherCombo(), {u"@gst:queue", u"@gst:identity"});
    ASSERT_EQ(1u, wnd.GetConfigurableFilters().size());
    EXPECT_EQ(CWString(u"identity"), wnd.GetConfigurableFilters()[0]->GetFactory());

    // With the mark gone the element is asked again, throws again and gets its mark back, so the
    // mark alone is what kept it out.
    key.DeleteValue(u"@gst:queue");
    EXPECT_EQ(0, CFileTypeSettingsDirectShowDetailsWnd::DisplayFilterPropertyPages(spQueue, hOwner, true, u"Queue"));
    EXPECT_EQ(CWString(u"Queue"), key.ReadString(u"@gst:queue"));
}

class VMRSettingsTest : public FilterSelectionTest {
protected:
    // A reference that is not a checkbox is passed over without a failure; the state checks that
    // follow a click have to show it.
    static void Click(const VXWndRef& ref)
    {
        if (auto* pBox = dynamic_cast<VXCheckbox*>(ref.GetRegisteredWnd()))
            pBox->OnClick();
    }
    // Returns -1 when there is no checkbox, which cannot be confused with the states 0 and 1 that
    // the test expects.
    static int CheckOf(const VXWndRef& ref)
    {
        const auto* pBox = dynamic_cast<const VXCheckbox*>(ref.GetRegisteredWnd());
        return pBox ? pBox->checkState : -1;
    }
    // The mixing settings live in a subkey below the type's own key, so they are missing as "<no
    // key>" until something creates it.
    static CWString StoredPreference(const char16_t* pszType, const char16_t* pszName)
    {
        CSettingsKey key;
        if (!OpenSettingsKey(CDShowZoneFilters::GetKeyName(0, pszType) + u"\\VMRMixingPrefs", key))
            return u"<no key>";
        return key.ReadString(pszName, u"<absent>");
    }
};

TEST_F(VMRSettingsTest, TheDynamicOptionsFollowMixingModeAndOKStoresAllThreeForEveryType)
{
    // The posted steps refer to this dialog and to one another as locals. They stay valid because
    // DoModal returns only after the last step has sent IDOK.
    CVMRSettingsDlg dialog(Types({u"mkv", u"avi"}), 0);
    // Each click reaches the dialog as a posted notice: each step runs after the one before.
    const std::function<void()> fnConfirm = [&] {
        // Mixing mode is off again, so the box is disabled, yet it keeps the check that it was
        // given while enabled.
        EXPECT_FALSE(IsEnabled(dialog.GetDecimationBox()));
        EXPECT_EQ(1, CheckOf(dialog.GetDecimationBox()));
        ::SendMessageW(dialog.GetHwnd(), WM_COMMAND, IDOK, 0);
    };
    // Runs with mixing mode on. Decimation goes from 0 to 1 before the second click turns mixing
    // off, because a disabled box is not meant to be clicked.
    const std::function<void()> fnMixingOff = [&] {
        EXPECT_TRUE(IsEnabled(dialog.GetDecimationBox()));
        Click(dialog.GetDecimationBox());
        Click(dialog.GetMixingBox());
        (void)PostToUiThread(fnConfirm);
    };
    (void)PostToUiThread([&] {
        // Nothing stored: mixing mode off, so the dynamic options are disabled.
        EXPECT_EQ(0, CheckOf(dialog.GetMixingBox()));
        EXPECT_EQ(1, CheckOf(dialog.GetSwitchToBOBBox()));
        EXPECT_FALSE(IsEnabled(dialog.GetDecimationBox()));
        EXPECT_FALSE(IsEnabled(dialog.GetSwitchToBOBBox()));
        Click(dialog.GetMixingBox());
        (void)PostToUiThread(fnMixingOff);
    });
    EXPECT_EQ(IDOK, dialog.DoModal(VXWndRef::FromWnd(m_spParent.get())));
    for (const char16_t* pszType : {u"mkv", u"avi"}) {
        SCOPED_TRACE(CWString(pszType).ToUtf8());
        // Mixing went on and off again and ends as 0. Decimation keeps its 1 although its box was
        // disabled at OK, and the third value is the untouched default of 1.
        EXPECT_EQ(CWString(u"0"), StoredPreference(pszType, u"UseYUVMixingMode"));
        EXPECT_EQ(CWString(u"1"), StoredPreference(pszType, u"DynamicDecimation"));
        EXPECT_EQ(CWString(u"1"), StoredPreference(pszType, u"DynamicSwitchToBOB"));
    }
    // A new dialog that is never shown already holds the stored settings, so they are read without
    // a window.
    EXPECT_EQ(1, CVMRSettingsDlg(Types({u"avi"}), 0).GetSettings().GetDynamicDecimation());
}

} // namespace

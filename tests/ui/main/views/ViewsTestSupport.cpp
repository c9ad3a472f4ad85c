/*
 * Builds a main UI window around each view test, shows test places in its active tab and takes it
 * all down again. The recorded calls, invalid names and reset count are static and outlive a test,
 * so SetUp clears them. It registers the test kind and installs the view tabs before the window is
 * made; TearDown destroys the window before it resets the kinds and makers.
 */
#include "ViewsTestSupport.h"

#include "app/frame/FrameServices.h"
#include "platform/window/Window.h"
#include "ui/main/uicore/MainUIServices.h"

namespace views_test {

void CViewsTest::SetUp()
{
    CUICoreTest::SetUp();
    CRecordingView::Calls().clear();
    CTestPlaceInfo::Invalid().clear();
    CTestPlaceInfo::SearchResets() = 0;
    RegisterViewInfoKind(CTestPlaceInfo::kKind, [](int) { return std::make_unique<CTestPlaceInfo>(); });
    InstallViewTabs();
    // The stand-in default: the library's file view has its own tests.
    SetMainUIDefaultView({});
    InstallMainUIWindowMaker();
    m_hMainUI = GetMainFrameServices().CreateMainUIWindow(m_hFrame);
    ASSERT_NE(nullptr, m_hMainUI);
    Pump();
}

void CViewsTest::TearDown()
{
    if (m_hMainUI && IsWindow(m_hMainUI))
        DestroyWindow(m_hMainUI);
    Pump();
    ResetViewInfoKinds();
    ResetViewInfoWindowMakers();
    SetViewTabEntryProvider({});
    SetMainFrameServices(nullptr);
    CUICoreTest::TearDown();
}

CRecordingView* CViewsTest::Show(const char16_t* pszName)
{
    CTestPlaceInfo info(pszName);
    EXPECT_EQ(1, ActiveView().ShowViewInfo(info, 0, false));
    // Null when the tab's window belongs to no CRecordingView.
    return dynamic_cast<CRecordingView*>(VXWndRef::FromHwnd(ActiveTab().GetCurrentViewWindow()).GetRegisteredWnd());
}

CWString CViewsTest::ShownName() const
{
    const CHVViewInfo* pInfo = GetCurrentViewInfo();
    return pInfo ? pInfo->GetDisplayName() : CWString(u"(none)");
}

} // namespace views_test

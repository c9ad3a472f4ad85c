#pragma once
// Shared by the views' tests: a UI core with its router and a main UI window made as the frame
// makes it, the views installed, and a view information kind whose views are plain containers
// that record their hooks.

#include <set>
#include <string>
#include <vector>

#include "../uicore/UICoreTestSupport.h"
#include "ui/main/uicore/MainUIServices.h"
#include "ui/main/uicore/MainUIWnd.h"
#include "ui/main/viewinfo/HVViewInfo.h"
#include "ui/main/views/ViewContainerWnd.h"
#include "ui/main/views/ViewTab.h"

namespace views_test {

// A container that records its hooks ("refresh 0", "refresh 1", "children").
class CRecordingView : public CHVViewContainerWnd {
public:
    int OnViewRefresh(int nClosing) override
    {
        m_astrCalls.push_back("refresh " + std::to_string(nClosing));
        return 1;
    }
    int DestroyChildren() override
    {
        m_astrCalls.push_back("children");
        return 1;
    }
    std::vector<std::string>& m_astrCalls = Calls();
    // Every recording view's calls, in order (views die with their windows).
    static std::vector<std::string>& Calls()
    {
        static std::vector<std::string> s_astrCalls;
        return s_astrCalls;
    }
};

// Kind 25 stands for a place of the tests: its name is its display name, it is invalid while
// its name is in Invalid(), and SetSearch calls are counted.
class CTestPlaceInfo : public CHVViewInfo {
public:
    static constexpr int kKind = eViewKindSearch;
    CTestPlaceInfo() : CHVViewInfo(kKind) {}
    explicit CTestPlaceInfo(const char16_t* pszName) : CHVViewInfo(kKind) { SetString(kViewInfoDisplayName, pszName); }

    std::unique_ptr<CHVViewContent> CreateView(const VXWndRef& refParent, intptr_t nParam) override
    {
        return CreateViewContent(refParent, nParam, *this, std::make_unique<CRecordingView>());
    }
    int IsValid() const override { return Invalid().count(GetDisplayName().ToUtf8()) == 0 ? 1 : 0; }
    void SetSearch(const CWString& strSearch, const CWString& strField) override
    {
        ++SearchResets();
        CHVViewInfo::SetSearch(strSearch, strField);
    }
    static std::set<std::string>& Invalid()
    {
        static std::set<std::string> s_setInvalid;
        return s_setInvalid;
    }
    static int& SearchResets()
    {
        static int s_nResets = 0;
        return s_nResets;
    }
};

class CViewsTest : public CUICoreTest {
protected:
    void SetUp() override;
    void TearDown() override;

    CMainUIWnd& MainUI() { return *GetMainUIWnd(); }
    CHVViewTab& ActiveTab() { return *GetUICore()->GetActiveViewTab(); }
    CHVViewTabView& ActiveView() { return CHVViewTabView::Of(ActiveTab()); }
    // Shows a test place in the active tab; the view it made.
    CRecordingView* Show(const char16_t* pszName);
    CWString ShownName() const;

    HWND m_hMainUI = nullptr;
};

} // namespace views_test

#pragma once
// Shared by the job pages' tests: the action window of the action window's tests with the job
// pages registered, stand-in jobs whose state a test sets, the answers of the message boxes,
// and a look at the pages the host shows.

#include <map>
#include <string>
#include <vector>

#include "../actionwindow/ActionWindowTestSupport.h"
#include "app/core/HVCommand.h"
#include "system/tools/MessageBox.h"
#include "ui/main/jobpages/JobPagesInstall.h"
#include "ui/main/jobpages/JobServices.h"

namespace job_test {

// The command frame: posted commands run through the router, as the main frame runs them.
inline LRESULT JobTestFrameProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (nMessage == WM_HVCOMMAND_RECORD)
        return RunHVCommandRecord(wParam, lParam);
    return DefWindowProcW(hWnd, nMessage, wParam, lParam);
}
inline constexpr const char16_t* kJobTestFrameClass = u"Halvora Job Pages Test Frame";

class CFakeBurns final : public IBurnJobs {
public:
    CWString GetProgressText(const CWString&) override { return m_strProgress; }
    CWString GetStatusText(const CWString&) override { return m_strStatus; }
    void CancelBurn(const CWString& strDrive) override { m_astrCancelled.push_back(strDrive.ToUtf8()); }
    CWString TakeText(int nId) override
    {
        const auto it = m_mapTexts.find(nId);
        if (it == m_mapTexts.end())
            return CWString();
        CWString strText = it->second;
        m_mapTexts.erase(it);
        return strText;
    }
    // The id under which the next notification names the text.
    int PutText(const CWString& strText)
    {
        m_mapTexts[++m_nLastId] = strText;
        return m_nLastId;
    }

    CWString m_strProgress = u"Writing track 1";
    CWString m_strStatus = u"Writing";
    std::vector<std::string> m_astrCancelled;
    std::map<int, CWString> m_mapTexts;
    int m_nLastId = 0;
};

class CJobPagesTest : public action_test::CActionWindowTest {
protected:
    void SetUp() override
    {
        CActionWindowTest::SetUp();
        WNDCLASSW wc{};
        wc.lpfnWndProc = JobTestFrameProc;
        wc.lpszClassName = kJobTestFrameClass;
        RegisterClassW(&wc);
        m_hFrame = CreateWindowExW(0, kJobTestFrameClass, u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                   nullptr);
        SetCommandFrameWindow(m_hFrame);
        InstallJobPages();
        JobServices() = SJobServices{};
        JobServices().pBurns = &m_burns;
        SetMessageBoxResponder([this](const SMessageBoxRequest& request) {
            m_astrAsked.push_back(CWString(request.m_strText).ToUtf8());
            SMessageBoxAnswer answer;
            answer.m_nResult = m_nAnswer;
            return answer;
        });
    }
    void TearDown() override
    {
        SetMessageBoxResponder(nullptr);
        for (const char16_t* pszName : {u"Burner", u"Handheld", u"Rip Disc", u"Converter", u"Camera"})
            SetActionWindowPageMaker(pszName, nullptr);
        CActionWindowTest::TearDown();
        SetCommandFrameWindow(nullptr);
        DestroyWindow(m_hFrame);
        UnregisterClassW(kJobTestFrameClass, nullptr);
        JobServices() = SJobServices{};
    }

    // The pane's page as the class, after the host showed it expanded.
    template <typename TPage>
    TPage* Show(const CWString& strName, const CWString& strParameter)
    {
        if (!m_spActions)
            MakeActions();
        CActionWindowPane* pPane = m_spActions->ShowPage(strName, strParameter, true, true, nullptr, true);
        Pump();
        return pPane ? dynamic_cast<TPage*>(pPane->GetPageWindow()) : nullptr;
    }
    // A notification of the command bus, as a job posts it.
    void Notify(int nCode, intptr_t nParam = 0)
    {
        PostHVCommandArgs(nCode, nParam);
        Pump();
    }
    static std::string Text(VXSkinItem* pItem) { return pItem ? pItem->GetString(u"Text").ToUtf8() : "<none>"; }
    static std::string Title(IActionWindowPage& page)
    {
        CWString strTitle;
        page.GetTitle(strTitle);
        return strTitle.ToUtf8();
    }

    HWND m_hFrame = nullptr;
    CFakeBurns m_burns;
    std::vector<std::string> m_astrAsked;
    int m_nAnswer = IDYES;
};

} // namespace job_test

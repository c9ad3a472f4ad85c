/*
 * Prepares the process for a service client test and undoes it when the hooks object dies. The
 * core hooks are saved before the HTTP loader is installed, so that the destructor can put them
 * back. Message boxes are noted through a reference, so the caller's vector must outlive the
 * object.
 */
#include "tools/sharing/ServiceTestSupport.h"

#include <fstream>

#include "platform/base/ThreadId.h"
#include "platform/window/Window.h"
#include "system/net/HttpRequest.h"
#include "system/tools/MessageBox.h"

CServiceTestHooks::CServiceTestHooks(std::vector<std::string>& astrBoxes, HOOKPROC pfnUser) : m_oldHooks(GetCoreHooks())
{
    InstallHttpUrlLoader();
    SetMessageBoxResponder([&astrBoxes](const SMessageBoxRequest& request) {
        astrBoxes.push_back(CWString(request.m_strCaption.c_str()).ToUtf8() + ": " +
                            CWString(request.m_strText.c_str()).ToUtf8());
        SMessageBoxAnswer answer;
        answer.m_nResult = IDOK;
        return answer;
    });
    // The hook covers just the current thread, so the windows it acts on must be opened there.
    if (pfnUser)
        m_hHook = SetWindowsHookExW(WH_CBT, pfnUser, nullptr, GetCurrentThreadId());
}

CServiceTestHooks::~CServiceTestHooks()
{
    if (m_hHook)
        (void)UnhookWindowsHookEx(m_hHook);
    SetMessageBoxResponder(nullptr);
    InstallCoreHooks(m_oldHooks);
}

CWString WriteServiceTestFile(const std::filesystem::path& path, const std::string& strBytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << strBytes;
    return CWString::FromUtf8(path.string());
}

CWString ActivatedCaption(WPARAM wParam)
{
    // Captions are cut to 63 characters plus the closing zero.
    WCHAR szCaption[64] = {};
    (void)GetWindowTextW(reinterpret_cast<HWND>(wParam), szCaption, 64);
    return CWString(szCaption);
}

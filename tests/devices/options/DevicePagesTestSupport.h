/*
 * Raises a whole core around each test, with router, tools core, library and a parent window, so
 * that a device page can run against real device objects. SetUp goes from the UI thread and
 * preferences through the core and its library to the window, and TearDown starts with the windows
 * and ends with the thread and the base kit. Tests steer message boxes through m_strTyped and
 * m_nAnswer before they act, then read the captions from m_astrBoxes. AddFolderDevice feeds
 * devices to the engine that the page under test shows.
 */
#pragma once
// The device pages' tests: the window kit, a library, the tools core with the handheld engine
// (folder devices served by the "Portable Drives" plug-in) and message boxes that record their
// captions and answer as the test says (prompts with the text it typed).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../../ui/framework/KitTestSupport.h"
#include "app/core/HVCore.h"
#include "app/core/ToolsCore.h"
#include "devices/engine/HHDeviceMap.h"
#include "library/root/HVDBCore.h"
#include "platform/window/UiThread.h"
#include "system/settings/Preferences.h"
#include "system/threads/ThreadNotificationWindow.h"
#include "system/tools/MessageBox.h"

class CDevicePagesTest : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        CKitTest::SetUp();
        ASSERT_TRUE(AttachUiThread());
        ASSERT_TRUE(OpenPreferencesKey());
        (void)CThreadNotificationWindow::EnsureCreated();
        RegisterOwnDevicePlugins();
        // Engine() casts what the tools core returns to CHHDeviceMap, so this creator has to make
        // that type.
        CHVToolsCore::SetToolCreator(EHVTool::HandheldEngine,
                                     [](CHVToolsCore&, intptr_t) -> CHVTool* { return new CHHDeviceMap(); });
        g_pCore.Reset(new CHVCore);
        ASSERT_TRUE(g_pCore->CreateRouter());
        ASSERT_TRUE(g_pCore->CreateTools());
        ASSERT_TRUE(g_pCore->CreateDB());
        std::filesystem::create_directories(HomePath() / "Library");
        ASSERT_EQ(eLibraryLoaded, g_pCore->GetDBCore()->LoadLibrary(
                                      u"Main", CWString::FromUtf8((HomePath() / "Library").string() + "/"), false, -1));
        SetMessageBoxResponder([this](const SMessageBoxRequest& request) {
            m_astrBoxes.push_back(CWString(request.m_strCaption.c_str()).ToUtf8());
            SMessageBoxAnswer answer;
            // A prompt ignores m_nAnswer: an empty m_strTyped cancels it, any other text is
            // returned with IDOK. Other boxes get m_nAnswer, which is IDYES until a test changes
            // it.
            answer.m_nResult = request.m_bPrompt ? (m_strTyped.empty() ? IDCANCEL : IDOK) : m_nAnswer;
            answer.m_strInput = CWString::FromUtf8(m_strTyped).GetString();
            return answer;
        });
        m_spParent = MakeVXWnd<kit_test::CRecordingWnd>();
        ASSERT_TRUE(CreateTop(m_spParent.get(), VXRect(0, 0, 700, 600)));
    }
    void TearDown() override
    {
        // Derived fixtures drop their pages here, while the parent window and the core still
        // exist.
        CloseWindows();
        m_spParent.reset();
        Pump();
        SetMessageBoxResponder(nullptr);
        DestroyHVCore();
        CHVToolsCore::SetToolCreator(EHVTool::HandheldEngine, {});
        Pump();
        ClosePreferencesKey();
        DetachUiThread();
        CKitTest::TearDown();
    }
    // The test's own windows go before the core.
    virtual void CloseWindows() {}

    // The cast is dereferenced at once, so this may be called only between SetUp and TearDown.
    static CHHDeviceMap& Engine() { return *dynamic_cast<CHHDeviceMap*>(GetToolsCore()->GetHandheldEngine(true)); }
    // A folder device, connected and ready.
    CHHManager* AddFolderDevice(const std::string& strName, int nType = kHHDeviceFolder)
    {
        const std::filesystem::path folder = HomePath() / strName;
        std::filesystem::create_directories(folder);
        CHHManager* pDevice = Engine().CreateManager();
        pDevice->SetDisplayableName(CWString::FromUtf8(strName), true);
        pDevice->GetDescription().SetDrivePath(CWString::FromUtf8(folder.string()));
        pDevice->SaveProxyDevicePath(false);
        EXPECT_TRUE(pDevice->IsInitialized()) << strName;
        // The type is replaced last, after the device has come up as a folder, so an "iPod" here
        // is a folder device with another DeviceType number.
        if (nType != kHHDeviceFolder)
            pDevice->GetDescription().SetInt(u"DeviceType", nType);
        return pDevice;
    }

    VXWndPtr<kit_test::CRecordingWnd> m_spParent;
    std::vector<std::string> m_astrBoxes;
    std::string m_strTyped;
    int m_nAnswer = IDYES;
};

// The logging dialog: the fourteen categories checked from the default mask, OK with none
// checked stores "Type" 0 with the two flags, and two resets leave a previous log of only the
// lines between them; an empty log is reported instead of opened.

#include "dialogs/sysinfo/DebugLoggingDlg.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/DebugOutput.h"
#include "platform/controls/Button.h"
#include "platform/dialogs/Dialog.h"
#include "platform/window/UiThread.h"
#include "platform/window/Window.h"
#include "support/HalvoraTest.h"
#include "system/log/DebugLog.h"
#include "system/log/LogCategories.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/MessageBox.h"

namespace {

// Drives the logging dialog by its own methods and child controls while the real log singleton
// runs, then checks the log mask, the stored settings and the log files. SetUp attaches the UI
// thread, saves known settings and starts the log; a test then calls Open before it touches a
// control. Message boxes are answered by a responder that keeps their text in m_astrBoxes, so the
// tests can compare what was said.
class DebugLoggingDlgTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        // Kept so that TearDown can put debug output back as it was, whatever the log settings
        // made of it.
        m_bHadDebugOutput = IsDebugOutputEnabled();
        ASSERT_TRUE(AttachUiThread());
        SetMessageBoxResponder([this](const SMessageBoxRequest& request) {
            m_astrBoxes.push_back(CWString(request.m_strText.c_str()).ToUtf8());
            return SMessageBoxAnswer{};
        });
        // 0x7FFFFFFF sets bits 0 to 30, which is why the dialog opens with all fourteen rows
        // checked. It is saved before Start and before a dialog exists to read it.
        CDebugLog::Instance().SaveSettings(0x7FFFFFFF, false, true);
        ASSERT_TRUE(CDebugLog::Instance().Start());
    }
    void TearDown() override
    {
        m_dialog.DestroyWindow();
        // The responder captures this fixture, so it must be cleared before the fixture is
        // destroyed.
        SetMessageBoxResponder(nullptr);
        CDebugLog::Instance().Stop();
        SetDebugOutputEnabled(m_bHadDebugOutput);
        DetachUiThread();
        CHalvoraTest::TearDown();
    }
    void Open()
    {
        ASSERT_TRUE(m_dialog.Create(kDebugLoggingDlgId));
        m_dialog.ShowWindow(SW_SHOW);
    }
    static std::string Read(const CWString& strPath)
    {
        // A file that cannot be opened reads as an empty string, so searching it gives npos.
        std::ifstream file(strPath.ToUtf8());
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    CDebugLoggingDlg m_dialog;
    std::vector<std::string> m_astrBoxes;
    bool m_bHadDebugOutput = false;
};

TEST_F(DebugLoggingDlgTest, EveryCategoryIsCheckedByDefaultAndNoneStoresZero)
{
    Open();
    ASSERT_EQ(m_dialog.GetCategoryCount(), 14);
    for (int nRow = 0; nRow < 14; ++nRow)
        EXPECT_TRUE(m_dialog.IsCategoryChecked(nRow)) << nRow;
    EXPECT_EQ(::SendMessageW(::GetDlgItem(m_dialog.GetSafeHwnd(), kLoggingFileCheck), BM_GETCHECK, 0, 0), BST_CHECKED);
    // Only row 6 stays checked, so the mask must be exactly eLogPlayback: this ties the row order
    // to the category bits.
    for (int nRow = 0; nRow < 14; ++nRow)
        m_dialog.SetCategoryChecked(nRow, nRow == 6);
    m_dialog.OnOK();
    EXPECT_EQ(CDebugLog::Instance().GetMask(), static_cast<DWORD>(eLogPlayback));
    for (int nRow = 0; nRow < 14; ++nRow)
        m_dialog.SetCategoryChecked(nRow, false);
    ::SendMessageW(::GetDlgItem(m_dialog.GetSafeHwnd(), kLoggingDebugStringsCheck), BM_SETCHECK, BST_CHECKED, 0);
    m_dialog.OnOK();
    CSettingsKey key;
    ASSERT_TRUE(OpenSettingsKey(u"Debug", key));
    // The default of -1 tells a value that was never written from a stored 0.
    EXPECT_EQ(key.ReadInt(u"Type", -1), 0);
    EXPECT_EQ(key.ReadInt(u"Debug Strings", -1), 1);
    EXPECT_EQ(key.ReadInt(u"File", -1), 1);
}

TEST_F(DebugLoggingDlgTest, TwoResetsLeaveOnlyTheLinesBetweenThemInThePreviousLog)
{
    Open();
    CDebugLog::Instance().Print(eLogGeneral, u"Test", CWString(u"before the first reset"));
    m_dialog.OnResetLog();
    CDebugLog::Instance().Print(eLogGeneral, u"Test", CWString(u"between the resets"));
    // The second reset replaces the previous log, so the line printed before the first reset is
    // lost with it.
    m_dialog.OnResetLog();
    const std::string strPrevious = Read(GetPreviousLogFilePath());
    EXPECT_EQ(strPrevious.find("before the first reset"), std::string::npos);
    EXPECT_NE(strPrevious.find("between the resets"), std::string::npos);
    EXPECT_NE(strPrevious.find("Logging reset"), std::string::npos);
    EXPECT_EQ(Read(GetLogFilePath()).find("between the resets"), std::string::npos);
    EXPECT_EQ(m_astrBoxes, (std::vector<std::string>{"The log file has been reset.", "The log file has been reset."}));
}

TEST_F(DebugLoggingDlgTest, AnEmptyLogIsReportedNotOpened)
{
    // The result is ignored because there may be no previous log to remove.
    std::remove(GetPreviousLogFilePath().ToUtf8().c_str());
    EXPECT_FALSE(ViewLogFile(1));
    EXPECT_EQ(m_astrBoxes, std::vector<std::string>{"The log file is currently empty."});
}

} // namespace

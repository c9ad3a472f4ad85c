/*
 * Drives the notification area through Shell_NotifyIconW and checks tips, the drawn icon and the
 * messages its owner receives. The fixture makes an owner window and hands out filled records of a
 * chosen size; a test adds the icon, then clicks at the rectangle reported for it and pumps
 * messages before reading the log. The tray window is created on demand and shared by the process,
 * so TearDown removes it and its class before the next test.
 */
#include "platform/shell/TrayIcon.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Icon.h"
#include "platform/window/InputTestSupport.h"
#include "platform/window/Monitors.h"

namespace {

constexpr UINT kTrayTestCallback = WM_APP + 7;
// Wider than 16 bits on purpose of the checks: the low word is 0x234E, so a cut id differs from
// the full one.
constexpr UINT kTrayTestId = 0xF234E;

class TrayIconTest : public input_test::CInputTest {
protected:
    void SetUp() override
    {
        CInputTest::SetUp();
        LogOnly({kTrayTestCallback});
        m_hOwner = MakeTop(RECT{10, 10, 110, 110}, WS_POPUP);
    }

    void TearDown() override
    {
        // The window goes first, because a class cannot be unregistered while a window of it
        // exists.
        if (GetTrayWindow())
            DestroyWindow(GetTrayWindow());
        UnregisterClassW(u"Shell_TrayWnd", nullptr);
        CInputTest::TearDown();
    }

    // A plain 16 x 16 icon; the area keeps its own copy.
    static HICON MakeTrayTestIcon()
    {
        std::vector<DWORD> aPixels(16 * 16, 0xFF2060C0);
        HBITMAP hColor = CreateBitmap(16, 16, 1, 32, aPixels.data());
        HBITMAP hMask = CreateBitmap(16, 16, 1, 1, nullptr);
        ICONINFO info{TRUE, 0, 0, hMask, hColor};
        HICON hIcon = CreateIconIndirect(&info);
        // CreateIconIndirect copies both bitmaps, so they remain the caller's to delete.
        DeleteObject(hColor);
        DeleteObject(hMask);
        return hIcon;
    }

    // cbSize tells the call which version of the record it gets, and with it how long szTip is.
    NOTIFYICONDATAW Data(DWORD cbSize = kNotifyIconDataV3Size) const
    {
        NOTIFYICONDATAW data{};
        data.cbSize = cbSize;
        data.hWnd = m_hOwner;
        data.uID = kTrayTestId;
        data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
        data.uCallbackMessage = kTrayTestCallback;
        return data;
    }

    HWND m_hOwner = nullptr;
};

TEST_F(TrayIconTest, TipIsCutToTheRecordsSize)
{
    const CWString strLong(std::u16string(200, u'x'));
    NOTIFYICONDATAW data = Data(kNotifyIconDataV1Size);
    // The caller's buffer is not terminated: the record's size bounds the read.
    std::fill(std::begin(data.szTip), std::end(data.szTip), u'x');
    ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
    // The oldest record holds 64 characters of tip, so 63 remain beside the terminator; the later
    // one holds 128 and leaves 127.
    EXPECT_EQ(strLong.Left(63), GetTrayIconTip(m_hOwner, kTrayTestId));

    data = Data();
    data.uFlags = NIF_TIP;
    std::fill(std::begin(data.szTip), std::end(data.szTip), u'x');
    ASSERT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &data));
    EXPECT_EQ(strLong.Left(127), GetTrayIconTip(m_hOwner, kTrayTestId));

    // The record is valid here and fails just because this window and id are already present.
    EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, &data)) << "the same icon twice";
    data.cbSize = 100;
    EXPECT_FALSE(Shell_NotifyIconW(NIM_MODIFY, &data)) << "a record of unknown size";
}

TEST_F(TrayIconTest, ClickOnTheDrawnIconPostsTheCallbackOnce)
{
    HICON hIcon = MakeTrayTestIcon();
    NOTIFYICONDATAW data = Data();
    data.hIcon = hIcon;
    ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
    // Destroyed before the icon is drawn or clicked, which the area's own copy makes possible.
    DestroyIcon(hIcon);
    ASSERT_NE(nullptr, GetTrayWindow());
    WCHAR szClass[32];
    GetClassNameW(GetTrayWindow(), szClass, 32);
    EXPECT_EQ(CWString(u"Shell_TrayWnd"), CWString(szClass));

    RECT rc;
    ASSERT_TRUE(GetTrayIconRect(m_hOwner, kTrayTestId, rc));
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), rc.bottom) << "on the primary monitor's bottom edge";
    CInputInjector::Click((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    CInputInjector::Click((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2, EMouseButton::Right);
    Pump();
    std::vector<LPARAM> anMessages;
    for (const auto& entry : Logged(kTrayTestCallback)) {
        EXPECT_EQ(kTrayTestId, entry.wParam);
        // Moving the pointer to the icon may post moves in between; they are left out so that the
        // button messages compare exactly.
        if (entry.lParam != WM_MOUSEMOVE)
            anMessages.push_back(entry.lParam);
    }
    const std::vector<LPARAM> anExpected = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP};
    EXPECT_EQ(anExpected, anMessages);

    ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &data));
    EXPECT_EQ(nullptr, GetTrayWindow()) << "the area goes with its last icon";
}

TEST_F(TrayIconTest, VersionFourPacksMessageAndId)
{
    NOTIFYICONDATAW data = Data(sizeof(NOTIFYICONDATAW));
    ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
    data.uVersion = NOTIFYICON_VERSION_4;
    // The version applies to an icon that exists, so it is set after the add.
    ASSERT_TRUE(Shell_NotifyIconW(NIM_SETVERSION, &data));
    RECT rc;
    ASSERT_TRUE(GetTrayIconRect(m_hOwner, kTrayTestId, rc));
    CInputInjector::Click(rc.left + 3, rc.top + 4, EMouseButton::Right);
    Pump();
    const auto aLogged = Logged(kTrayTestCallback);
    ASSERT_FALSE(aLogged.empty());
    const auto& last = aLogged.back();
    // In this version lParam carries the message in its low word and the id's low word, 0x234E, in
    // its high word. That frees wParam for the pointer position, whose x must be the clicked
    // rc.left + 3.
    EXPECT_EQ(WM_RBUTTONUP, LOWORD(last.lParam));
    EXPECT_EQ(LOWORD(kTrayTestId), HIWORD(last.lParam));
    EXPECT_EQ(rc.left + 3, GET_X_LPARAM(static_cast<LPARAM>(last.wParam)));
}

} // namespace

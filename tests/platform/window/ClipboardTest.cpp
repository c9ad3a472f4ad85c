/*
 * Exercises the in-process clipboard: text conversion between formats, the rules for opening and
 * owning it, the sequence number, registered formats and the exchange of text with the desktop.
 * Helpers build global memory blocks to hand over and read blocks back within their size. Tests
 * follow the usual order of open, empty, set and close, and emptying is what makes the opening
 * window the owner. For the desktop tests a fake backend is installed in the window manager, and
 * TearDown removes it and empties the clipboard, which all tests in the process share.
 */
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/GlobalMemory.h"
#include "platform/window/Clipboard.h"
#include "platform/window/Message.h"
#include "platform/window/WindowManager.h"
#include "WindowTestSupport.h"

namespace {

// The block is movable, as the clipboard requires. It belongs to the caller until SetClipboardData
// accepts it, and must not be freed after that.
HGLOBAL BlockWith(const void* pData, size_t nBytes)
{
    const HGLOBAL hMem = GlobalAlloc(GMEM_MOVEABLE, nBytes);
    std::memcpy(GlobalLock(hMem), pData, nBytes);
    GlobalUnlock(hMem);
    return hMem;
}

HGLOBAL WideBlock(std::u16string_view sv, bool bTerminate = true)
{
    std::u16string str(sv);
    // Without the terminator the block ends right after the text: "abc" takes 6 bytes instead of
    // 8.
    return BlockWith(str.c_str(), (str.size() + (bTerminate ? 1 : 0)) * sizeof(char16_t));
}

std::u16string WideOf(HANDLE hData)
{
    const auto hMem = static_cast<HGLOBAL>(hData);
    const auto* psz = static_cast<const char16_t*>(GlobalLock(hMem));
    // Reads no further than the block's size, so an unterminated block is fine; the text is then
    // cut at the first null, or kept whole if there is none. Null data gives an empty string.
    std::u16string str = psz ? std::u16string(psz, GlobalSize(hMem) / 2) : std::u16string();
    GlobalUnlock(hMem);
    return str.substr(0, str.find(u'\0'));
}

// Unlike WideOf this keeps the terminator and everything else in the block, so expected values
// must include the final null and the size is checked too.
std::string BytesOf(HANDLE hData)
{
    const auto hMem = static_cast<HGLOBAL>(hData);
    const auto* psz = static_cast<const char*>(GlobalLock(hMem));
    std::string str = psz ? std::string(psz, GlobalSize(hMem)) : std::string();
    GlobalUnlock(hMem);
    return str;
}

// Stands for the desktop: records what it is given and supplies text another program put.
class CFakeDesktopBackend final : public IWindowBackend {
public:
    std::vector<SMonitorDesc> GetMonitors() override
    {
        return {SMonitorDesc{{0, 0, 800, 600}, {0, 0, 800, 600}, true}};
    }
    bool SetDesktopClipboardText(const CWString& strText) override
    {
        std::lock_guard lock(m_mutex);
        m_astrGiven.push_back(strText);
        // The text also becomes the desktop's content, so a later read returns what this process
        // gave and looks like no change. Another program is simulated by writing m_strDesktop
        // directly.
        m_strDesktop = strText;
        return m_bAnswers;
    }
    bool GetDesktopClipboardText(CWString& strText) override
    {
        std::lock_guard lock(m_mutex);
        // The text is filled in even when the answer is false, so a caller that ignored the result
        // would be caught using it.
        strText = m_strDesktop;
        return m_bAnswers;
    }

    std::mutex m_mutex;
    std::vector<CWString> m_astrGiven;
    CWString m_strDesktop;
    // False plays a backend that has no desktop clipboard.
    bool m_bAnswers = true;
};

class ClipboardTest : public CWindowTest {
protected:
    void TearDown() override
    {
        // A failed assertion can leave a test with the clipboard still open. Closing repeats until
        // it fails, which happens once this thread no longer has it open.
        while (CloseClipboard()) {
        }
        // Leave the clipboard empty for the next test, with the headless backend back.
        if (OpenClipboard(nullptr)) {
            EmptyClipboard();
            CloseClipboard();
        }
        CWindowManager::Get().InstallBackend(nullptr);
        CWindowTest::TearDown();
    }

    // The window manager takes ownership. Moving the unique_ptr doesn't move the object, so the
    // reference stays good, but it must not be used once TearDown has installed another backend.
    CFakeDesktopBackend& UseFakeDesktop()
    {
        auto spBackend = std::make_unique<CFakeDesktopBackend>();
        CFakeDesktopBackend& backend = *spBackend;
        CWindowManager::Get().InstallBackend(std::move(spBackend));
        return backend;
    }

    // Into the open clipboard: text and a private record.
    void PutTextAndRecord(std::u16string_view svText, UINT nPrivate)
    {
        const DWORD dwRecord = 4242;
        // A failed ASSERT returns only from this helper, and the calling test goes on.
        ASSERT_TRUE(EmptyClipboard());
        ASSERT_NE(SetClipboardData(CF_UNICODETEXT, WideBlock(svText)), nullptr);
        ASSERT_NE(SetClipboardData(nPrivate, BlockWith(&dwRecord, sizeof(dwRecord))), nullptr);
    }

    // Does the whole sequence itself, so the clipboard must not be open when this is called.
    // Afterwards hWnd is the owner.
    void PutText(HWND hWnd, std::u16string_view svText)
    {
        ASSERT_TRUE(OpenClipboard(hWnd));
        ASSERT_TRUE(EmptyClipboard());
        ASSERT_NE(SetClipboardData(CF_UNICODETEXT, WideBlock(svText)), nullptr);
        ASSERT_TRUE(CloseClipboard());
    }
};

TEST_F(ClipboardTest, UnicodeTextRoundTripsAndMakesWindows1252Text)
{
    const HWND hWnd = MakeWindow();
    PutText(hWnd, u"Caf\u00E9 \u20AC5 \u4E2D");

    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_EQ(WideOf(GetClipboardData(CF_UNICODETEXT)), u"Caf\u00E9 \u20AC5 \u4E2D");
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT)) << "made on request";
    const HANDLE hAnsi = GetClipboardData(CF_TEXT);
    // The literal is split because the hex escape would otherwise take the 5 as another digit. The
    // Chinese character has no place in 1252 and becomes a question mark, and the terminator is
    // part of the converted block.
    EXPECT_EQ(BytesOf(hAnsi), std::string("Caf\xE9 \x80"
                                          "5 ?") +
                                  '\0')
        << "the euro sign is 0x80 in 1252";
    EXPECT_EQ(GetClipboardData(CF_TEXT), hAnsi) << "made once, kept by the clipboard";
    EXPECT_EQ(CountClipboardFormats(), 2);
    EXPECT_EQ(EnumClipboardFormats(0), CF_UNICODETEXT);
    EXPECT_EQ(EnumClipboardFormats(CF_UNICODETEXT), CF_TEXT) << "made formats come last";
    EXPECT_EQ(EnumClipboardFormats(CF_TEXT), 0u);
    EXPECT_EQ(GetClipboardData(CF_HDROP), nullptr);
    EXPECT_TRUE(CloseClipboard());
}

TEST_F(ClipboardTest, AnsiTextMakesUnicodeText)
{
    const char szAnsi[] = "na\xEFve \x93quoted\x94";
    ASSERT_TRUE(OpenClipboard(nullptr));
    ASSERT_TRUE(EmptyClipboard());
    // sizeof counts the terminator, so it goes into the block. Bytes 0x93 and 0x94 are the curly
    // quotes in 1252, expected back as U+201C and U+201D.
    ASSERT_NE(SetClipboardData(CF_TEXT, BlockWith(szAnsi, sizeof(szAnsi))), nullptr);
    EXPECT_EQ(WideOf(GetClipboardData(CF_UNICODETEXT)), u"na\u00EFve \u201Cquoted\u201D");
    EXPECT_TRUE(CloseClipboard());
}

TEST_F(ClipboardTest, TextWithoutTerminatorIsReadOnlyToTheBlockEnd)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    ASSERT_TRUE(EmptyClipboard());
    ASSERT_NE(SetClipboardData(CF_UNICODETEXT, WideBlock(u"abc", false)), nullptr);
    // The source block holds three characters and no null, yet the converted text has four bytes:
    // the conversion must stop at the block's end and add the terminator itself.
    EXPECT_EQ(BytesOf(GetClipboardData(CF_TEXT)), std::string("abc", 4));
    EXPECT_TRUE(CloseClipboard());
}

TEST_F(ClipboardTest, CallsNeedTheClipboardOpenByTheCaller)
{
    const HGLOBAL hText = WideBlock(u"x");
    EXPECT_FALSE(CloseClipboard());
    EXPECT_FALSE(EmptyClipboard());
    EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, hText), nullptr);
    // One character and its terminator at two bytes each make 4. A freed block would report 0.
    EXPECT_EQ(GlobalSize(hText), 4u) << "a refused block stays the caller's";
    EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), nullptr);
    EXPECT_EQ(EnumClipboardFormats(0), 0u);

    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, nullptr), nullptr) << "delayed rendering is not built";
    EXPECT_EQ(SetClipboardData(0, hText), nullptr);
    EXPECT_TRUE(CloseClipboard());
    // Every attempt to set this block was refused, so it was never handed over and is freed here.
    GlobalFree(hText);
    EXPECT_FALSE(OpenClipboard(reinterpret_cast<HWND>(0x7FFF1234))) << "not a window";
}

TEST_F(ClipboardTest, ASecondOpenerFailsUntilTheFirstCloses)
{
    const HWND hFirst = MakeWindow();
    const HWND hSecond = MakeWindow();
    ASSERT_TRUE(OpenClipboard(hFirst));
    EXPECT_EQ(GetOpenClipboardWindow(), hFirst);
    EXPECT_TRUE(OpenClipboard(hFirst)) << "the opener may open again";
    EXPECT_FALSE(OpenClipboard(hSecond));
    EXPECT_FALSE(OpenClipboard(nullptr));
    // A single close is enough after two opens by the same window, so opens are not counted.
    EXPECT_TRUE(CloseClipboard());
    EXPECT_EQ(GetOpenClipboardWindow(), nullptr);
    EXPECT_TRUE(OpenClipboard(hSecond));
    EXPECT_TRUE(CloseClipboard());
}

TEST_F(ClipboardTest, AnotherThreadCannotOpenOrCloseItWhileOpen)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    // Both start as TRUE, so the FALSE checked below must come from the other thread's calls. The
    // join makes the results ready to read.
    BOOL bOpened = TRUE, bClosed = TRUE;
    std::thread([&] {
        bOpened = OpenClipboard(nullptr);
        bClosed = CloseClipboard();
    }).join();
    EXPECT_FALSE(bOpened);
    EXPECT_FALSE(bClosed);
    EXPECT_TRUE(CloseClipboard());
    std::thread([&] {
        bOpened = OpenClipboard(nullptr);
        bClosed = CloseClipboard();
    }).join();
    EXPECT_TRUE(bOpened);
    EXPECT_TRUE(bClosed);
}

TEST_F(ClipboardTest, EmptyingMakesTheOwnerAndChangesBumpTheSequence)
{
    const HWND hWnd = MakeWindow();
    const DWORD dwStart = GetClipboardSequenceNumber();
    ASSERT_TRUE(OpenClipboard(hWnd));
    EXPECT_EQ(GetClipboardSequenceNumber(), dwStart) << "opening changes nothing";
    ASSERT_TRUE(EmptyClipboard());
    EXPECT_EQ(GetClipboardOwner(), hWnd);
    EXPECT_GT(GetClipboardSequenceNumber(), dwStart);
    const DWORD dwEmptied = GetClipboardSequenceNumber();
    const HGLOBAL hOld = WideBlock(u"old");
    ASSERT_EQ(SetClipboardData(CF_UNICODETEXT, hOld), hOld);
    EXPECT_GT(GetClipboardSequenceNumber(), dwEmptied);
    const DWORD dwSet = GetClipboardSequenceNumber();
    // The new block is allocated before the call can free the old one, so it can't be given the
    // old handle, and the size check on hOld below stays meaningful.
    ASSERT_NE(SetClipboardData(CF_UNICODETEXT, WideBlock(u"new")), nullptr);
    EXPECT_EQ(GlobalSize(hOld), 0u) << "the replaced block was freed";
    EXPECT_GT(GetClipboardSequenceNumber(), dwSet);
    const DWORD dwBeforeRead = GetClipboardSequenceNumber();
    EXPECT_EQ(WideOf(GetClipboardData(CF_UNICODETEXT)), u"new");
    EXPECT_EQ(GetClipboardSequenceNumber(), dwBeforeRead) << "reading changes nothing";
    EXPECT_TRUE(CloseClipboard());

    DestroyWindow(hWnd);
    EXPECT_EQ(GetClipboardOwner(), nullptr) << "a destroyed owner is no owner";
}

TEST_F(ClipboardTest, RegisteredFormatsAreStableByNameWhateverTheCase)
{
    const UINT nFormat = RegisterClipboardFormatW(u"Halvora Test Clipboard");
    EXPECT_GE(nFormat, 0xC000u);
    EXPECT_EQ(RegisterClipboardFormatW(u"halvora TEST clipboard"), nFormat);
    EXPECT_NE(RegisterClipboardFormatW(u"Halvora Other Clipboard"), nFormat);
    // Window messages and clipboard formats share the same numbers, so one name gives one value
    // whichever function registers it.
    EXPECT_EQ(RegisterWindowMessageW(u"Halvora Test Clipboard"), nFormat) << "one atom table, as on Windows";
    EXPECT_EQ(RegisterClipboardFormatW(u""), 0u);
    EXPECT_EQ(RegisterClipboardFormatW(nullptr), 0u);

    WCHAR szName[64];
    EXPECT_EQ(GetClipboardFormatNameW(nFormat, szName, 64), 22);
    EXPECT_EQ(std::u16string(szName), u"Halvora Test Clipboard") << "the first spelling is kept";
    // Room for 8 holds 7 characters and the terminator, which cuts the 22-character name to
    // "Halvora". The returned count leaves out the terminator.
    EXPECT_EQ(GetClipboardFormatNameW(nFormat, szName, 8), 7);
    EXPECT_EQ(std::u16string(szName), u"Halvora") << "truncated and terminated";
    EXPECT_EQ(GetClipboardFormatNameW(CF_UNICODETEXT, szName, 64), 0) << "predefined formats have no name";
    EXPECT_EQ(GetClipboardFormatNameW(nFormat, nullptr, 64), 0);
}

TEST_F(ClipboardTest, TextGoesToTheDesktopAndPrivateFormatsStayInTheProcess)
{
    CFakeDesktopBackend& desktop = UseFakeDesktop();
    const HWND hWnd = MakeWindow();
    const UINT nPrivate = RegisterClipboardFormatW(u"Halvora Test Record");
    ASSERT_TRUE(OpenClipboard(hWnd));
    PutTextAndRecord(u"to the desktop", nPrivate);
    EXPECT_TRUE(desktop.m_astrGiven.empty()) << "handed over on close";
    ASSERT_TRUE(CloseClipboard());
    ASSERT_EQ(desktop.m_astrGiven.size(), 1u);
    EXPECT_EQ(desktop.m_astrGiven[0], u"to the desktop");

    // The desktop still holds our text: our formats stand.
    ASSERT_TRUE(OpenClipboard(hWnd));
    EXPECT_TRUE(IsClipboardFormatAvailable(nPrivate));
    EXPECT_EQ(GetClipboardOwner(), hWnd);
    EXPECT_TRUE(CloseClipboard());
    EXPECT_EQ(desktop.m_astrGiven.size(), 1u) << "nothing changed, nothing handed over";
}

TEST_F(ClipboardTest, DesktopTextFromAnotherProgramTakesTheClipboardOver)
{
    CFakeDesktopBackend& desktop = UseFakeDesktop();
    const HWND hWnd = MakeWindow();
    const UINT nPrivate = RegisterClipboardFormatW(u"Halvora Test Record");
    ASSERT_TRUE(OpenClipboard(hWnd));
    PutTextAndRecord(u"ours", nPrivate);
    ASSERT_TRUE(CloseClipboard());
    const DWORD dwOurs = GetClipboardSequenceNumber();

    {
        std::lock_guard lock(desktop.m_mutex);
        desktop.m_strDesktop = u"from another program \u00FC";
    }
    // Only rules out all three together, which is what a clipboard that missed the new desktop
    // text would still show.
    EXPECT_FALSE(IsClipboardFormatAvailable(nPrivate) && IsClipboardFormatAvailable(CF_UNICODETEXT) &&
                 GetClipboardOwner() == hWnd);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_EQ(WideOf(GetClipboardData(CF_UNICODETEXT)), u"from another program \u00FC");
    // The text has 22 characters, with the u-umlaut as the single byte 0xFC, and the terminator
    // makes 23.
    EXPECT_EQ(BytesOf(GetClipboardData(CF_TEXT)), std::string("from another program \xFC", 23));
    EXPECT_FALSE(IsClipboardFormatAvailable(nPrivate)) << "our record belonged to the replaced contents";
    EXPECT_EQ(GetClipboardOwner(), nullptr);
    EXPECT_GT(GetClipboardSequenceNumber(), dwOurs);
    EXPECT_TRUE(CloseClipboard());
}

TEST_F(ClipboardTest, ABackendWithoutDesktopClipboardLeavesTheProcessData)
{
    CFakeDesktopBackend& desktop = UseFakeDesktop();
    // Set before any text is put, so both the hand-over on close and the later read get a refusal.
    // The process's own data and owner must survive, and the text placed in the fake must not
    // appear.
    desktop.m_bAnswers = false;
    const HWND hWnd = MakeWindow();
    PutText(hWnd, u"in process");
    {
        std::lock_guard lock(desktop.m_mutex);
        desktop.m_strDesktop = u"ignored";
    }
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_EQ(WideOf(GetClipboardData(CF_UNICODETEXT)), u"in process");
    EXPECT_EQ(GetClipboardOwner(), hWnd);
    EXPECT_TRUE(CloseClipboard());
}

} // namespace

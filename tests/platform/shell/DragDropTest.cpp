/*
 * Plays whole drags through injected mouse and key input, and desktop drops through
 * DeliverDesktopDrop, and checks what the target, the source and the caller are told.
 * CDragDropTestTarget logs the calls it gets and keeps the dropped files, text, point and keys.
 * CDragDropTest supplies a source and a target window, and its Drag queues the input before
 * DoDragDrop takes over, since that call returns only when the drag has ended. The last test works
 * on file drop blocks directly and needs no window.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/shell/DragDrop.h"
#include "platform/shell/DragDropFiles.h"
#include "platform/window/Clipboard.h"
#include "platform/window/InputTestSupport.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Monitors.h"

namespace {

using FDragDropAnswer = std::function<DWORD(DWORD grfKeyState, DWORD dwOffered)>;

// A drop target that logs what it is told and answers as the test says (by default the
// usual rule over what it is offered).
class CDragDropTestTarget final : public CComObject<IDropTarget> {
public:
    explicit CDragDropTestTarget(FDragDropAnswer fnAnswer = {}) : m_fnAnswer(std::move(fnAnswer)) {}

    // On entry *pdwEffect holds the effects on offer, on return the target's answer. DragOver and
    // Drop work the same way.
    HRESULT DragEnter(IDataObject* pDataObj, DWORD grfKeyState, POINTL pt, DWORD* pdwEffect) override
    {
        (void)pDataObj;
        (void)pt;
        m_aLog.push_back("enter");
        *pdwEffect = Answer(grfKeyState, *pdwEffect);
        return S_OK;
    }
    HRESULT DragOver(DWORD grfKeyState, POINTL pt, DWORD* pdwEffect) override
    {
        (void)pt;
        // Repeated calls collapse into one entry, because their number depends on how the input is
        // pumped. That lets the tests compare the whole log.
        if (m_aLog.empty() || m_aLog.back() != "over")
            m_aLog.push_back("over");
        *pdwEffect = Answer(grfKeyState, *pdwEffect);
        return S_OK;
    }
    HRESULT DragLeave() override
    {
        m_aLog.push_back("leave");
        return S_OK;
    }
    // Tries both formats, as a drop may carry files, text or both; a format that is not there
    // leaves its field as it was. Files are appended, so a second drop on the same target adds to
    // the list.
    HRESULT Drop(IDataObject* pDataObj, DWORD grfKeyState, POINTL pt, DWORD* pdwEffect) override
    {
        m_aLog.push_back("drop");
        m_ptDrop = pt;
        m_dwDropKeys = grfKeyState;
        FORMATETC format = MakeFormatEtc(CF_HDROP);
        STGMEDIUM medium = {};
        if (SUCCEEDED(pDataObj->GetData(&format, &medium))) {
            // The index 0xFFFFFFFF asks for the number of files instead of a name.
            const UINT nFiles = DragQueryFileW(medium.hGlobal, 0xFFFFFFFFu, nullptr, 0);
            for (UINT i = 0; i < nFiles; ++i) {
                WCHAR szPath[512];
                DragQueryFileW(medium.hGlobal, i, szPath, 512);
                m_aFiles.push_back(CWString(szPath));
            }
            // Released before the same variable takes the next format, or the first block would
            // leak.
            ReleaseStgMedium(&medium);
        }
        format = MakeFormatEtc(CF_UNICODETEXT);
        if (SUCCEEDED(pDataObj->GetData(&format, &medium))) {
            // The text is copied while the block is locked; the pointer means nothing after the
            // release.
            m_strText = CWString(static_cast<const char16_t*>(GlobalLock(medium.hGlobal)));
            GlobalUnlock(medium.hGlobal);
            ReleaseStgMedium(&medium);
        }
        *pdwEffect = Answer(grfKeyState, *pdwEffect);
        return S_OK;
    }

    std::vector<std::string> m_aLog;
    std::vector<CWString> m_aFiles;
    CWString m_strText;
    POINTL m_ptDrop = {0, 0};
    DWORD m_dwDropKeys = 0;

private:
    DWORD Answer(DWORD grfKeyState, DWORD dwOffered)
    {
        // Without a function from the test, the answer follows the standard rule for the keys held
        // and the effects on offer.
        return m_fnAnswer ? m_fnAnswer(grfKeyState, dwOffered) : StandardDropEffect(grfKeyState, dwOffered);
    }

    FDragDropAnswer m_fnAnswer;
};

class CDragDropTest : public input_test::CInputTest {
protected:
    void SetUp() override
    {
        CInputTest::SetUp();
        ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
        // The two windows do not overlap: the source ends at x 100 and the target starts at x 200.
        // A point such as (250, 60) is on the target only.
        m_hSource = MakeTop(RECT{0, 0, 100, 100});
        m_hTarget = MakeTop(RECT{200, 0, 400, 200});
    }
    void TearDown() override
    {
        // A test may have revoked its target already, so the result is ignored here.
        RevokeDragDrop(m_hTarget);
        OleUninitialize();
        CInputTest::TearDown();
    }

    // The left button goes down on the source; fnScript queues the input that follows;
    // then the drag runs until the source ends it.
    HRESULT Drag(IDropSource* pSource, DWORD dwAllowed, DWORD& dwEffect, const std::function<void()>& fnScript)
    {
        SetFocus(m_hSource);
        CInputInjector::MoveMouse(50, 50);
        CInputInjector::MouseButton(EMouseButton::Left, EKeyAction::Press);
        // The press is handled before the script is queued, so the button is already down when
        // DoDragDrop starts. What fnScript injects stays in the queue for the drag's own loop.
        Pump();
        fnScript();
        auto spData = MakeRef<CTransferDataSource>();
        spData->SetFiles({u"/music/Song.flac"});
        // A preset no test expects, so a DoDragDrop that left the effect unwritten would show up,
        // also where the result should be DROPEFFECT_NONE.
        dwEffect = 0xFF;
        return DoDragDrop(spData.Get(), pSource, dwAllowed, &dwEffect);
    }

    HWND m_hSource = nullptr;
    HWND m_hTarget = nullptr;
};

TEST_F(CDragDropTest, AFileDroppedOnATargetGetsTheEffectOfTheKeysHeld)
{
    const DWORD kAll = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
    const struct {
        std::vector<BYTE> anKeys;
        DWORD dwAllowed;
        DWORD dwExpected;
        const char* szWhy;
    } kCases[] = {
        {{}, kAll, DROPEFFECT_MOVE, "no key moves"},
        {{VK_CONTROL}, kAll, DROPEFFECT_COPY, "Ctrl copies"},
        {{VK_SHIFT}, kAll, DROPEFFECT_MOVE, "Shift moves"},
        {{VK_CONTROL, VK_SHIFT}, kAll, DROPEFFECT_LINK, "Ctrl and Shift link"},
        {{}, DROPEFFECT_COPY, DROPEFFECT_COPY, "no key takes what the source allows"},
        {{VK_CONTROL}, DROPEFFECT_MOVE, DROPEFFECT_NONE, "Ctrl where copying is not allowed"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        auto spTarget = MakeRef<CDragDropTestTarget>();
        ASSERT_EQ(S_OK, RegisterDragDrop(m_hTarget, spTarget.Get()));
        auto spSource = MakeRef<CDropSource>();
        DWORD dwEffect = 0;
        const HRESULT hr = Drag(spSource.Get(), c.dwAllowed, dwEffect, [&] {
            // The keys go down before the move and up after the button, so they are held from the
            // first DragEnter to the drop.
            for (const BYTE nKey : c.anKeys)
                CInputInjector::Key(nKey, EKeyAction::Press);
            CInputInjector::MoveMouse(250, 60);
            CInputInjector::MouseButton(EMouseButton::Left, EKeyAction::Release);
            for (const BYTE nKey : c.anKeys)
                CInputInjector::Key(nKey, EKeyAction::Release);
        });
        // Letting go over a target that refuses still counts as a drop for the caller. Only the
        // effect, DROPEFFECT_NONE, tells that nothing happened.
        EXPECT_EQ(DRAGDROP_S_DROP, hr);
        EXPECT_EQ(c.dwExpected, dwEffect);
        // The refusing target gets DragLeave in place of Drop, so it can undo what it did on
        // entering.
        if (c.dwExpected == DROPEFFECT_NONE) {
            EXPECT_EQ((std::vector<std::string>{"enter", "over", "leave"}), spTarget->m_aLog);
        } else {
            EXPECT_EQ((std::vector<std::string>{"enter", "over", "drop"}), spTarget->m_aLog);
            EXPECT_EQ(std::vector<CWString>{u"/music/Song.flac"}, spTarget->m_aFiles);
            // Counted from the target's left edge at 200 it would be 50.
            EXPECT_EQ(250, spTarget->m_ptDrop.x) << "screen coordinates";
            EXPECT_EQ(0u, spTarget->m_dwDropKeys & (MK_LBUTTON | MK_RBUTTON)) << "the button is up at the drop";
        }
        // The drag ends at the button release, and the key releases queued behind it are still
        // waiting. Without this pump the next case would start with Ctrl or Shift down.
        Pump();
        ASSERT_EQ(S_OK, RevokeDragDrop(m_hTarget));
    }
}

TEST_F(CDragDropTest, TheAnswerIsReducedToWhatTheSourceAllows)
{
    // The target answers copy, link and scroll while the source allows link and move. Only link is
    // in both; the scroll flag is no effect of its own and passes through to the feedback, but not
    // into the final result.
    auto spTarget = MakeRef<CDragDropTestTarget>(
        [](DWORD, DWORD) { return DROPEFFECT_COPY | DROPEFFECT_LINK | DROPEFFECT_SCROLL; });
    ASSERT_EQ(S_OK, RegisterDragDrop(m_hTarget, spTarget.Get()));
    // A window holds one target at a time, so even registering the same one again is refused.
    EXPECT_EQ(DRAGDROP_E_ALREADYREGISTERED, RegisterDragDrop(m_hTarget, spTarget.Get()));

    // A source that records the feedback it is given.
    class CFeedbackSource final : public CDropSource {
    public:
        HRESULT GiveFeedback(DWORD dwEffect) override
        {
            m_adwFeedback.push_back(dwEffect);
            return CDropSource::GiveFeedback(dwEffect);
        }
        std::vector<DWORD> m_adwFeedback;
    };
    auto spSource = MakeRef<CFeedbackSource>();
    DWORD dwEffect = 0;
    EXPECT_EQ(DRAGDROP_S_DROP, Drag(spSource.Get(), DROPEFFECT_LINK | DROPEFFECT_MOVE, dwEffect, [] {
                  CInputInjector::MoveMouse(300, 100);
                  CInputInjector::MouseButton(EMouseButton::Left, EKeyAction::Release);
              }));
    EXPECT_EQ(DROPEFFECT_LINK, dwEffect);
    ASSERT_FALSE(spSource->m_adwFeedback.empty());
    // Holds for the first feedback too, so the source is not shown the target's unreduced answer
    // at any point.
    for (const DWORD dwFeedback : spSource->m_adwFeedback)
        EXPECT_EQ(DROPEFFECT_LINK | DROPEFFECT_SCROLL, dwFeedback);
}

TEST_F(CDragDropTest, EscapeCancelsAndTheTargetIsLeft)
{
    auto spTarget = MakeRef<CDragDropTestTarget>();
    ASSERT_EQ(S_OK, RegisterDragDrop(m_hTarget, spTarget.Get()));
    auto spSource = MakeRef<CDropSource>();
    DWORD dwEffect = 0;
    // Escape comes before the button release, so the release must no longer be able to cause a
    // drop.
    EXPECT_EQ(DRAGDROP_S_CANCEL, Drag(spSource.Get(), DROPEFFECT_COPY, dwEffect, [] {
                  CInputInjector::MoveMouse(250, 60);
                  CInputInjector::Key(VK_ESCAPE, EKeyAction::Press);
                  CInputInjector::Key(VK_ESCAPE, EKeyAction::Release);
                  CInputInjector::MouseButton(EMouseButton::Left, EKeyAction::Release);
              }));
    EXPECT_EQ(DROPEFFECT_NONE, dwEffect);
    ASSERT_FALSE(spTarget->m_aLog.empty());
    EXPECT_EQ("enter", spTarget->m_aLog.front());
    EXPECT_EQ("leave", spTarget->m_aLog.back());
    // No drop may appear between entering and leaving either.
    EXPECT_EQ(spTarget->m_aLog.end(), std::find(spTarget->m_aLog.begin(), spTarget->m_aLog.end(), "drop"));
    EXPECT_EQ(nullptr, GetCapture()) << "the drag gives the capture back";
}

TEST_F(CDragDropTest, DropsFromTheDesktopArriveAsOneDropOfAllTheirFiles)
{
    auto spTarget = MakeRef<CDragDropTestTarget>();
    ASSERT_EQ(S_OK, RegisterDragDrop(m_hTarget, spTarget.Get()));
    // A child window without a target of its own passes the drop to its parent's.
    const HWND hChild = MakeChild(m_hTarget, RECT{10, 10, 60, 60});

    std::vector<CWString> aFiles;
    // The running number makes each path unique, so the comparison below finds a lost, doubled or
    // misplaced file among the 10000.
    for (int i = 0; i < 10000; ++i)
        aFiles.push_back(CWString::FormatNew(u"/home/user/Music/Album %d/Track %05d.mp3", i % 37, i));
    POINT ptChild = {20, 20};
    // A desktop drop carries screen coordinates. The point lies inside the 50 by 50 child, so the
    // search has to climb to the parent to find a target.
    ClientToScreen(hChild, &ptChild);
    ASSERT_TRUE(DeliverDesktopDrop(SDesktopDrop{ptChild, aFiles, CWString()}));
    // The desktop delivers the finished drop in one go, so there is no "over" in between.
    EXPECT_EQ((std::vector<std::string>{"enter", "drop"}), spTarget->m_aLog);
    EXPECT_EQ(aFiles, spTarget->m_aFiles);

    spTarget->m_aLog.clear();
    // This point is on the target window itself, and an empty file list leaves only the text to
    // deliver.
    ASSERT_TRUE(DeliverDesktopDrop(SDesktopDrop{POINT{300, 150}, {}, CWString(u"dropped text")}));
    EXPECT_EQ((std::vector<std::string>{"enter", "drop"}), spTarget->m_aLog);
    EXPECT_EQ(CWString(u"dropped text"), spTarget->m_strText);
}

TEST_F(CDragDropTest, AWindowThatAcceptsFilesGetsThemAsAMessage)
{
    DragAcceptFiles(m_hSource, TRUE);
    EXPECT_TRUE(GetWindowLongPtrW(m_hSource, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
    ASSERT_TRUE(DeliverDesktopDrop(SDesktopDrop{POINT{30, 40}, {u"/a.mp3", u"/b c.mp3"}, CWString()}));
    MSG msg = {};
    // The files arrive as a posted message whose wParam is the drop handle. The receiver owns it
    // and has to end it with DragFinish, as below.
    ASSERT_TRUE(PeekMessageW(&msg, m_hSource, WM_DROPFILES, WM_DROPFILES, PM_REMOVE));
    const HDROP hDrop = reinterpret_cast<HDROP>(msg.wParam);
    EXPECT_EQ(2u, DragQueryFileW(hDrop, 0xFFFFFFFFu, nullptr, 0));
    // Without a buffer the call returns the length without the terminator: "/b c.mp3" has 8
    // characters.
    EXPECT_EQ(8u, DragQueryFileW(hDrop, 1, nullptr, 0));
    WCHAR szShort[4];
    // A buffer of 4 has room for 3 characters and the zero, and the return value counts what was
    // copied.
    EXPECT_EQ(3u, DragQueryFileW(hDrop, 1, szShort, 4)) << "cut to the buffer, terminated";
    EXPECT_EQ(CWString(u"/b "), CWString(szShort));
    POINT pt = {};
    EXPECT_TRUE(DragQueryPoint(hDrop, &pt));
    EXPECT_EQ(30, pt.x);
    EXPECT_EQ(40, pt.y);
    DragFinish(hDrop);

    // Without drag and drop started, desktop drops have nowhere to go.
    DragAcceptFiles(m_hSource, FALSE);
    OleUninitialize();
    EXPECT_FALSE(DeliverDesktopDrop(SDesktopDrop{POINT{30, 40}, {u"/a.mp3"}, CWString()}));
    // Started again so that the OleUninitialize in TearDown has its counterpart.
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
}

TEST(DragDropFilesTest, DamagedFileDropBlocksReadOnlyWhatLiesInThem)
{
    HGLOBAL hDrop = CreateDropFiles({u"/x", u"/yy"});
    ASSERT_NE(nullptr, hDrop);
    const size_t nSize = GlobalSize(hDrop);
    // Here that is 20 + 8 * 2 = 36 bytes, since each path character takes two.
    EXPECT_EQ(20 + (3 + 4 + 1) * 2u, nSize) << "header, two terminated paths, the final zero";

    // The same paths cut short: the last path runs off the end and is not counted.
    HGLOBAL hCut = GlobalAlloc(GMEM_MOVEABLE, nSize - 4);
    // The 32 bytes copied lack the final zero and the terminator of "/yy". Its characters are all
    // there, but nothing inside the block ends them.
    std::memcpy(GlobalLock(hCut), GlobalLock(hDrop), nSize - 4);
    GlobalUnlock(hCut);
    GlobalUnlock(hDrop);
    std::vector<CWString> aPaths;
    EXPECT_TRUE(ReadDropFiles(hCut, aPaths));
    EXPECT_EQ(std::vector<CWString>{u"/x"}, aPaths);

    // An offset past the block is no file drop at all.
    auto* pHeader = static_cast<DROPFILES*>(GlobalLock(hCut));
    // The block has 32 bytes, so a reader that trusted this offset would leave it.
    pHeader->pFiles = 5000;
    GlobalUnlock(hCut);
    EXPECT_FALSE(ReadDropFiles(hCut, aPaths));
    // The query function has to apply the same check as ReadDropFiles and report no files.
    EXPECT_EQ(0u, DragQueryFileW(hCut, 0xFFFFFFFFu, nullptr, 0));

    // Narrow (Windows-1252) paths read too.
    const char aNarrow[] = "\x14\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0/caf\xE9\0\0";
    // The size leaves out the zero that the language adds to a literal. The two zeros written at
    // its end stay: one ends the path, the other the list.
    HGLOBAL hNarrow = GlobalAlloc(GMEM_MOVEABLE, sizeof(aNarrow) - 1);
    std::memcpy(GlobalLock(hNarrow), aNarrow, sizeof(aNarrow) - 1);
    GlobalUnlock(hNarrow);
    EXPECT_TRUE(ReadDropFiles(hNarrow, aPaths));
    EXPECT_EQ(std::vector<CWString>{u"/caf\u00E9"}, aPaths);

    DragFinish(hDrop);
    DragFinish(hCut);
    DragFinish(hNarrow);
}

} // namespace

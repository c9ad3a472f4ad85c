#pragma once
// VXToolTipWnd: the kit's own tooltip, a top-level popup of one owner window. It follows the
// pointer over the owner, waits a show delay, asks its content source for markup text (and an
// image), places itself next to the pointer on that pointer's monitor (flipping above or
// left, or clamping, at the edges), renders a gradient with a border, fades in over what was
// on the screen, and never takes the activation from its owner. It hides when the pointer
// leaves a square around where it was armed, leaves the owner, after the auto-hide time, or
// when the owner is gone.
// Thread: the UI thread.

#include <atomic>
#include <cstdint>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "core/WString.h"
#include "ui/framework/DrawContext.h"
#include "ui/framework/MarkupText.h"
#include "ui/framework/Wnd.h"

class VXPopupAnimation;
class VXToolTipWnd;

class VXToolTipSource {
public:
    virtual ~VXToolTipSource() = default;
    virtual uint64_t GetKey(VXPoint ptScreen) = 0;
    // Non-zero when there is content: a text in the kit's markup (MarkupText.h; lines are
    // separated by "\n") and an image that the source keeps alive while the tip shows.
    virtual int GetContent(uint64_t nKey, CWString& strText, VXPaintImage*& pImage) = 0;
    // 0 or less: the tooltip's own delay.
    virtual int GetDelay(uint64_t /*nKey*/) { return -1; }
    virtual void AdjustRect(uint64_t /*nKey*/, VXRect& /*rc*/) {}
    // The screen rectangle the tooltip must not cover.
    virtual VXRect GetAnchorRect(uint64_t nKey, VXPoint ptScreen) = 0;
    // Non-zero: GetContent runs on a worker thread (it must not touch windows then).
    virtual int PrepareInBackground() { return 0; }
    virtual int UsesMargin() { return 1; }
};

class VXTextToolTipSource : public VXToolTipSource {
public:
    uint64_t GetKey(VXPoint ptScreen) override;
    int GetContent(uint64_t nKey, CWString& strText, VXPaintImage*& pImage) override;
    VXRect GetAnchorRect(uint64_t nKey, VXPoint ptScreen) override;
    int UsesMargin() override { return m_bMargin ? 1 : 0; }

    CWString m_strText;
    bool m_bMargin = true;
};

// The monitors, the primary one first; placement of a rectangle next to an anchor.
class VXMonitorList {
public:
    VXMonitorList();
    void SelectByPoint(VXPoint pt);
    void SelectByRect(const VXRect& rc);
    // The selected monitor's rectangle (or work area); empty for no selection.
    VXRect GetMonitorRect(bool bWorkArea) const;
    int GetSelected() const { return m_nSelected; }
    int GetCount() const { return static_cast<int>(m_ahMonitors.size()); }
    // (W, H) next to the anchor on the selected monitor: below or above, right or left.
    VXRect Place(VXSize size, const VXRect& rcAnchor) const;

private:
    int m_nSelected = -1;
    std::vector<HMONITOR> m_ahMonitors;

    void Select(HMONITOR hMonitor);
};

// Prepares a tooltip's content on a thread of its own and hands it to the tooltip on the UI
// thread; a released worker's result is never displayed. Shared by the tooltip and its thread.
class VXToolTipWorker {
public:
    static constexpr int c_nReleaseWaitMs = 250;

    // The source's content for nKey, prepared for the tooltip; both must outlive the thread's
    // hand-over (the tooltip releases its worker before either goes).
    static std::shared_ptr<VXToolTipWorker> Start(VXToolTipWnd& toolTip, VXToolTipSource& source, uint64_t nKey);
    ~VXToolTipWorker();
    VXToolTipWorker(const VXToolTipWorker&) = delete;
    VXToolTipWorker& operator=(const VXToolTipWorker&) = delete;

    // Stops the hand-over and waits up to c_nReleaseWaitMs for the source; a source that
    // takes longer is left to finish alone.
    void Release();
    bool IsReleased() const { return m_bStopped; }
    int GetResult() const { return m_nResult; }
    const CWString& GetText() const { return m_strText; }
    VXPaintImage* GetImage() const { return m_pImage; }

private:
    VXToolTipWorker() = default;
    static void Run(std::shared_ptr<VXToolTipWorker> spSelf, VXToolTipWnd* pToolTip, VXToolTipSource* pSource,
                    uint64_t nKey);

    std::thread m_thread;
    std::atomic<bool> m_bStopped{false};
    std::promise<void> m_done;
    std::future<void> m_finished = m_done.get_future();
    CWString m_strText;
    VXPaintImage* m_pImage = nullptr;
    int m_nResult = 0;
};

class VXToolTipWnd : public VXWnd {
    friend class VXToolTipWorker;

public:
    static constexpr UINT_PTR c_nTimerAutoHide = 1;
    static constexpr UINT_PTR c_nTimerShow = 2;
    static constexpr UINT_PTR c_nTimerPoll = 3;
    static constexpr UINT_PTR c_nTimerFade = 471;
    static constexpr int c_nFadeMs = 250;

    VXToolTipWnd();
    ~VXToolTipWnd() override;

    const char* GetTypeName() const override { return "VXToolTipWnd"; }
    bool Create(HWND hOwner);
    // Takes the text; mouse moves then track the pointer.
    void Relay(UINT nMessage, const CWString& strText);
    void Track();
    void Update(bool bForce);
    int Show();
    void Hide();
    bool IsShown() const;
    // A worker is preparing content.
    bool IsPreparing() const { return m_spWorker != nullptr; }
    // The shown tip reads its content again: a text that changed meanwhile is shown in its
    // place, a tip with none left goes.
    void Refresh();
    const CWString& GetShownText() const { return m_strShownText; }
    void SetSource(VXToolTipSource* pSource) { m_pSource = pSource ? pSource : &m_textSource; }
    const VXRect& GetWindowRectOnScreen() const { return m_rcWindow; }
    const VXRect& GetActiveArea() const { return m_rcActive; }

    HFONT GetFont() const override;
    bool PreTranslateMessage(MSG* pMsg) override;
    LRESULT WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override;

    VXWndRef owner;
    COLORREF backColor = static_cast<COLORREF>(-1);
    COLORREF borderColor = static_cast<COLORREF>(-1);
    COLORREF textColor = static_cast<COLORREF>(-1);
    int autoHideTime = 30000;
    int showDelay = 750;
    bool hideOnKeyChange = false;
    int widthInChars = 80;
    bool passMouseToOwner = false;
    // The image no taller than the text; the image above the text instead of at its left.
    bool limitImageToText = true;
    bool imageAboveText = false;
    HFONT font = nullptr;

protected:
    void OnDestroy() override;
    void OnTimer(UINT_PTR nId) override;
    void OnPaintDC(PAINTSTRUCT* pPaint) override;

private:
    VXWndRef m_refWindowAtCursor;
    VXDrawContext m_painter;
    std::unique_ptr<VXPaintImage> m_spBitmap;
    std::unique_ptr<VXPopupAnimation> m_spFade;
    VXPoint m_ptLastCursor;
    // Where the last cursor poll found the pointer, the window under it and the reference
    // window's rectangle; the poll slows down while they stay.
    VXPoint m_ptPolled{-1, -1};
    HWND m_hPolledUnder = nullptr;
    VXRect m_rcPolledReference;
    bool m_bPollResting = false;
    VXRect m_rcActive;
    uint64_t m_nShownKey = UINT64_MAX;
    VXTextToolTipSource m_textSource;
    VXToolTipSource* m_pSource = &m_textSource;
    VXRect m_rcWindow;
    VXMarkupBlock m_textBlock;
    CWString m_strShownText;
    VXSize m_imageSize;
    std::shared_ptr<VXToolTipWorker> m_spWorker;

    void ReleaseWorker();
    void OnWorkerDone(const std::shared_ptr<VXToolTipWorker>& spWorker);
    int Layout(VXPoint ptCursor, const CWString& strText, VXPaintImage* pImage);
    // The window's size for the content; keeps the text's layout and the image's size.
    VXSize MeasureContent(const CWString& strText, const VXPaintImage* pImage, int nMonitorHeight);
    bool ShouldShow(VXPoint ptCursor) const;
    bool IsOverOwner(HWND hUnder) const;
    int Prepare(VXPoint ptCursor);
    void Display(int nResult);
    void Render(const VXPaintImage* pImage);
};

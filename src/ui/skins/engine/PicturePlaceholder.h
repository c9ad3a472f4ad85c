#pragma once
// CSkinPictureCtrl: the picture a skin placeholder shows, a still picture of any format the
// picture decoder reads or an animated GIF. An animated GIF's frames are cut out by our own
// block walker and decoded one by one; a frame thread keeps their delays and asks the UI
// thread to draw each one, with disposal 2 (background) and 3 (previous area) kept, into a
// canvas that the owner window paints at the placeholder's top left.
// Thread: the UI thread (the frame thread only posts frame numbers to it).

#include <cstdint>
#include <memory>
#include <vector>

#include "core/WString.h"
#include "platform/gdi/WinGdi.h"
#include "platform/window/WinUser.h"
#include "system/threads/Thread.h"

class CSkinPictureCtrl;

// Waits each frame's delay on the clock and posts the next frame's number to the UI thread.
// Thread: Start and Stop on the UI thread; the body on its own thread.
class CSkinPictureThread final : public CThread {
public:
    CSkinPictureThread(CSkinPictureCtrl& owner, std::vector<int> anDelayMs);
    ~CSkinPictureThread() override;
    void ProcessMainThreadMessage(int nCode, LPARAM nArgument) override;

protected:
    int Thread() override;

private:
    CSkinPictureCtrl& m_owner;
    const std::vector<int> m_anDelayMs;
};

class CSkinPictureCtrl {
public:
    struct SFrame {
        HBITMAP hBitmap = nullptr;
        int xSource = 0; // where the frame lies in its decoded picture
        int ySource = 0;
        int nLeft = 0;
        int nTop = 0;
        int nWidth = 0;
        int nHeight = 0;
        int nDelay = -1;
        int nDisposal = 0;
    };

    // The owner window is invalidated over rcPlace whenever the picture changes.
    CSkinPictureCtrl(HWND hOwner, const RECT& rcPlace);
    ~CSkinPictureCtrl();
    CSkinPictureCtrl(const CSkinPictureCtrl&) = delete;
    CSkinPictureCtrl& operator=(const CSkinPictureCtrl&) = delete;

    bool LoadFile(const CWString& strPath);
    bool LoadFromMemory(const uint8_t* pData, size_t nSize);
    // Shows a still picture, or starts the frame thread of an animated GIF.
    void Start();
    void Stop();
    void Unload();
    // Copies the canvas to the placeholder's place.
    void Paint(HDC hDC) const;

    bool IsReady() const { return m_bReady; }
    bool IsPlaying() const { return m_spThread && m_spThread->IsRunning(); }
    const std::vector<SFrame>& GetFrames() const { return m_aFrames; }
    int GetCurrentFrame() const { return m_nCurrent; }
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }

    // From the frame thread's notification: disposes of the frame shown and draws this one.
    void ShowFrame(int nFrame);

private:
    bool LoadStill(const uint8_t* pData, size_t nSize, bool bGifSize);
    bool PrepareCanvas(int nWidth, int nHeight);
    void FillArea(const RECT& rc);
    void DisposeCurrent();
    void DrawBitmap(HBITMAP hBitmap, int x, int y, int cx, int cy, int xSource = 0, int ySource = 0);
    void Invalidate() const;

    HWND m_hOwner;
    RECT m_rcPlace;
    bool m_bGif = false;
    int m_nWidth = 0;
    int m_nHeight = 0;
    COLORREF m_nBackground = 0xFFFFFF;
    HBITMAP m_hStill = nullptr;
    std::vector<SFrame> m_aFrames;
    int m_nCurrent = -1;
    HDC m_hCanvasDC = nullptr;
    HBITMAP m_hCanvas = nullptr;
    HGDIOBJ m_hOldCanvas = nullptr;
    HBITMAP m_hSaved = nullptr; // the area under a frame with disposal 3
    bool m_bReady = false;
    std::unique_ptr<CSkinPictureThread> m_spThread;
};

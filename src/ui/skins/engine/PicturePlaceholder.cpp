/*
 * Loads a picture, composes it on an off-screen canvas and copies that canvas to the owner window
 * when it paints. Loading only decodes and prepares the canvas; Start then draws a still picture
 * once or runs the frame thread, whose posted frame numbers come back through
 * ProcessMainThreadMessage to ShowFrame. m_bReady guards the drawing: it is set once the canvas
 * exists and cleared by Unload, which each load from memory calls first.
 */
#include "ui/skins/engine/PicturePlaceholder.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/SysColors.h"
#include "platform/window/Paint.h"
#include "system/threads/ThreadNotificationWindow.h"
#include "ui/skins/engine/GifFrames.h"
#include "ui/skins/engine/PictureDecoder.h"

namespace {

constexpr int kShowFrame = 1;
constexpr std::streamoff kMaxPictureBytes = 64 * 1024 * 1024;

// The decoder may give the frame alone or composed on the whole screen at its place.
CSkinPictureCtrl::SFrame PlaceFrame(const SGifFrame& frame, HBITMAP hBitmap, int cx, int cy)
{
    CSkinPictureCtrl::SFrame placed{hBitmap, 0, 0, frame.nLeft, frame.nTop, cx, cy, frame.nDelay, frame.nDisposal};
    // On a 100 by 80 screen, a 20 by 10 frame at (30, 40) that decodes to 100 by 80 is read from
    // (30, 40) in the bitmap; decoded to 20 by 10, it is read from (0, 0). Both are drawn at (30,
    // 40).
    if (frame.nWidth > 0 && frame.nHeight > 0 && (cx != frame.nWidth || cy != frame.nHeight) &&
        frame.nLeft + frame.nWidth <= cx && frame.nTop + frame.nHeight <= cy) {
        placed.xSource = frame.nLeft;
        placed.ySource = frame.nTop;
        placed.nWidth = frame.nWidth;
        placed.nHeight = frame.nHeight;
    } else if (frame.nWidth <= 0 || frame.nHeight <= 0) {
        // A plain-text frame has no image descriptor: it covers the decoded picture.
        placed.nLeft = placed.nTop = 0;
    }
    return placed;
}

} // namespace

CSkinPictureThread::CSkinPictureThread(CSkinPictureCtrl& owner, std::vector<int> anDelayMs)
    : m_owner(owner), m_anDelayMs(std::move(anDelayMs))
{
    m_bDeliverOnStop = false;
}

CSkinPictureThread::~CSkinPictureThread()
{
    // Stops here, while the delay list that the thread body reads still exists.
    Stop();
}

int CSkinPictureThread::Thread()
{
    size_t nFrame = 0;
    while (!IsStopRequested() && !m_anDelayMs.empty()) {
        CThreadNotificationWindow::Post(this, kShowFrame, static_cast<LPARAM>(nFrame));
        if (WaitForWakeOrExit(static_cast<DWORD>(m_anDelayMs[nFrame])) || IsStopRequested())
            break;
        // Wraps to frame 0, so the animation repeats until it is stopped.
        nFrame = (nFrame + 1) % m_anDelayMs.size();
    }
    return 0;
}

void CSkinPictureThread::ProcessMainThreadMessage(int nCode, LPARAM nArgument)
{
    if (nCode == kShowFrame)
        m_owner.ShowFrame(static_cast<int>(nArgument));
}

CSkinPictureCtrl::CSkinPictureCtrl(HWND hOwner, const RECT& rcPlace) : m_hOwner(hOwner), m_rcPlace(rcPlace)
{
}

CSkinPictureCtrl::~CSkinPictureCtrl()
{
    Unload();
}

bool CSkinPictureCtrl::LoadFile(const CWString& strPath)
{
    // Opened at the end so that tellg gives the size. A failure in this method itself keeps the
    // picture already loaded, because only LoadFromMemory unloads it.
    std::ifstream file(strPath.ToUtf8(), std::ios::binary | std::ios::ate);
    if (!file)
        return false;
    const std::streamoff nSize = file.tellg();
    if (nSize <= 0 || nSize > kMaxPictureBytes)
        return false;
    std::vector<uint8_t> aData(static_cast<size_t>(nSize));
    file.seekg(0);
    if (!file.read(reinterpret_cast<char*>(aData.data()), nSize))
        return false;
    return LoadFromMemory(aData.data(), aData.size());
}

bool CSkinPictureCtrl::LoadFromMemory(const uint8_t* pData, size_t nSize)
{
    Unload();
    SGifInfo info;
    // Data without a whole GIF header goes to the decoder as it is and takes its size from the
    // bitmap. A GIF keeps the size of its screen, even with a single image.
    if (!ReadGifHeader(pData, nSize, info))
        return LoadStill(pData, nSize, false);
    m_bGif = true;
    m_nWidth = info.nWidth;
    m_nHeight = info.nHeight;
    m_nBackground = info.nBackground;
    const int nGraphics = CountGifGraphicBlocks(pData, nSize, info);
    if (nGraphics == 0)
        return false;
    if (nGraphics == 1)
        return LoadStill(pData, nSize, true);
    for (SGifFrame& frame : ExtractGifFrames(pData, nSize, info)) {
        int cx = 0, cy = 0;
        HBITMAP hBitmap = DecodePictureBitmap(frame.aData.data(), frame.aData.size(), cx, cy);
        // A frame that does not decode is left out. Start builds the delays from m_aFrames, so the
        // frame numbers still match.
        if (!hBitmap)
            continue;
        m_aFrames.push_back(PlaceFrame(frame, hBitmap, cx, cy));
    }
    if (m_aFrames.empty())
        return false;
    return PrepareCanvas(m_nWidth, m_nHeight);
}

bool CSkinPictureCtrl::LoadStill(const uint8_t* pData, size_t nSize, bool bGifSize)
{
    int cx = 0, cy = 0;
    m_hStill = DecodePictureBitmap(pData, nSize, cx, cy);
    if (!m_hStill)
        return false;
    if (!bGifSize) {
        m_nWidth = cx;
        m_nHeight = cy;
    }
    return PrepareCanvas(m_nWidth, m_nHeight);
}

bool CSkinPictureCtrl::PrepareCanvas(int nWidth, int nHeight)
{
    if (nWidth <= 0 || nHeight <= 0)
        return false;
    m_hCanvasDC = CreateCompatibleDC(nullptr);
    m_hCanvas = m_hCanvasDC ? CreateCompatibleBitmap(m_hCanvasDC, nWidth, nHeight) : nullptr;
    if (!m_hCanvas) {
        if (m_hCanvasDC)
            DeleteDC(m_hCanvasDC);
        m_hCanvasDC = nullptr;
        return false;
    }
    m_hOldCanvas = SelectObject(m_hCanvasDC, m_hCanvas);
    m_nBackground = GetSysColor(COLOR_BTNFACE);
    HBRUSH hMenu = CreateSolidBrush(GetSysColor(COLOR_MENU));
    const RECT rc{0, 0, nWidth, nHeight};
    FillRect(m_hCanvasDC, &rc, hMenu);
    DeleteObject(hMenu);
    m_bReady = true;
    return true;
}

void CSkinPictureCtrl::Start()
{
    if (!m_bReady)
        return;
    if (m_bGif && m_aFrames.size() > 1) {
        Stop();
        std::vector<int> anDelayMs;
        for (const SFrame& frame : m_aFrames)
            anDelayMs.push_back(GifFrameDelayMs(frame.nDelay));
        m_spThread = std::make_unique<CSkinPictureThread>(*this, std::move(anDelayMs));
        m_spThread->Start();
        return;
    }
    if (m_hStill) {
        DrawBitmap(m_hStill, 0, 0, m_nWidth, m_nHeight);
        Invalidate();
    }
}

void CSkinPictureCtrl::Stop()
{
    // Stopping withdraws the frames still queued, so none reaches a control being unloaded.
    m_spThread.reset();
}

void CSkinPictureCtrl::Unload()
{
    // The thread goes first, because its frame numbers index the bitmaps deleted below.
    Stop();
    if (m_hStill)
        DeleteObject(m_hStill);
    for (const SFrame& frame : m_aFrames)
        DeleteObject(frame.hBitmap);
    m_aFrames.clear();
    if (m_hSaved)
        DeleteObject(m_hSaved);
    if (m_hCanvasDC) {
        // GDI does not delete a bitmap that is selected into a DC, so the DC's first bitmap is put
        // back before the canvas is deleted.
        SelectObject(m_hCanvasDC, m_hOldCanvas);
        DeleteDC(m_hCanvasDC);
    }
    if (m_hCanvas)
        DeleteObject(m_hCanvas);
    m_hStill = nullptr;
    m_hSaved = nullptr;
    m_hCanvasDC = nullptr;
    m_hCanvas = nullptr;
    m_hOldCanvas = nullptr;
    m_bGif = m_bReady = false;
    m_nWidth = m_nHeight = 0;
    m_nCurrent = -1;
    m_nBackground = 0xFFFFFF;
}

void CSkinPictureCtrl::ShowFrame(int nFrame)
{
    if (!m_bReady || nFrame < 0 || static_cast<size_t>(nFrame) >= m_aFrames.size())
        return;
    // Runs before m_nCurrent changes, as it undoes the frame that index still names, and before
    // the save below, which must hold the area as this frame finds it.
    DisposeCurrent();
    // Each pass begins on a filled canvas, so earlier frames do not show through transparent parts
    // of the first.
    if (nFrame == 0)
        FillArea(RECT{0, 0, m_nWidth, m_nHeight});
    m_nCurrent = nFrame;
    const SFrame& frame = m_aFrames[static_cast<size_t>(nFrame)];
    if (frame.nDisposal == 3) {
        // The area is copied before the frame covers it. If the copy cannot be made, m_hSaved
        // stays null and DisposeCurrent leaves the frame in place.
        HDC hSaveDC = CreateCompatibleDC(m_hCanvasDC);
        m_hSaved = hSaveDC ? CreateCompatibleBitmap(m_hCanvasDC, frame.nWidth, frame.nHeight) : nullptr;
        if (m_hSaved) {
            HGDIOBJ hOld = SelectObject(hSaveDC, m_hSaved);
            BitBlt(hSaveDC, 0, 0, frame.nWidth, frame.nHeight, m_hCanvasDC, frame.nLeft, frame.nTop, SRCCOPY);
            SelectObject(hSaveDC, hOld);
        }
        if (hSaveDC)
            DeleteDC(hSaveDC);
    }
    DrawBitmap(frame.hBitmap, frame.nLeft, frame.nTop, frame.nWidth, frame.nHeight, frame.xSource, frame.ySource);
    Invalidate();
}

// Disposals 0 and 1 leave the frame on the canvas for the next one to draw over. With 2, a 20 by
// 10 frame at (30, 40) fills the rectangle from (30, 40) to (50, 50).
void CSkinPictureCtrl::DisposeCurrent()
{
    if (m_nCurrent < 0)
        return;
    const SFrame& frame = m_aFrames[static_cast<size_t>(m_nCurrent)];
    if (frame.nDisposal == 2)
        FillArea(RECT{frame.nLeft, frame.nTop, frame.nLeft + frame.nWidth, frame.nTop + frame.nHeight});
    if (m_hSaved) {
        if (frame.nDisposal == 3)
            DrawBitmap(m_hSaved, frame.nLeft, frame.nTop, frame.nWidth, frame.nHeight);
        DeleteObject(m_hSaved);
        m_hSaved = nullptr;
    }
}

void CSkinPictureCtrl::FillArea(const RECT& rc)
{
    HBRUSH hBrush = CreateSolidBrush(m_nBackground);
    FillRect(m_hCanvasDC, &rc, hBrush);
    DeleteObject(hBrush);
}

// Source and target have the same size, so nothing is scaled; xSource and ySource pick the part
// when the bitmap holds more than the frame.
void CSkinPictureCtrl::DrawBitmap(HBITMAP hBitmap, int x, int y, int cx, int cy, int xSource, int ySource)
{
    HDC hSourceDC = CreateCompatibleDC(m_hCanvasDC);
    if (!hSourceDC)
        return;
    HGDIOBJ hOld = SelectObject(hSourceDC, hBitmap);
    // Transparent pixels of a frame leave the canvas under them as it is.
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    AlphaBlend(m_hCanvasDC, x, y, cx, cy, hSourceDC, xSource, ySource, cx, cy, blend);
    SelectObject(hSourceDC, hOld);
    DeleteDC(hSourceDC);
}

void CSkinPictureCtrl::Paint(HDC hDC) const
{
    if (m_bReady && hDC)
        BitBlt(hDC, m_rcPlace.left, m_rcPlace.top, m_nWidth, m_nHeight, m_hCanvasDC, 0, 0, SRCCOPY);
}

void CSkinPictureCtrl::Invalidate() const
{
    if (m_hOwner) {
        const RECT rc{m_rcPlace.left, m_rcPlace.top, m_rcPlace.left + m_nWidth, m_rcPlace.top + m_nHeight};
        // FALSE skips erasing the background, since Paint copies the canvas over this same
        // rectangle.
        InvalidateRect(m_hOwner, &rc, FALSE);
    }
}

#pragma once
// VXTextScroller: scrolls the texts of a window's skin items that are wider than the items,
// all on one 30 ms timer (8000) of the window. Each tick hands every scrolling item its
// position (0: the start, 1: the text's end at the item's right edge) through its properties
// and repaints the item; the item draws its own text.
// Thread: the UI thread.

#include <map>
#include <memory>
#include <random>

#include "platform/window/WinUser.h"
#include "ui/framework/Geometry.h"

class VXSkinItem;

class VXTextScroller {
public:
    static constexpr UINT_PTR c_nTimerId = 8000;
    static constexpr UINT c_nInterval = 30;

    enum ECurve { OutAndBack = 0, OneWay = 1, Random = 2 };
    enum ERepeat { FixedPasses = 0, WhileHovered = 1 };

    struct SState {
        HWND hWnd = nullptr;
        ULONGLONG nStartTime = 0;
        ULONGLONG nPeriod = 0;
        int nCurve = OneWay;
        int nRepeatMode = WhileHovered;
        ULONGLONG nPasses = 1;
        VXRect rect;
    };

    explicit VXTextScroller(HWND hWnd) : m_hWnd(hWnd) {}

    // False for no item, one already scrolling, or a text narrower than the item.
    bool Start(VXSkinItem* pItem, ULONGLONG nStartTime);
    // From the window's timer 8000 (false); true stops every scroll.
    void Tick(bool bStopAll);
    // False when the state has finished.
    bool Position(SState& state, double& dPosition);
    SState* GetState(VXSkinItem* pItem);
    bool IsScrolling() const { return !m_mapStates.empty(); }

private:
    HWND m_hWnd;
    std::map<VXSkinItem*, std::unique_ptr<SState>> m_mapStates;
    std::minstd_rand m_random{8000};
};

#pragma once
// A snapshot the program wrote (its pixels and the rectangles of its parts) and the rows of
// the category panes it shows, as the desktop tests read them.

#include <filesystem>
#include <map>
#include <string>
#include <utility>

#include "platform/base/WinTypes.h"
#include "support/ProgramProcess.h"

// A snapshot the program wrote: its pixels and the rectangles of its main parts.
class CSnapshot {
public:
    explicit CSnapshot(const std::filesystem::path& png);
    ~CSnapshot();
    CSnapshot(const CSnapshot&) = delete;
    CSnapshot& operator=(const CSnapshot&) = delete;

    bool IsValid() const;
    bool HasPart(const char* pszName) const { return m_mapRects.count(pszName) != 0; }
    RECT Part(const char* pszName) const { return m_mapRects.at(pszName); }
    COLORREF Pixel(int x, int y) const;
    // The first band of lines from y0 down in which fnLine holds: [top, bottom), or {-1, -1}.
    template <typename F>
    std::pair<int, int> FindBand(int y0, int y1, F fnLine) const
    {
        int y = y0;
        while (y < y1 && !fnLine(y))
            ++y;
        if (y >= y1)
            return {-1, -1};
        const int nTop = y;
        while (y < y1 && fnLine(y))
            ++y;
        return {nTop, y};
    }

private:
    void* m_pPng; // a cairo image surface: cairo stays in the .cpp
    std::map<std::string, RECT> m_mapRects;
};

inline bool IsSelectionBlue(COLORREF cr)
{
    return GetBValue(cr) > GetRValue(cr) + 40 && GetBValue(cr) > 150;
}

inline constexpr const char* kArtistPane = "Category Pane - Artist";
inline constexpr const char* kAlbumPane = "Category Pane - Album";

// The first band of lines in a category pane that are mostly selection blue (the row's text
// covers some of them), or {-1, -1}. The pane's scroll bar at the right is left out.
inline std::pair<int, int> SelectedPaneRow(const CSnapshot& shot, const char* pszPane)
{
    if (!shot.HasPart(pszPane))
        return {-1, -1};
    const RECT rcPane = shot.Part(pszPane);
    const int xFirst = rcPane.left + 2;
    const int xEnd = rcPane.right - 24;
    return shot.FindBand(rcPane.top, rcPane.bottom, [&](int y) {
        int nBlue = 0;
        for (int x = xFirst; x < xEnd; ++x)
            nBlue += IsSelectionBlue(shot.Pixel(x, y)) ? 1 : 0;
        return xEnd > xFirst && 2 * nBlue > xEnd - xFirst;
    });
}

// A category pane's rows, measured on its selected "All" row at the top.
struct SPaneRows {
    RECT rcPane{};
    int nTop = -1;
    int nHeight = 0;
    int Top(int nRow) const { return nTop + nRow * nHeight; }
    // A click in the middle of the row; -1 when the pane does not show the row whole.
    int ClickLine(int nRow) const { return nTop >= 0 && Top(nRow + 1) <= rcPane.bottom ? Top(nRow) + nHeight / 2 : -1; }
};

inline SPaneRows PaneRows(const CSnapshot& shot, const char* pszPane)
{
    const auto [nTop, nBottom] = SelectedPaneRow(shot, pszPane);
    if (nTop < 0)
        return {};
    return {shot.Part(pszPane), nTop, nBottom - nTop};
}

#pragma once
// CSkinSliderItem: a windowless bar that shows a position, and a page after it, between a
// minimum and a maximum with three skin parts: the track over the whole item, the page part
// and the progress part, each from the item's left edge. It only shows; the player bars
// turn clicks on it into seeks and volume changes. (VXSliderItem is the kit's draggable one.)
// A part the skin lacks is drawn as a plain fill (track, page, progress in the system's shadow,
// light and highlight colours).
// Thread: the UI thread.

#include "core/WString.h"
#include "ui/framework/SkinItem.h"

struct SSkinSliderParts {
    VXRect whole;
    VXRect page;
    VXRect progress;
};

class CSkinSliderItem : public VXSkinItem {
public:
    CSkinSliderItem(const CWString& strProgressWindow, const CWString& strProgressItem, const CWString& strPageWindow,
                    const CWString& strPageItem, const CWString& strTrackWindow, const CWString& strTrackItem);

    // Clamped to [minimum, maximum] (a reversed range ends at the minimum).
    void SetPosition(int nValue);
    void SetRange(int nMinimum, int nMaximum)
    {
        m_nMinimum = nMinimum;
        m_nMaximum = nMaximum;
    }
    void SetPage(int nPage) { m_nPage = nPage; }
    int GetPosition() const { return m_nPosition; }
    int GetMinimum() const { return m_nMinimum; }
    int GetMaximum() const { return m_nMaximum; }
    int GetPage() const { return m_nPage; }
    // Widths in single precision, truncated; empty parts when the range is below 1.
    SSkinSliderParts GetPartRects() const;

    void Paint(VXDrawContext& dc, VXPoint ptCursor, int nFlags) override;

private:
    int m_nMinimum = 0;
    int m_nMaximum = 100;
    int m_nPosition = 0;
    int m_nPage = 0;
    CWString m_strProgressWindow;
    CWString m_strProgressItem;
    CWString m_strPageWindow;
    CWString m_strPageItem;
    CWString m_strTrackWindow;
    CWString m_strTrackItem;
};

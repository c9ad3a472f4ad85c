#pragma once
// CThumbnailSizeSlider: the slider in a view header that sets the width of the file list's
// thumbnails and stores it per view ("Thumbnail Size X", with "Thumbnail Size Y" 0 so the
// height follows the pictures). The list sees the value through exponent 2 (the middle of the
// track is a quarter of the range); the right end (above 0.99 of the track) stores -1000,
// fitting the tiles to the list, and keeps the last explicit width in "Thumbnail Previous
// Size X", where the next load falls back to.
// Thread: the UI thread.

#include "ui/framework/SliderItem.h"

class CZNFileListCtrl;

class CThumbnailSizeSlider : public VXSliderItem {
public:
    static constexpr float c_fExponent = 2.0F;
    static constexpr int c_nMinSize = 48;
    static constexpr int c_nMaxSize = 1024;

    // pList may be null (the slider then draws nothing).
    CThumbnailSizeSlider(VXItemHostWnd* pHost, const CVXSkinning* pSkinning, CZNFileListCtrl* pList);

    CZNFileListCtrl* GetList() const { return m_pList; }
    void SetList(CZNFileListCtrl* pList) { m_pList = pList; }
    // The stored width (a stored -1000 stays: the fit was chosen); a missing one falls back to
    // the previous explicit width, else the view's default. Then SetSize.
    void LoadSize();
    // Sets the range from the list's width and the thumb from the stored width, then paints.
    void Paint(VXDrawContext& dc, VXPoint ptCursor, int nFlags) override;
    // Stores the width (-1000: fit) and has the list refresh its rows.
    void SetSize(int nValue);
    // The width the slider stands for now: -1000 at the right end.
    int GetSizeValue() const;
    // The context action: from the fit to the last explicit width, from a width to the fit.
    void ToggleSize();
    // The range for the list's item view as it is now.
    void UpdateRange();

protected:
    void OnTracking() override;
    void OnChanged() override;

private:
    int ReadStoredSize(const char16_t* szName, int nDefault) const;
    void WriteStored(const char16_t* szName, int nValue);

    VXItemHostWnd* m_pHostWnd;
    CZNFileListCtrl* m_pList;
};

#pragma once
// VXSliderModel: the windowless core of a skinned horizontal slider. It places a thumb on a
// track for a value in [min, max], follows a drag, picks the thumb's skin state from the
// pointer, hit-tests the thumb on its opaque pixels only (a click on the transparent corner of
// a round thumb is a track click) and draws track, filled part and thumb from skin items.
// The thumb always stands linearly on the stored value; an embedding window that wants a
// curve reads and writes through GetCurvedValue and SetCurvedValue with one exponent (2: the
// middle of the track is a quarter of the range). Missing skin items draw nothing and have no
// size. A degenerate range (max <= min) puts every value at the left end.
// The embedding window gives it its rectangle, points and draw context, and ends a drag with
// EndDrag, committing the value it returns where it wants it.
// ScrollIntoView and ScrollIntoViewWithMargin: the offset of a scrolled view that shows an item.
// Thread: the UI thread.

#include <string>

#include "ui/framework/DrawContext.h"

class CVXSkinning;
class CVXSkinItem;

class VXSliderModel {
public:
    enum class ETarget { Value, Tracking };

    struct SRects {
        VXRect rcTrack;
        VXRect rcFilled;
        VXRect rcThumb;
    };

    // pSkinning may be null: there are no skin items then.
    explicit VXSliderModel(const CVXSkinning* pSkinning) : m_pSkinning(pSkinning) {}

    // Also reads the dead spaces: the skin integers "LeftDeadSpace" and "RightDeadSpace" of
    // the section track section + "::" + track item.
    void SetNames(const std::u16string& strTrackSection, const std::u16string& strTrackItem,
                  const std::u16string& strFillSection, const std::u16string& strFillItem,
                  const std::u16string& strThumbSection, const std::u16string& strThumbItem);

    int GetMin() const { return m_nMin; }
    int GetMax() const { return m_nMax; }
    void SetRange(int nMin, int nMax)
    {
        m_nMin = nMin;
        m_nMax = nMax;
    }
    // The stored (linear) value, set as it is.
    int GetValue() const { return m_nValue; }
    void SetValue(int nValue) { m_nValue = nValue; }
    int GetTrackingValue() const { return m_nTrackingValue; }
    bool IsTracking() const { return m_bTracking; }
    // Ends a drag; the tracking value, for the owner to commit.
    int EndDrag();
    // 0: the thumb item's width.
    void SetThumbWidth(int nWidth) { m_nThumbWidth = nWidth; }
    // Off: the thumb is no taller than the track.
    void SetFreeThumbHeight(bool bFree) { m_bFreeThumbHeight = bFree; }
    int GetThumbState() const { return m_nThumbState; }
    int GetLeftDeadSpace() const { return m_nLeftDeadSpace; }
    int GetRightDeadSpace() const { return m_nRightDeadSpace; }

    // The slider's whole rectangle; the track is it less the dead spaces.
    void SetRect(int nLeft, int nTop, int nRight, int nBottom);
    SRects GetRects() const;
    // The thumb item's size; 0 x 0 without the item.
    VXSize GetThumbItemSize() const;
    // The thumb width set, else the thumb item's, else 0.
    int GetThumbWidth() const;
    // The track item's height; -1 without the item.
    int GetTrackHeight() const;
    // The value's place on the range, (v - min) / (max - min); 0 for a degenerate range.
    float Normalise(int nValue) const;

    // The tracking value while dragging, else the value, through the curve.
    int GetCurvedValue(float fExponent) const;
    // Stores a value given through the curve, clamped to the range.
    void SetCurvedValue(int nCurved, ETarget eTarget, float fExponent);
    // Stores min + ratio x (max - min), rounded and clamped.
    void SetFromRatio(ETarget eTarget, float fRatio);

    // A press at the point: on the thumb it is grabbed where it was hit, elsewhere its centre
    // jumps to the point.
    void BeginDrag(VXPoint pt);
    // A drag without the pointer that starts at the value (a held skip button moves it).
    void BeginTracking();
    void DragTo(VXPoint pt);

    // By the thumb item's state count: 2: 0 normal, 1 disabled; 4: 0 normal, 1 hover,
    // 2 pressed (left or right button down), 3 disabled; other counts or no item: 0.
    void UpdateThumbState(bool bDisabled, bool bHoverAllowed, VXPoint pt);
    // 1 when the point is on a pixel of the thumb (state -1: the current one) whose alpha is 51
    // or more; 0 outside the rectangle, without the item or for a negative state.
    int HitTestThumbPixel(int nState, const VXRect& rcThumb, VXPoint pt) const;
    void Draw(VXDrawContext& dc) const;

private:
    const CVXSkinItem* GetItem(const std::u16string& strSection, const std::u16string& strItem) const;
    const CVXSkinItem* GetThumbItem() const { return GetItem(m_strThumbSection, m_strThumbItem); }
    void Store(int nValue, ETarget eTarget);

    const CVXSkinning* m_pSkinning;
    int m_nMin = 0;
    int m_nMax = 100;
    int m_nValue = 0;
    int m_nLeftDeadSpace = 0;
    int m_nRightDeadSpace = 0;
    int m_nTrackingValue = 0;
    bool m_bTracking = false;
    int m_nGrabOffset = 0;
    VXRect m_rcTrack;
    VXRect m_rcFull;
    std::u16string m_strTrackSection;
    std::u16string m_strTrackItem;
    std::u16string m_strFillSection;
    std::u16string m_strFillItem;
    std::u16string m_strThumbSection;
    std::u16string m_strThumbItem;
    int m_nThumbState = 0;
    int m_nThumbWidth = 0;
    bool m_bFreeThumbHeight = true;
};

// The player bar knows its position and volume sliders by this name.
using VXSkinSlider = VXSliderModel;

// The offset o of a view of length nView that shows the item [nStart, nStart + nLength):
// nUpper is the largest offset that still shows its start; with bCentre the item is centred
// between the two limits. The lower limit (showing its end) wins over the upper, and the
// offset is never negative. An item fully in view keeps the offset without bCentre.
int ScrollIntoView(int nOffset, int nStart, int nLength, int nView, int nUpper, bool bCentre);
// The same keeping nMargin pixels free before the item's start and after its end.
int ScrollIntoViewWithMargin(int nOffset, int nMargin, int nStart, int nLength, int nView, int nUpper, bool bCentre);

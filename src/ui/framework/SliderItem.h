#pragma once
// VXSliderItem: a skinned horizontal slider as a windowless item of a VXItemHostWnd. The user
// drags its thumb (the host captures the mouse meanwhile) or turns the wheel over it (4 per
// notch of 120). It tells the host and its items what happens with item events: 7 while a
// drag moves, 8 when the value changed (first the host's OnItemEvent, then every item's
// OnEvent), with the item's index among the host's children (an index rather than an address,
// which an int cannot hold) and the value. At the end of a drag the value becomes the value
// dragged to.
// Thread: the UI thread.

#include "ui/framework/SkinItem.h"
#include "ui/framework/SliderModel.h"

class VXItemHostWnd;

class VXSliderItem : public VXSkinItem {
public:
    static constexpr int c_nEventTracking = 7;
    static constexpr int c_nEventChanged = 8;
    static constexpr int c_nWheelStep = 4;

    // Track "Slider"/"HorizontalBackground", no fill, thumb "Slider"/"HorizontalHandle" 10
    // pixels wide and no taller than the track; range 0-100, value 50. pSkinning may be null.
    VXSliderItem(VXItemHostWnd* pHost, const CVXSkinning* pSkinning);

    VXSliderModel& GetSlider() { return m_slider; }
    const VXSliderModel& GetSlider() const { return m_slider; }
    // The value the host sees: the tracking value while a drag runs.
    int GetCurrentValue() const { return m_slider.GetCurvedValue(1.0F); }

    // The slider follows at once, so a press before the first paint finds the thumb.
    void SetRect(const VXRect& rc) override;
    // Only a non-empty, visible ("Visible", default 1) item is laid out and drawn.
    void Paint(VXDrawContext& dc, VXPoint ptCursor, int nFlags) override;
    // No preferred width; the thumb item's height.
    VXSize GetIdealSize() const;
    int OnEvent(int nCode, int nFirst, int nSecond) override;

protected:
    virtual void OnTracking();
    virtual void OnChanged();

private:
    void Notify(int nCode);

    VXItemHostWnd* m_pHost;
    VXSliderModel m_slider;
};

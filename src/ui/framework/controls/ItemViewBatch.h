#pragma once
// The batch lock of the kit's item views: code that changes many items brackets the change
// with BeginUpdate and EndUpdate so the view repaints and lays itself out once, when the
// outermost batch ends. A batch whose window was destroyed meanwhile leaves the view alone
// (it goes away with its window). Also the view's small setting accessors and the constant
// answers of the list windows' column auto-sizing.
// Thread: the UI thread.

#include "ui/framework/WndRef.h"

class VXItemViewBatch;

// Lives on the caller's stack between BeginUpdate and EndUpdate.
struct VXItemViewBatchLock {
    // Empty when the view's window was not live at the start.
    VXWndRef window;
    VXItemViewBatch* view = nullptr;
    bool active = true;
};

class VXItemViewBatch {
public:
    // Column auto-sizing measures one row in every row count / 50 (every row below 2), in
    // a font of weight 400.
    static constexpr int c_nSampleDivisor = 50;
    static constexpr int c_nMeasureFontWeight = 400;
    static constexpr int c_nSettingCount = 9;

    virtual ~VXItemViewBatch() = default;

    VXItemViewBatchLock BeginUpdate();
    void EndUpdate(VXItemViewBatchLock& lock);
    // The bare view: no batch runs. List windows also want a live window that is not busy.
    virtual bool CanUpdateNow() const { return updateCounter <= 0; }
    // The view's window; null when it has none.
    virtual HWND GetViewHwnd() const = 0;
    // Repaints and re-lays out the items.
    virtual void Refresh() = 0;

    // Settings 1-9 of the view, read and written with no other effect (setting 3 has its own
    // setter in the view, with further effects).
    int GetSetting(int nSetting) const;
    void SetSetting(int nSetting, int nValue);

    int updateCounter = 0;
    bool pendingChange = false;

private:
    int m_anSettings[c_nSettingCount] = {1, 1, 0, 0, 1, 0, 1, 0, 0};
};

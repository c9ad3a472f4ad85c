/*
 * Counts open batches in updateCounter; the lock from BeginUpdate carries the view's window to
 * EndUpdate, which tests it before changing the view.
 */
#include "ui/framework/controls/ItemViewBatch.h"

#include <cassert>

#include "platform/window/Window.h"

VXItemViewBatchLock VXItemViewBatch::BeginUpdate()
{
    VXItemViewBatchLock lock;
    HWND hWnd = GetViewHwnd();
    if (hWnd && ::IsWindow(hWnd))
        lock.window = VXWndRef::FromHwnd(hWnd);
    lock.view = this;
    lock.active = true;
    ++updateCounter;
    return lock;
}

void VXItemViewBatch::EndUpdate(VXItemViewBatchLock& lock)
{
    assert(lock.view == this && "EndUpdate takes the lock of its own BeginUpdate");
    HWND hWnd = lock.window.GetHwnd();
    // A null handle passes too, so a batch begun without a live window still counts down.
    if (!hWnd || ::IsWindow(hWnd)) {
        --updateCounter;
        // Of two nested batches the inner end leaves the count at 1 and the outer at 0, where the
        // base CanUpdateNow allows the refresh.
        if (lock.active && CanUpdateNow()) {
            // Batches that the refresh opens itself count down without refreshing again.
            ++updateCounter;
            Refresh();
            --updateCounter;
            pendingChange = false;
        }
    }
    lock.window.Reset();
    lock.active = false;
}

int VXItemViewBatch::GetSetting(int nSetting) const
{
    if (nSetting < 1 || nSetting > c_nSettingCount)
        return 0;
    return m_anSettings[nSetting - 1];
}

void VXItemViewBatch::SetSetting(int nSetting, int nValue)
{
    if (nSetting >= 1 && nSetting <= c_nSettingCount)
        m_anSettings[nSetting - 1] = nValue;
}

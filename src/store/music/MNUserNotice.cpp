/*
 * Shows the music client's messages by running small tasks on the UI thread, whichever thread
 * asks. The busy display is kept in a shared state that each of its tasks holds by its own
 * reference, so ShowBusy and CloseBusy tasks act on the same display without touching the notice
 * object.
 */
#include "store/music/MNUserNotice.h"

#include <functional>
#include <mutex>

#include "platform/window/UiThread.h"
#include "system/commands/HVCommand.h"
#include "system/tools/Dialogs.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"

namespace {

// The busy display lives on the UI thread; tasks posted after the notice is gone still find it.
struct SBusyState {
    std::mutex lock;
    std::unique_ptr<CBusyDisplay> spBusy;
};

void OnUiThread(std::function<void()> fnTask)
{
    // With no UI thread known (id 0) there is nobody to post to, so the task runs on the caller's
    // thread.
    if (IsUiThread() || GetUiThreadId() == 0)
        fnTask();
    else
        (void)PostToUiThread(std::move(fnTask));
}

class CMNProgramNotice final : public IMNUserNotice {
public:
    void ShowBusy(const CWString& strText) override
    {
        OnUiThread([spState = m_spBusy, strText] {
            // The display is created before the lock is taken, which keeps window work out of the
            // locked part.
            std::unique_ptr<CBusyDisplay> spBusy = CreateBusyDisplay(nullptr, strText);
            const std::lock_guard<std::mutex> guard(spState->lock);
            spState->spBusy = std::move(spBusy);
        });
    }

    void CloseBusy() override
    {
        OnUiThread([spState = m_spBusy] {
            // Declared outside the locked block, so the display is destroyed only after the lock
            // is released.
            std::unique_ptr<CBusyDisplay> spBusy;
            {
                const std::lock_guard<std::mutex> guard(spState->lock);
                spBusy = std::move(spState->spBusy);
            }
        });
    }

    void ShowInformation(const CWString& strText) override
    {
        OnUiThread([strText] { ShowMessageBox(strText, Translate(u"Information")); });
    }

    void RequestExit() override { (void)PostHVCommandArgs(HVC_EXIT); }

private:
    std::shared_ptr<SBusyState> m_spBusy = std::make_shared<SBusyState>();
};

} // namespace

std::unique_ptr<IMNUserNotice> MakeMNProgramNotice()
{
    return std::make_unique<CMNProgramNotice>();
}

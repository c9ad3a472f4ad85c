#pragma once
// CTVGuideLoadTask: the recording manager's daily silent guide load by XMLTV. The producing
// program (the user's XMLTV producer or mc2xml) runs and its file is read on a worker thread
// at the lowest priority, so the window never waits for the producer; the guide goes into the
// library on the UI thread, where the library is written, and the tools core then deletes the
// task. Stopping the task kills a running producer, and nothing is imported; the recording
// manager stops its task as it goes (the exit), so the task never outlives it.
// Thread: StartTVGuideLoadTask, FinishLoad, the notification and the destructor on the UI thread.

#include <atomic>
#include <memory>

#include "system/threads/Thread.h"

class CLoadProgramGuideWizard;
class CTVRecordingManager;

// The name the task runs under in the tools core's list of running tools (translated).
inline constexpr char16_t kTVGuideLoadTaskName[] = u"Load television program guide";

class CTVGuideLoadTask : public CThread {
public:
    // Without settings the task has no work.
    CTVGuideLoadTask(CTVRecordingManager& manager, std::unique_ptr<CLoadProgramGuideWizard> spSettings);
    ~CTVGuideLoadTask() override;

    // Imports what the body acquired (the body has ended) and tells the guide's windows.
    void FinishLoad();
    void ProcessMainThreadMessage(int nCode, LPARAM nArgument) override;
    // Busy until the acquired guide is imported: a load that ends before the tools core takes
    // it still has its import to do.
    int GetThreadState() const override;

protected:
    int Thread() override;

private:
    CTVRecordingManager& m_manager;
    std::unique_ptr<CLoadProgramGuideWizard> m_spSettings;
    std::atomic<bool> m_bAcquired{false};
    std::atomic<bool> m_bFinishPending{false};
};

// Loads the guide silently by the stored method. An over-the-air load (or unreadable settings)
// starts its scan at once on this thread, and the task answered has no work; an XMLTV load
// runs on the task's thread. Nothing runs while an over-the-air scan is on.
std::unique_ptr<CTVGuideLoadTask> StartTVGuideLoadTask(CTVRecordingManager& manager);

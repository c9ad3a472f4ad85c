#pragma once
// CImageRotationThread: turns JPEG files losslessly one after another off the UI thread, and
// tells its listener on the UI thread before each file and after it. A stop (the busy
// display's Cancel) ends the run after the file in hand; a file is never left half written.
// Thread: made, started, stopped and destroyed on the UI thread; the listener is called there.

#include <vector>

#include "system/threads/Thread.h"
#include "ui/main/handlers/HandlerServices.h"

class IImageRotationListener {
public:
    virtual ~IImageRotationListener() = default;
    // Before the file of that index (0-based) of the count.
    virtual void OnRotationStarting(int nIndex, int nCount) = 0;
    // After the file: whether it was turned.
    virtual void OnRotationDone(int nIndex, bool bTurned) = 0;
    // The run is over (finished or stopped).
    virtual void OnRotationFinished() = 0;
};

class CImageRotationThread final : public CThread {
public:
    CImageRotationThread(int nAngle, std::vector<SHandlerFile> aFiles, IImageRotationListener* pListener);
    ~CImageRotationThread() override;

    const std::vector<SHandlerFile>& GetFiles() const { return m_aFiles; }
    void ProcessMainThreadMessage(int nCode, LPARAM nArgument) override;

protected:
    int Thread() override;

private:
    const int m_nAngle;
    const std::vector<SHandlerFile> m_aFiles;
    IImageRotationListener* m_pListener;
};

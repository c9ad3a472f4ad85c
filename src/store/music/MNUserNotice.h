#pragma once
// What the music service's client tells the user: the individualisation of this computer and
// the failures the service's calls report ("fail" of a purchase). The client calls it on its own
// thread (a login or download thread); an implementation that shows boxes posts them to the UI
// thread.
// Thread: see above.

#include <memory>

#include "core/WString.h"

class IMNUserNotice {
public:
    virtual ~IMNUserNotice() = default;
    virtual void ShowBusy(const CWString& strText) = 0;
    virtual void CloseBusy() = 0;
    virtual void ShowInformation(const CWString& strText) = 0;
    // After a successful individualisation the program has to be restarted.
    virtual void RequestExit() = 0;
};

// The program's notice: a busy display and "Information" boxes on the UI thread (run at once
// when called there), and the exit command.
std::unique_ptr<IMNUserNotice> MakeMNProgramNotice();

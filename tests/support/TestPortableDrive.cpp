// The test device plug-in; without HALVORA_TEST_PLUGIN_EXPORT it lacks "CreatePortableDrive".

#include "support/TestPortableDrive.h"

#include <pthread.h>

#include <chrono>
#include <thread>

#include "system/modules/IPortableDrive.h"

namespace {

// One block for the whole library. Plug-in objects and tests may touch it from different threads,
// so its fields are atomic, and it outlives the objects, so the deleting thread can still be read
// afterwards.
STestPortableDriveControl g_control;

uint64_t ThisThread()
{
    return static_cast<uint64_t>(pthread_self());
}

class CTestPortableDrive final : public IPortableDrive {
public:
    CTestPortableDrive()
    {
        g_control.nCreateThread = ThisThread();
        ++g_control.nAlive;
    }
    ~CTestPortableDrive() override
    {
        g_control.nDeleteThread = ThisThread();
        // Reset leaves nAlive alone, so the count stays balanced: were it cleared while one object
        // lived, deleting that object would give -1.
        --g_control.nAlive;
    }
    int32_t Initialize(std::u16string& strDeviceInfo) override
    {
        Called();
        // The call is recorded before this test, so a start that is made to fail still counts in
        // nCalls.
        if (g_control.nFailInitialize.load() != 0)
            return kPortableDriveFail;
        strDeviceInfo += u"";
        return 0;
    }
    int32_t GetMemoryInfo(const std::u16string&, int64_t& nTotal, int64_t& nAvailable, int32_t& nError) override
    {
        Called();
        nTotal = 1000;
        nAvailable = 400;
        nError = 0;
        return 0;
    }
    int32_t StoreFileInfoForRetrieval(const std::u16string&, IPortableDriveFiles*, intptr_t*) override
    {
        Called();
        return 0;
    }
    int32_t GetTreeItem(const std::u16string&, intptr_t, intptr_t, intptr_t) override { return Called(); }
    int32_t GetDeviceIcon(intptr_t& nIcon) override
    {
        nIcon = 7;
        return Called();
    }
    int32_t GetLastError(std::u16string& strError) override
    {
        Called();
        strError = u"Test plug-in failed";
        return 0;
    }
    int32_t Menu(const std::u16string&, int, intptr_t, intptr_t*) override { return Called(); }
    int32_t ProcessCommand(const std::u16string&, int nCommand, intptr_t, intptr_t, intptr_t) override
    {
        Called();
        g_control.nLastCommand = nCommand;
        if (nCommand == kTestCommandBlock) {
            // Raised after nLastCommand is stored, so a test that sees it can already read the
            // command. bRelease is not cleared here: a second block command passes straight
            // through until the test lowers it.
            g_control.bBlocking = true;
            // A poll: atomic waits keep their waiter tables per library, so a wait here would
            // never see the test's notify.
            while (!g_control.bRelease.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            g_control.bBlocking = false;
        }
        return 0;
    }
    // Leaves nCalls and nCallThread as they were, so an abort during a blocked command does not
    // hide that command's thread. It does not end the block either.
    void Abort() override { ++g_control.nAborts; }

private:
    // Returns 0, the success value, so a method with nothing else to do can return this call
    // directly.
    static int32_t Called()
    {
        g_control.nCallThread = ThisThread();
        ++g_control.nCalls;
        return 0;
    }
};

} // namespace

extern "C" __attribute__((visibility("default"))) STestPortableDriveControl* TestPortableDriveControl()
{
    return &g_control;
}

#ifdef HALVORA_TEST_PLUGIN_EXPORT
extern "C" __attribute__((visibility("default"))) IPortableDrive* CreatePortableDrive(IPortableDriveHost*)
{
    // The object belongs to the caller; nAlive falls again when it is deleted.
    return new CTestPortableDrive();
}
#else
// Keeps the class in the library so both builds are alike but for the export.
extern "C" __attribute__((visibility("default"))) void* TestPortableDriveUnused()
{
    return nullptr;
}
#endif

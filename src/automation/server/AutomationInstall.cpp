/*
 * Connects the automation objects to the program's life: loader actions create them, the main
 * frame asks for them, and the shutdown closes the way in. InstallAutomation only sets hooks; the
 * class factory, the socket server and the main root come later, when the loader reports the
 * matching action number. The registration and the main root are kept in statics here, and both
 * the class factory and the socket server make their roots through MakeFactoryRoot.
 */
#include "automation/server/AutomationInstall.h"

#include <memory>

#include "app/frame/FrameServices.h"
#include "app/frame/LoaderThread.h"
#include "app/startup/Shutdown.h"
#include "automation/client/AutomationPaths.h"
#include "automation/objects/InternetAutomation.h"
#include "automation/objects/ZNAutomation.h"
#include "automation/server/AutomationServer.h"
#include "platform/com/ClassFactory.h"
#include "system/log/LogScope.h"

namespace {

constexpr int kRegisterFactoriesAction = 8;
constexpr int kCreateMainRootAction = 15;

std::unique_ptr<CClassRegistration> s_spRegistration;
CComPtr<IDispatch> s_spMainRoot;

CComPtr<IDispatch> MakeFactoryRoot()
{
    return CComPtr<IDispatch>::Adopt(new CZNAutomation(true, false));
}

void RegisterFactories()
{
    // A repeated action would otherwise register the same class a second time.
    if (s_spRegistration)
        return;
    s_spRegistration = std::make_unique<CClassRegistration>(
        CLSID_ZNAutomation, MakeClassFactory([] { return CComPtr<IUnknown>(MakeFactoryRoot()); }), kAutomationProgId);
    // Without the socket the class registration above stays in force, so this failure is logged
    // and start-up goes on.
    if (!StartProgramAutomationServer(&MakeFactoryRoot))
        LogLine(eLogSDK, u"InstallAutomation", u"No automation socket: other programs cannot reach this one");
}

void OnLoaderAction(int nAction)
{
    if (nAction == kRegisterFactoriesAction)
        RegisterFactories();
    else if (nAction == kCreateMainRootAction && !s_spMainRoot)
        s_spMainRoot = CComPtr<IDispatch>::Adopt(new CZNAutomation(false, true));
}

} // namespace

void InstallAutomation()
{
    InstallAutomationTasks();
    AddLoaderActionHook(&OnLoaderAction);
    SetFrameAutomationHooks([] { return CZNAutomation::GetFactoryRootCount(); },
                            // A root of its own whose one reference the asking caller owns.
                            [] { return reinterpret_cast<LRESULT>(new CZNAutomation(false, false)); });
    SetShutdownAutomationHook(&ShutdownAutomation);
}

void ShutdownAutomation()
{
    // The process ends without destructors: nothing waits here, and the main root stays.
    CloseProgramAutomationServerForExit();
    // The socket is closed first, so no new client arrives while the class registration is
    // withdrawn.
    s_spRegistration.reset();
}

bool RegisterAutomationProgram(bool bRegister)
{
    return bRegister ? WriteAutomationRecord() : RemoveAutomationRecord();
}

/*
 * Binds six page classes to the names under which the action window's page factory knows them; no
 * page is created here.
 */
#include "ui/main/actionwindow/InfoPagesInstall.h"

#include "ui/main/actionwindow/ActionWindowPageCart.h"
#include "ui/main/actionwindow/ActionWindowPageDisplay.h"
#include "ui/main/actionwindow/ActionWindowPageFactory.h"
#include "ui/main/actionwindow/ActionWindowPageFormat.h"
#include "ui/main/actionwindow/ActionWindowPageImport.h"
#include "ui/main/actionwindow/ActionWindowPageStats.h"
#include "ui/main/actionwindow/ActionWindowPageWaiting.h"

void InstallActionWindowInfoPages()
{
    // Each line pairs a class with its name constant, so a further info page needs its include
    // above and one more pair here.
    RegisterActionWindowPage<CActionWindowPageStats>(kStatsPageName);
    RegisterActionWindowPage<CActionWindowPageFormat>(kFormatPageName);
    RegisterActionWindowPage<CActionWindowPageDisplay>(kDisplayPageName);
    RegisterActionWindowPage<CActionWindowPageImport>(kImportPageName);
    RegisterActionWindowPage<CActionWindowPageWaiting>(kWaitingPageName);
    RegisterActionWindowPage<CActionWindowPageCart>(kCartPageName);
}

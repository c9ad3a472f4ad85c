/*
 * Holds the one process-wide pointer through which the special lists reach their services, and
 * implements the default one-item menu. Until something is installed, callers get a neutral object
 * whose defaults do nothing, so they need no null check.
 */
#include "ui/framework/speciallists/SpecialListServices.h"

#include <vector>

#include "ui/framework/filelist/FileListCtrl.h"
#include "ui/framework/kit/EditMenuTracker.h"

namespace {
ISpecialListServices* g_pSpecialListServicesInstalled = nullptr;
}

int ISpecialListServices::TrackSingleItemMenu(CZNFileListCtrl& list, const CWString& strText, POINT ptScreen)
{
    const std::vector<SVXEditMenuEntry> aEntries{{kSpecialListMenuItem, strText, true}};
    const int nChosen = TrackVXEditMenu(list.GetHwnd(), VXPoint(ptScreen.x, ptScreen.y), aEntries);
    // Any other result, such as a dismissed menu, becomes 0.
    return nChosen == kSpecialListMenuItem ? nChosen : 0;
}

ISpecialListServices& GetSpecialListServices()
{
    static ISpecialListServices s_neutral;
    return g_pSpecialListServicesInstalled ? *g_pSpecialListServicesInstalled : s_neutral;
}

void SetSpecialListServices(ISpecialListServices* pServices)
{
    // The pointer is not owned: the object must outlive its installation, and null brings the
    // neutral one back.
    g_pSpecialListServicesInstalled = pServices;
}

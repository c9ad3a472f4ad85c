#include "app/core/LibrarySaveReport.h"

#include "system/log/LogScope.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"

namespace {

bool g_bFailureTold = false;

} // namespace

void ReportLibraryNotSaved(const CWString& strFolder, bool bAskDesktop)
{
    const CWString strText = CWString::FormatNew(
        Translate(u"The library could not be saved in %s (the disk may be full or the folder not writable). The "
                  u"library saved there before is kept; the changes since are not saved.")
            .GetString(),
        strFolder);
    if (bAskDesktop)
        ReportProblem(strText, Translate(u"Warning"));
    else
        ReportText(u"ReportLibraryNotSaved", strText);
}

bool ReportLibrarySave(bool bSaved, const CWString& strFolder)
{
    if (!bSaved && !g_bFailureTold)
        ReportLibraryNotSaved(strFolder, true);
    g_bFailureTold = !bSaved;
    return bSaved;
}

/*
 * Turns a failed library save into a message and keeps repeated failures quiet. ReportLibrarySave
 * decides whether to tell, and ReportLibraryNotSaved words the text and picks the channel.
 */
#include "app/core/LibrarySaveReport.h"

#include "system/log/LogScope.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"

namespace {

bool g_bFailureTold = false;

} // namespace

// Does not touch g_bFailureTold, so calling it directly does not silence the next failure reported
// through ReportLibrarySave.
void ReportLibraryNotSaved(const CWString& strFolder, bool bAskDesktop, const CWString& strWhy)
{
    const CWString strText =
        strWhy.IsEmpty()
            ? CWString::FormatNew(Translate(u"The library could not be saved in %s (the disk may be full or the "
                                            u"folder not writable). The library saved there before is kept; the "
                                            u"changes since are not saved.")
                                      .GetString(),
                                  strFolder)
            : CWString::FormatNew(Translate(u"The library could not be saved in %s: %s. The library saved there "
                                            u"before is kept; the changes since are not saved.")
                                      .GetString(),
                                  strFolder, strWhy);
    if (bAskDesktop)
        ReportProblem(strText, Translate(u"Warning"));
    else
        ReportText(u"ReportLibraryNotSaved", strText);
}

// Results of failed, failed, saved, failed give a message, silence, silence and a message, because
// the success in between clears the flag.
bool ReportLibrarySave(bool bSaved, const CWString& strFolder, const CWString& strWhy)
{
    if (!bSaved && !g_bFailureTold)
        ReportLibraryNotSaved(strFolder, true, strWhy);
    g_bFailureTold = !bSaved;
    return bSaved;
}

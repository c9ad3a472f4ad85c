/*
 * Keeps the two callbacks the dialog's layer installs and forwards option requests to them,
 * answering false while they are empty.
 */
#include "app/core/OptionsDialogRunner.h"

#include <utility>

#include "system/log/LogScope.h"

namespace {

// A static inside the function is built on first use, so it is ready even if a caller runs during
// start-up of other globals.
OptionsDialogRunner& Runner()
{
    static OptionsDialogRunner s_fnRunner;
    return s_fnRunner;
}

OptionsPagesQuery& PagesQuery()
{
    static OptionsPagesQuery s_fnQuery;
    return s_fnQuery;
}

} // namespace

void SetOptionsDialogRunner(OptionsDialogRunner fnRunner, OptionsPagesQuery fnHasPages)
{
    Runner() = std::move(fnRunner);
    PagesQuery() = std::move(fnHasPages);
}

// The empty check comes first because calling an empty std::function throws.
bool HasOptionsPages(int nPageMask)
{
    const OptionsPagesQuery& fnQuery = PagesQuery();
    return fnQuery && fnQuery(nPageMask);
}

bool RunOptionsDialog(const SOptionsRequest& request)
{
    const OptionsDialogRunner& fnRunner = Runner();
    if (!fnRunner) {
        LogLine(eLogGeneral, u"Options", u"No Options dialog in this program");
        return false;
    }
    return fnRunner(request);
}

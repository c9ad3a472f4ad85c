#include "app/core/OptionsDialogRunner.h"

#include <utility>

#include "system/log/LogScope.h"

namespace {

OptionsDialogRunner& Runner()
{
    static OptionsDialogRunner s_fnRunner;
    return s_fnRunner;
}

} // namespace

void SetOptionsDialogRunner(OptionsDialogRunner fnRunner)
{
    Runner() = std::move(fnRunner);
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

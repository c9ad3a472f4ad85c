// Registration of every standard control class.

#include <mutex>

#include "platform/controls/CommonControls.h"
#include "platform/controls/Header.h"
#include "platform/controls/ListView.h"
#include "platform/controls/TreeView.h"

void RegisterStandardControls()
{
    static std::once_flag s_once;
    std::call_once(s_once, [] {
        RegisterHeaderControl();
        RegisterListViewControl();
        RegisterTreeViewControl();
    });
}

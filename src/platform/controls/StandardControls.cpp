// Registration of every standard control class.

#include <mutex>

#include "platform/controls/Button.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/CommonControls.h"
#include "platform/controls/Edit.h"
#include "platform/controls/Header.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/ListView.h"
#include "platform/controls/Static.h"
#include "platform/controls/TreeView.h"

// Runs the class registrations below once per process, however often and from however many threads
// it is called: the once_flag lets one caller through and holds concurrent callers until the whole
// list has run.
void RegisterStandardControls()
{
    static std::once_flag s_once;
    std::call_once(s_once, [] {
        RegisterButtonClass();
        RegisterStaticClass();
        RegisterEditControl();
        RegisterListBoxControl();
        RegisterComboBoxControl();
        RegisterHeaderControl();
        RegisterListViewControl();
        RegisterTreeViewControl();
    });
}

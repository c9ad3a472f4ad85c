/*
 * Holds a sort text in one edit field of the host window; the window's own text is the sole copy,
 * so a set is seen by the next get.
 */
#include "ui/main/editors/SortControl.h"

#include "platform/controls/Edit.h"
#include "platform/window/Window.h"
#include "ui/main/editors/SmartlistRuleRows.h"

CSortControl::CSortControl(HWND hHost, int nId)
    : m_hEdit(MakeRowControl(hHost, u"Edit", CWString(), WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, nId))
{
}

CSortControl::~CSortControl()
{
    // Destroying the host destroys its children too, so this handle may already be dead.
    if (m_hEdit && ::IsWindow(m_hEdit))
        ::DestroyWindow(m_hEdit);
}

void CSortControl::SetSortText(const CWString& strSort)
{
    ::SetWindowTextW(m_hEdit, strSort.GetString());
}

CWString CSortControl::GetSortText() const
{
    return GetControlText(m_hEdit);
}

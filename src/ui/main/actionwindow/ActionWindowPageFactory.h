#pragma once
// The page factory of the action-window panes: a page name (and the pane's parameter) gives
// the page. Each page registers its maker under its exact name (case-sensitive); names that
// begin with "Handheld" use the maker registered as "Handheld". A name without a maker gets a
// plain page that says the page is not available here, so no pane is ever left without a page.
// Thread: the UI thread.

#include <functional>

#include "core/WString.h"
#include "ui/framework/MessageWnd.h"

class CActionWindowPane;
class CActionWindowPageBase;

using FActionPageMaker =
    std::function<VXWndPtr<CActionWindowPageBase>(CActionWindowPane& pane, const CWString& strParameter)>;

// An empty maker removes the name's maker.
void SetActionWindowPageMaker(const CWString& strName, FActionPageMaker fnMaker);
bool HasActionWindowPageMaker(const CWString& strName);
VXWndPtr<CActionWindowPageBase> MakeActionWindowPage(CActionWindowPane& pane, const CWString& strName,
                                                     const CWString& strParameter);

// Registers the page class TPage (made from its pane) under the name.
template <typename TPage>
void RegisterActionWindowPage(const char16_t* pszName)
{
    SetActionWindowPageMaker(pszName, [](CActionWindowPane& pane, const CWString&) {
        return VXWndPtr<CActionWindowPageBase>(new TPage(pane));
    });
}

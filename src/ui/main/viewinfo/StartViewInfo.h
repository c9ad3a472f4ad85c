#pragma once
// CHVStartViewInfo: the start page (kind 0), the place the program shows first: the data page
// "Start/index.html", or the product's start address when there is none, under the link-files
// header. Without either it has nothing to show and makes no view (no web page is made for
// it), and a view tab shows the library in its place. InstallViewInfoFactory registers it and
// hands the view informations to the application's factory (from their text, and the start
// page as the default view).
// Thread: the UI thread.

#include "ui/main/viewinfo/HVViewInfo.h"

class CHVStartViewInfo : public CHVViewInfo {
public:
    CHVStartViewInfo() : CHVViewInfo(eViewKindStart) {}

    // Product text 5.
    CWString GetDisplayName() const override;
    CWString GetSmallIconImageName() const override { return u"Start"; }
    // The product definition's start-page tooltip.
    CWString GetTooltip() const override;
    std::unique_ptr<CHVViewContent> CreateView(const VXWndRef& refParent, intptr_t nParam) override;
    CViewHeaderWnd* CreateHeaderWnd(const VXWndRef& refParent, intptr_t nParam) override;
    // The data page, else product string 40.
    static CWString GetStartPageUrl();
    static bool HasStartPage() { return GetStartPageUrl().IsNotEmpty(); }
};

// Registers the kinds built so far and installs the factory's view-info makers.
void InstallViewInfoFactory();

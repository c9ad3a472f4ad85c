#pragma once
// The compact headers of two places: Drives and Devices (its tooltip as its text, no buttons)
// and Services & Plug-ins (its tooltip and a button that opens the plug-in manager, 23009,
// labelled with that command's own text). Both start expanded without a description box.
// InstallPlaceViewHeaders gives the places' kinds these headers.
// Thread: the UI thread.

#include <memory>
#include <vector>

#include "ui/main/headers/ViewHeaderWnd.h"

class CSkinButtonItem;

inline constexpr int kHeaderPluginManagerCommand = 23009;

class CDrivesViewHeaderWnd final : public CViewHeaderWnd {
public:
    CDrivesViewHeaderWnd();
    const char* GetTypeName() const override { return "CDrivesViewHeaderWnd"; }
    int InternalUpdateUI(int nFlag) override;
    CWString GetDefaultImage() override { return u"image:ViewHeaderDrivesDevices"; }
};

class CServicesViewHeaderWnd final : public CViewHeaderWnd {
public:
    CServicesViewHeaderWnd();
    const char* GetTypeName() const override { return "CServicesViewHeaderWnd"; }
    int InternalUpdateUI(int nFlag) override;
    int GetButtons(std::vector<VXSkinItem*>& apLeft, std::vector<VXSkinItem*>& apRight) override;
    CWString GetDefaultImage() override { return u"image:ViewHeaderServicesPlugins"; }
    void OnItemClicked(int nIndex, VXSkinItem* pItem) override;
    CSkinButtonItem* GetPluginsButton() const { return m_pPlugins; }

private:
    CSkinButtonItem* m_pPlugins = nullptr;
};

// The headers made under the parent over the place and its list (may be null); null when the
// window could not be made.
std::unique_ptr<CViewHeaderWnd> CreateDrivesViewHeader(CHVViewInfo& viewInfo, const VXWndRef& refParent,
                                                       CZNFileListCtrl* pList);
std::unique_ptr<CViewHeaderWnd> CreateServicesViewHeader(CHVViewInfo& viewInfo, const VXWndRef& refParent,
                                                         CZNFileListCtrl* pList);
// Makes the two places get these headers (start-up, after InstallViewHeaderMakers).
void InstallPlaceViewHeaders();

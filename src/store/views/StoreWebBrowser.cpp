#include "store/views/StoreWebBrowser.h"

#include "store/framework/Store.h"
#include "store/views/StoreView.h"
#include "system/log/LogScope.h"

VXStoreWebBrowser::VXStoreWebBrowser(VXStoreView& view, VXStore& store) : m_view(view), m_store(store)
{
    // The store's own pages are the local ones of its page folder.
    CWString strFolder;
    store.GetStoreFolder(strFolder, true);
    AddExternalFolder(strFolder + u"Webpages");
}

// The base's destructor cannot reach this class's automation hook any more.
VXStoreWebBrowser::~VXStoreWebBrowser()
{
    DestroyBrowser();
}

bool VXStoreWebBrowser::OnBeforeNavigate(const CWString& strUrl, const CWString& strPostData, CWString& strNewUrl,
                                         bool bTopLevel)
{
    return m_view.OnBeforeNavigate(strUrl, strPostData, strNewUrl, bTopLevel) != 0;
}

void VXStoreWebBrowser::OnCreated(int nCreated)
{
    const int nResult = m_store.RegisterFileAssociations(nCreated != 0);
    LogLine(eLogStore, u"VXStoreWebBrowser", u"%s %s: %d", nCreated ? u"Attached to" : u"Closed for",
            m_store.GetStoreName().GetString(), nResult);
}

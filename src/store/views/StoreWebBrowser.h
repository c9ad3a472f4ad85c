#pragma once
// VXStoreWebBrowser: the browser of a store view. Every navigation it is about to make goes to
// the view first (VXStoreView::OnBeforeNavigate), which runs the store's own hook and the
// "vxstore://" commands of the store's own pages; and the store holds its desktop registration
// (VXStore::RegisterFileAssociations) from just before the browser offers its pages the
// program's automation object until the browser closes. Of the store's pages only its own, the
// local pages of its page folder, get that object as window.external (besides the program's
// data pages): the engine offers it to the top frame of a file: page under those folders alone,
// and takes a call only while the page shown is there and with that page's secret token, so a
// remote page or a frame inside a page reaches nothing. Everything else is the embedded
// browser's.
// Thread: the UI thread.

#include "ui/main/webviews/SimpleWebBrowser.h"

class VXStore;
class VXStoreView;

class VXStoreWebBrowser final : public ZNSimpleWebBrowser {
public:
    // Neither is owned; the view closes the browser before it goes.
    VXStoreWebBrowser(VXStoreView& view, VXStore& store);
    ~VXStoreWebBrowser() override;

    const char* GetTypeName() const override { return "VXStoreWebBrowser"; }

    bool OnBeforeNavigate(const CWString& strUrl, const CWString& strPostData, CWString& strNewUrl,
                          bool bTopLevel) override;
    void OnCreated(int nCreated) override;

private:
    VXStoreView& m_view;
    VXStore& m_store;
};

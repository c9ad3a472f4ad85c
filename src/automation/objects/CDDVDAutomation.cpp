/*
 * Offers a dispatch object whose one mapped member, GetFiles, returns the files of a disc view
 * described by text.
 */
#include "automation/objects/CDDVDAutomation.h"

#include "automation/objects/FilesAutomation.h"
#include "ui/main/explorer/DiscViewInfo.h"

bool CZNCDDVDAutomation::GetDispatchIID(IID* pIID) const
{
    *pIID = IID_IZNCDDVDAutomation;
    return true;
}

const CDispatchMap& CZNCDDVDAutomation::GetDispatchMap() const
{
    // Built once on first use and shared by all objects of the class.
    static const CDispatchMap s_map = [] {
        CDispatchMap map;
        map.Method<&CZNCDDVDAutomation::GetFiles>(u"GetFiles");
        return map;
    }();
    return s_map;
}

HRESULT CZNCDDVDAutomation::GetFiles(CDispatchCall& call)
{
    std::unique_ptr<CHVViewInfo> spInfo = CHVViewInfo::CreateViewInfoFromText(StringArg(call, 0));
    // The cast gives null both for text that yields no view and for a view of another kind; the
    // caller then receives an empty file list rather than an error.
    auto* pDisc = dynamic_cast<CHVDiscViewInfo*>(spInfo.get());
    auto* pFiles = new CZNFilesAutomation;
    if (pDisc)
        (void)pDisc->GetFiles(pFiles->GetList(), nullptr, -1);
    return ReturnObject(call, pFiles);
}

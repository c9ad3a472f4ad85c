/*
 * Gives the fallback answers for a page that overrides nothing: a value query yields empty text
 * and 0, and a drop is cut down to one copy action.
 */
#include "ui/main/actionwindow/ActionWindowPageInterface.h"

#include "platform/shell/DragDrop.h"
#include "ui/main/actionwindow/ActionWindowPane.h"
#include "ui/main/transfer/TransferData.h"

CActionWindowPageBase::CActionWindowPageBase(CActionWindowPane& pane) : CActionWindowPage(&pane), m_pane(pane)
{
}

int CActionWindowPageBase::QueryValue(int /*nFirst*/, int /*nSecond*/, int /*nThird*/, CWString& strText)
{
    strText.Empty();
    return 0;
}

int CActionWindowPageBase::DescribeDrop(CTransferData& drop)
{
    drop.ClearActions();
    drop.AddAction(u"Copy", DROPEFFECT_COPY);
    return 1;
}

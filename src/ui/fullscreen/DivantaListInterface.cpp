/*
 * Translates between a plug-in's binary calls and the screen object list. Calls from the plug-in
 * have their int flags turned into bool and RECT into VXRect, then go straight to m_list, and the
 * answers are turned back the same way. Items travel wrapped: AddItem puts the plug-in's object in
 * a CDivantaPluginScreenItem, the list calls that wrapper and the wrapper calls the plug-in, while
 * lookups unwrap it again. Events go the other way, through an adapter that SetSink creates and
 * keeps while the list points at it.
 */
#include "ui/fullscreen/DivantaListInterface.h"

#include "platform/com/Bstr.h"
#include "ui/fullscreen/DivantaScreenObjectList.h"
#include "ui/fullscreen/DXEffectObject.h"

namespace {

// A null pointer from the plug-in counts as an empty text.
CWString TextOf(const char16_t* psz)
{
    return CWString(psz ? psz : u"");
}

// Passes each event on with m_pList, the interface the plug-in knows, in place of the list object
// that raised it, which is why the list argument goes unused. It owns neither pointer, so both
// must outlive it.
class CDivantaPluginListSink final : public IDivantaListSink {
public:
    CDivantaPluginListSink(IDivantaObjectList* pList, IDivantaObjectListSink* pSink) : m_pList(pList), m_pSink(pSink) {}

    int OnCommand(CDivantaScreenObjectList* /*pList*/, int nAction, int nParam) override
    {
        return m_pSink->OnCommand(m_pList, nAction, nParam);
    }
    void OnSelectionChanging(CDivantaScreenObjectList* /*pList*/, int nOld, int nNew) override
    {
        m_pSink->OnSelectionChanging(m_pList, nOld, nNew);
    }
    void OnSelectionChanged(CDivantaScreenObjectList* /*pList*/, int nOld, int nNew) override
    {
        m_pSink->OnSelectionChanged(m_pList, nOld, nNew);
    }
    void OnActiveChanged(CDivantaScreenObjectList* /*pList*/, int bActive) override
    {
        m_pSink->OnActiveChanged(m_pList, bActive);
    }
    void OnLayout(CDivantaScreenObjectList* /*pList*/) override { m_pSink->OnLayout(m_pList); }

private:
    IDivantaObjectList* const m_pList;
    IDivantaObjectListSink* const m_pSink;
};

// The dynamic_cast yields null for a null object as well as for an item that is not a plug-in's
// wrapper, so callers need no check of their own.
IDivantaScreenItem* PluginItemOf(CDivantaScreenObject* pObject)
{
    const auto* pItem = dynamic_cast<const CDivantaPluginScreenItem*>(pObject);
    return pItem ? pItem->GetPluginItem() : nullptr;
}

} // namespace

CDivantaListInterface::~CDivantaListInterface() = default;

int CDivantaListInterface::Close()
{
    return m_list.Close();
}

// The cast comes before the address loses its type: a void* has to be read back as the type it was
// made from, here IDivantaScreen*, and the address of that base may differ from the list's own.
void* CDivantaListInterface::GetScreen()
{
    return static_cast<IDivantaScreen*>(&m_list);
}

int CDivantaListInterface::ApplyPreset(const char16_t* pszName)
{
    return m_list.ApplyPreset(TextOf(pszName));
}

// Gives back the plug-in's own sink, not the adapter the list was given.
IDivantaObjectListSink* CDivantaListInterface::GetSink()
{
    return m_pSink;
}

// The order matters: the new adapter is built and the list pointed at it before the move destroys
// the old one, so the list is not left with a freed address. A null sink clears the list's sink
// and drops the adapter.
void CDivantaListInterface::SetSink(IDivantaObjectListSink* pSink)
{
    auto spSink = pSink ? std::make_unique<CDivantaPluginListSink>(this, pSink) : nullptr;
    m_list.SetSink(spSink.get());
    m_spSink = std::move(spSink);
    m_pSink = pSink;
}

// The wrapper takes over the caller's reference: nothing is added to the count here, yet the
// wrapper's destructor calls Release. A null item adds nothing and gives 0.
int CDivantaListInterface::AddItem(IDivantaScreenItem* pItem)
{
    return pItem ? m_list.AddItem(new CDivantaPluginScreenItem(m_list, pItem)) : 0;
}

int CDivantaListInterface::RemoveItem(int nIndex)
{
    return m_list.RemoveItem(nIndex);
}

int CDivantaListInterface::RemoveAll(const char16_t* pszTransition)
{
    return m_list.RemoveAll(TextOf(pszTransition));
}

int CDivantaListInterface::GetCount()
{
    return m_list.GetCount();
}

IDivantaScreenItem* CDivantaListInterface::GetItem(int nIndex)
{
    return PluginItemOf(m_list.GetItem(nIndex));
}

// A linear search by address, -1 when nothing matches. The loop condition tests pItem because
// PluginItemOf gives null for items that are not a plug-in's, and a null search would otherwise
// match the first of them.
int CDivantaListInterface::FindItem(IDivantaScreenItem* pItem)
{
    for (int i = 0; pItem && i < m_list.GetCount(); ++i)
        if (PluginItemOf(m_list.GetItem(i)) == pItem)
            return i;
    return -1;
}

RECT CDivantaListInterface::GetItemRect(int nIndex)
{
    return m_list.GetItemRect(nIndex).ToRECT();
}

RECT CDivantaListInterface::GetItemsBounds()
{
    return m_list.GetItemsBounds().ToRECT();
}

IDivantaEffect* CDivantaListInterface::GetItemEffect(int nIndex)
{
    return m_list.GetItemEffect(nIndex);
}

// For flags from a plug-in any non-zero value counts as true; the answer is exactly 1 or 0.
int CDivantaListInterface::IsItemVisible(int nIndex, int bPartial)
{
    return m_list.IsItemVisible(nIndex, bPartial != 0) ? 1 : 0;
}

int CDivantaListInterface::GetFirstVisible()
{
    return m_list.GetFirstVisible();
}

int CDivantaListInterface::GetLastVisible()
{
    return m_list.GetLastVisible();
}

int CDivantaListInterface::HitTest(int x, int y, int bWithin, int bNearest)
{
    return m_list.HitTest(x, y, bWithin != 0, bNearest != 0);
}

int CDivantaListInterface::GetSelection()
{
    return m_list.GetSelection();
}

IDivantaScreenItem* CDivantaListInterface::GetSelectedItem()
{
    return PluginItemOf(m_list.GetSelectedItem());
}

int CDivantaListInterface::IsSelected(int nIndex, int bRequireActive)
{
    return m_list.IsSelected(nIndex, bRequireActive != 0) ? 1 : 0;
}

int CDivantaListInterface::SetSelection(int nIndex, int bScroll)
{
    return m_list.SetSelection(nIndex, bScroll != 0);
}

void CDivantaListInterface::SetEdgeBehaviour(int bWrapHorizontally, int bWrapVertically, int bLeaveLeft,
                                             int bLeaveRight)
{
    m_list.SetEdgeBehaviour(bWrapHorizontally != 0, bWrapVertically != 0, bLeaveLeft != 0, bLeaveRight != 0);
}

int CDivantaListInterface::GetHoverSelects()
{
    return m_list.GetHoverSelects() ? 1 : 0;
}

void CDivantaListInterface::SetHoverBehaviour(int bSelects, int bActivates)
{
    m_list.SetHoverBehaviour(bSelects != 0, bActivates != 0);
}

void CDivantaListInterface::SetClickSelectsFirst(int bFirst)
{
    m_list.SetClickSelectsFirst(bFirst != 0);
}

void CDivantaListInterface::SetHighlightImage(const VXPaintImage* pImage)
{
    m_list.SetHighlightImage(pImage);
}

void CDivantaListInterface::UseSkinHighlight()
{
    m_list.UseSkinHighlight();
}

void CDivantaListInterface::ActivateSelectionAfter(float fMs)
{
    m_list.ActivateSelectionAfter(double(fMs));
}

int CDivantaListInterface::ScrollTo(int nIndex, int bForce)
{
    return m_list.ScrollTo(nIndex, bForce != 0);
}

// Allocates a new BSTR at each call, which the caller owns and must free with SysFreeString.
BSTR CDivantaListInterface::GetStateText()
{
    return SysAllocString(m_list.GetStateText().GetString());
}

void CDivantaListInterface::SetStateText(const char16_t* pszText)
{
    m_list.SetStateText(TextOf(pszText));
}

// Null is passed on as null and not as an empty rectangle, so the list can tell the two apart. A
// given rectangle is copied into a local that lives only for the call.
int CDivantaListInterface::Layout(const RECT* pRect)
{
    if (!pRect)
        return m_list.Layout(nullptr);
    const VXRect rc(*pRect);
    return m_list.Layout(&rc);
}

void CDivantaListInterface::SetStyle(const char16_t* pszName)
{
    m_list.SetStyle(TextOf(pszName));
}

void CDivantaListInterface::SetItemsPerScreen(int nRows, int nColumns)
{
    m_list.SetItemsPerScreen(nRows, nColumns);
}

void CDivantaListInterface::SetSpacing(int nHorizontal, int nVertical)
{
    m_list.SetSpacing(nHorizontal, nVertical);
}

void CDivantaListInterface::SetAlignment(int nAlignment)
{
    m_list.SetAlignment(nAlignment);
}

int CDivantaListInterface::GetColumnsExtent(int nCount, int nColumns, int nWidth)
{
    return m_list.GetColumnsExtent(nCount, nColumns, nWidth);
}

int CDivantaListInterface::GetRowsExtent(int nItemHeight, int nCount, int nHeight)
{
    return m_list.GetRowsExtent(nItemHeight, nCount, nHeight);
}

void CDivantaListInterface::SetRedrawOnResize(int bRedraw)
{
    m_list.SetRedrawOnResize(bRedraw != 0);
}

void CDivantaListInterface::SetRelayoutOnActivate(int bRelayout)
{
    m_list.SetRelayoutOnActivate(bRelayout != 0);
}

void CDivantaListInterface::SetRelayoutOnSelect(int bRelayout)
{
    m_list.SetRelayoutOnSelect(bRelayout != 0);
}

void CDivantaListInterface::SetRedrawAllOnActivate(int bRedraw)
{
    m_list.SetRedrawAllOnActivate(bRedraw != 0);
}

void CDivantaListInterface::SetDrawPartlyVisible(int bDraw)
{
    m_list.SetDrawPartlyVisible(bDraw != 0);
}

void CDivantaListInterface::SetComputeScrollRange(int bCompute)
{
    m_list.SetComputeScrollRange(bCompute != 0);
}

void CDivantaListInterface::SetShowScrollBar(int bShow)
{
    m_list.SetShowScrollBar(bShow != 0);
}

int CDivantaListInterface::ScrollBy(float fPages)
{
    return m_list.ScrollBy(double(fPages));
}

int CDivantaListInterface::SetHorizontal(int bHorizontal)
{
    return m_list.SetHorizontal(bHorizontal != 0);
}

IDivantaEffect* CDivantaListInterface::GetEffectObject()
{
    return m_list.GetEffectObject();
}

int CDivantaListInterface::PlayTransition(const char16_t* pszName)
{
    return m_list.PlayTransition(pszName);
}

int CDivantaListInterface::SetClipWindow(int nMode, float fEdge, int bGrow)
{
    return m_list.SetClipWindow(nMode, fEdge, bGrow != 0);
}

int CDivantaListInterface::HandleAction(int nAction, int nParam)
{
    return m_list.HandleAction(nAction, nParam);
}

void CDivantaListInterface::MarkItemDirty(int nIndex)
{
    m_list.MarkItemDirty(nIndex);
}

void CDivantaListInterface::MarkAllDirty()
{
    m_list.MarkAllDirty();
}

int CDivantaListInterface::Activate()
{
    return m_list.Activate();
}

void CDivantaListInterface::SetAnimationTimes(float fFadeIn, float fFadeOut, float fMove, const char16_t* pszMoveEffect)
{
    m_list.SetAnimationTimes(double(fFadeIn), double(fFadeOut), double(fMove), pszMoveEffect);
}

void CDivantaListInterface::SetItemEffectName(const char16_t* pszName)
{
    m_list.SetItemEffectName(pszName);
}

void CDivantaListInterface::SetCrossFade(int bCrossFade, int bMoveFirst)
{
    m_list.SetCrossFade(bCrossFade != 0, bMoveFirst != 0);
}

// When Release answers 0 the object is destroyed by a separate call, so a plug-in's Release must
// count and not delete the object itself, or Destroy would run on freed memory.
CDivantaPluginScreenItem::~CDivantaPluginScreenItem()
{
    if (!m_pItem->Release())
        m_pItem->Destroy(1);
}

// Both copies of the index must agree: Draw looks up the effect by the base class's one, while the
// plug-in's object knows only what it is told here.
void CDivantaPluginScreenItem::SetIndex(int nIndex)
{
    CDivantaScreenObject::SetIndex(nIndex);
    m_pItem->SetIndex(nIndex);
}

int CDivantaPluginScreenItem::Draw(int nWidth, int nHeight, VXPaintImage* pImage)
{
    return m_pItem->Draw(nWidth, nHeight, m_list.GetItemEffect(GetIndex()), pImage);
}

int CDivantaPluginScreenItem::MatchesPrefix(const CWString& strText, int nLength) const
{
    return m_pItem->MatchesPrefix(strText.GetString(), nLength);
}

CWString CDivantaPluginScreenItem::GetText() const
{
    return AdoptBstr(m_pItem->GetText());
}

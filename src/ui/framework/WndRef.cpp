/*
 * Implements a non-owning reference to a window or a skin item, and the array of such references.
 * The setters lead to SetKindValue or Reset, which replace kind and value together and drop the
 * cached wrapper. Window calls go through GetRegisteredWnd, which asks the handle map each time,
 * or through GetWnd, which falls back to a wrapper made on demand. SetRect and SetWindowRect
 * therefore reach foreign windows too, while the text, style and show calls do nothing or return
 * an empty result for them.
 */
#include "ui/framework/WndRef.h"

#include "platform/window/Monitors.h"
#include "platform/window/Window.h"
#include "system/window/WindowText.h"
#include "ui/framework/BasicWnd.h"
#include "ui/framework/HandleMap.h"
#include "ui/framework/MessageWnd.h"
#include "ui/framework/SkinItem.h"

// Defined here because destroying the wrapper's unique_ptr needs the complete VXBasicWnd.
VXWndRef::~VXWndRef() = default;

VXWndRef VXWndRef::FromHwnd(HWND hWnd)
{
    VXWndRef ref;
    ref.m_eKind = Window;
    ref.m_pValue = hWnd;
    return ref;
}

VXWndRef VXWndRef::FromWnd(const VXBasicWnd* pWnd)
{
    return pWnd ? FromHwnd(pWnd->GetHwnd()) : VXWndRef();
}

VXWndRef VXWndRef::FromItem(VXSkinItem* pItem)
{
    VXWndRef ref;
    ref.m_eKind = Item;
    ref.m_pValue = pItem;
    return ref;
}

void VXWndRef::SetKindValue(EKind eKind, void* pValue)
{
    // Setting the same target again keeps the wrapper, so a wrapper pointer got earlier from
    // GetWnd stays valid.
    if (m_eKind == eKind && m_pValue == pValue)
        return;
    m_eKind = eKind;
    m_pValue = pValue;
    m_spWrapper.reset();
}

void VXWndRef::SetHwnd(HWND hWnd)
{
    SetKindValue(Window, hWnd);
}

void VXWndRef::SetWnd(const VXBasicWnd* pWnd)
{
    if (!pWnd) {
        Reset();
        return;
    }
    SetHwnd(pWnd->GetHwnd());
}

void VXWndRef::SetItem(VXSkinItem* pItem)
{
    SetKindValue(Item, pItem);
}

void VXWndRef::Assign(const VXWndRef& other)
{
    if (this == &other)
        return;
    SetKindValue(other.m_eKind, other.m_pValue);
}

void VXWndRef::Reset()
{
    m_eKind = None;
    m_pValue = nullptr;
    m_spWrapper.reset();
}

VXBasicWnd* VXWndRef::GetRegisteredWnd() const
{
    HWND hWnd = GetHwnd();
    return hWnd ? KitObjectFromHandle(hWnd) : nullptr;
}

VXBasicWnd* VXWndRef::GetWndCreate(bool bCreate) const
{
    // The lookup comes first on each call, so a window registered after its wrapper was made
    // resolves to the registered object from then on.
    if (VXBasicWnd* pWnd = GetRegisteredWnd())
        return pWnd;
    if (!m_spWrapper && bCreate)
        m_spWrapper = std::make_unique<VXBasicWnd>(GetHwnd());
    return m_spWrapper.get();
}

VXBasicWnd* VXWndRef::GetWnd() const
{
    return GetWndCreate(true);
}

void VXWndRef::SetRect(const VXRect& rc) const
{
    if (m_eKind == Item) {
        if (VXSkinItem* pItem = GetItem())
            pItem->SetRect(rc);
        return;
    }
    // GetWnd() gives no null here, since it makes a wrapper when no object is registered; for an
    // empty reference that wrapper holds a null handle.
    GetWnd()->SetWindowPos(VXWndRef(), rc.left, rc.top, rc.Width(), rc.Height(), SWP_NOZORDER | SWP_SHOWWINDOW);
}

VXRect VXWndRef::GetRectInParent() const
{
    if (const VXBasicWnd* pWnd = GetRegisteredWnd())
        return pWnd->GetWindowRectInParent();
    if (const VXSkinItem* pItem = GetItem())
        return pItem->GetRect();
    return VXRect();
}

void VXWndRef::Show(int nShow) const
{
    if (VXBasicWnd* pWnd = GetRegisteredWnd()) {
        pWnd->ShowWindow(nShow);
        return;
    }
    // An item knows just shown or hidden, so SW_HIDE (0) stores 0 and each other show command
    // stores 1.
    if (VXSkinItem* pItem = GetItem())
        pItem->SetInt(u"Visible", nShow != 0 ? 1 : 0);
}

LONG VXWndRef::GetStyle() const
{
    const VXBasicWnd* pWnd = GetRegisteredWnd();
    return pWnd ? pWnd->GetStyle() : 0;
}

CWString VXWndRef::GetClassName() const
{
    const VXBasicWnd* pWnd = GetRegisteredWnd();
    return pWnd ? pWnd->GetClassNameText() : CWString();
}

CWString VXWndRef::GetText() const
{
    const VXBasicWnd* pWnd = GetRegisteredWnd();
    return pWnd ? pWnd->GetWindowText() : CWString();
}

void VXWndRef::SetText(const CWString& strText) const
{
    if (VXBasicWnd* pWnd = GetRegisteredWnd())
        pWnd->SetWindowText(strText);
}

bool VXWndRef::SetWindowRect(const VXRect& rc, UINT nFlags) const
{
    VXBasicWnd* pWnd = GetWnd();
    if (!pWnd || !pWnd->IsWindow())
        return false;
    return pWnd->SetWindowPos(VXWndRef(), rc.left, rc.top, rc.Width(), rc.Height(), nFlags);
}

int VXWndRefArray::Add(const VXWndRef& ref)
{
    return m_a.Add(ref);
}

void VXWndRefArray::SetAt(int nIndex, const VXWndRef& ref)
{
    if (nIndex < 0)
        return;
    // Setting index 5 in an array of 2 grows it to 6, which leaves indexes 2 to 4 as empty
    // references.
    if (nIndex >= GetCount())
        m_a.SetSize(nIndex + 1);
    m_a[nIndex] = ref;
}

VXWndRef VXWndRefArray::GetAt(int nIndex, const VXWndRef& refDefault) const
{
    return m_a.IsValidIndex(nIndex) ? m_a[nIndex] : refDefault;
}

void VXWndRefArray::RemoveAt(int nIndex)
{
    if (m_a.IsValidIndex(nIndex))
        m_a.RemoveAtOne(nIndex);
}

void VXWndRefArray::RemoveAll()
{
    m_a.RemoveAll();
}

int VXWndRefArray::Find(const VXWndRef& ref) const
{
    return m_a.Find(ref);
}

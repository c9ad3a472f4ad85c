#include "ui/skins/engine/ScriptWindowObject.h"

#include <algorithm>
#include <map>

#include "platform/com/DispatchTable.h"
#include "platform/com/TypeInfo.h"
#include "platform/window/Window.h"
#include "system/files/FileOps.h"
#include "system/files/PathText.h"
#include "system/tools/MessageBox.h"
#include "ui/skins/engine/SkinImage.h"

namespace {

std::map<IDispatch*, CTessarkWindowCmdTarget*>& WindowObjects()
{
    static std::map<IDispatch*, CTessarkWindowCmdTarget*> s_map;
    return s_map;
}

CComPtr<IDispatch> MakeDispatch(std::shared_ptr<CDispatchTable> spTable)
{
    auto spTypeInfo = MakeDispatchTypeInfo(IID_IDispatch, spTable->GetMemberNames());
    return CComPtr<IDispatch>::Adopt(new CTableDispatch(std::move(spTable), IID_NULL, std::move(spTypeInfo)));
}

// A property of a LONG field: reading gives the field, writing stores it and runs the effect.
template <typename TOwner>
void AddLongProperty(CDispatchTable& table, const char16_t* pszName, std::shared_ptr<TOwner*> spSelf,
                     LONG TOwner::*pField, void (*pfnEffect)(TOwner&))
{
    table.AddProperty(
        pszName,
        [spSelf, pField](CDispatchCall& call) {
            if (!*spSelf)
                return E_UNEXPECTED;
            call.SetResult(MakeVariantI4((*spSelf)->*pField));
            return S_OK;
        },
        [spSelf, pField, pfnEffect](CDispatchCall& call) {
            CVariant value;
            HRESULT hr = *spSelf ? VariantChangeType(&value, &call.GetPutValue(), 0, VT_I4) : E_UNEXPECTED;
            if (SUCCEEDED(hr)) {
                (*spSelf)->*pField = value.lVal;
                pfnEffect(**spSelf);
            }
            return hr;
        });
}

// ---- Item objects

class CTessarkItemCmdTarget {
public:
    CTessarkItemCmdTarget(ISkinScriptWindow& window, ISkinScriptItem& item, CWString strSkinFolder)
        : m_window(window), m_item(item), m_strSkinFolder(std::move(strSkinFolder))
    {
        const RECT rc = item.GetRect();
        m_nLeft = rc.left;
        m_nTop = rc.top;
        m_nWidth = rc.right - rc.left;
        m_nHeight = rc.bottom - rc.top;
        m_nState = ScriptStateOf(item.GetState());
        m_strTooltip = item.GetTooltip();
        if (item.GetType() == eSkinItemInfoDisplay)
            m_strText = item.GetDisplayText();
        if (item.GetType() == eSkinItemSlider)
            m_nSliderPosition = static_cast<LONG>(item.GetSliderPosition() * 100);
    }

    static CComPtr<IDispatch> MakeDispatch(std::shared_ptr<CTessarkItemCmdTarget> spItem);

    LONG m_nLeft = 0;
    LONG m_nTop = 0;
    LONG m_nWidth = 0;
    LONG m_nHeight = 0;
    LONG m_nState = 0;
    CWString m_strTooltip;
    CWString m_strText;
    LONG m_nSliderPosition = 0;

private:
    static LONG ScriptStateOf(int nState)
    {
        switch (nState) {
        case kSkinItemStateNormal:
            return 1;
        case kSkinItemStatePressed:
            return 2;
        case kSkinItemStateDisabled:
            return 3;
        case kSkinItemStateHidden:
            return 4;
        default:
            return 0;
        }
    }

    template <typename... TArgs>
    void Complain(const char16_t* pszFormat, const TArgs&... args) const
    {
        ShowInformationBox(CWString(pszFormat), m_window.GetName(), m_item.GetName(), args...);
    }

    // The item rectangle after one of the geometry properties was written.
    enum class EGeometry { Left, Top, Position, Width, Height };
    void ApplyGeometry(EGeometry eChange)
    {
        RECT rc = m_item.GetRect();
        const LONG nWidth = rc.right - rc.left;
        const LONG nHeight = rc.bottom - rc.top;
        if (eChange == EGeometry::Left || eChange == EGeometry::Position)
            rc.left = m_nLeft, rc.right = m_nLeft + nWidth;
        if (eChange == EGeometry::Top || eChange == EGeometry::Position)
            rc.top = m_nTop, rc.bottom = m_nTop + nHeight;
        if (eChange == EGeometry::Width)
            rc.right = rc.left + m_nWidth;
        if (eChange == EGeometry::Height)
            rc.bottom = rc.top + m_nHeight;
        m_item.SetRect(rc);
        if (HWND hHosted = m_item.GetType() == eSkinItemPlaceholder ? m_item.GetHostedWindow() : nullptr) {
            const bool bMove = eChange == EGeometry::Left || eChange == EGeometry::Top ||
                               eChange == EGeometry::Position;
            const UINT nFlags = SWP_NOZORDER | SWP_NOACTIVATE | (bMove ? SWP_NOSIZE : SWP_NOMOVE);
            SetWindowPos(hHosted, nullptr, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, nFlags);
        }
        m_window.Invalidate(true);
    }
    static void MoveLeft(CTessarkItemCmdTarget& self) { self.ApplyGeometry(EGeometry::Left); }
    static void MoveTop(CTessarkItemCmdTarget& self) { self.ApplyGeometry(EGeometry::Top); }
    static void Widen(CTessarkItemCmdTarget& self) { self.ApplyGeometry(EGeometry::Width); }
    static void Heighten(CTessarkItemCmdTarget& self) { self.ApplyGeometry(EGeometry::Height); }

    HRESULT PutState(LONG nState);
    void PutText(const CWString& strText);
    void PutSliderPosition(LONG nPosition);
    void SetImage(const CWString& strFile, const CWString& strColour);
    void SetPicture(const CWString& strFile);

    ISkinScriptWindow& m_window;
    ISkinScriptItem& m_item;
    const CWString m_strSkinFolder;
};

HRESULT CTessarkItemCmdTarget::PutState(LONG nState)
{
    static constexpr int kItemStates[] = {kSkinItemStateNormal, kSkinItemStatePressed, kSkinItemStateDisabled,
                                          kSkinItemStateHidden};
    const bool bPressedNonButton = nState == 2 && m_item.GetType() != eSkinItemButton;
    if (bPressedNonButton || nState < 1 || nState > 8) {
        Complain(u"Invalid item State. Window '%s', Item '%s', State %d", static_cast<int>(nState));
        return S_OK;
    }
    m_nState = nState;
    if (nState > 4)
        return S_OK;
    const int nItemState = kItemStates[nState - 1];
    m_item.SetState(nItemState);
    if (m_item.GetType() != eSkinItemPlaceholder) {
        m_window.Invalidate(true);
    } else if (HWND hHosted = m_item.GetHostedWindow()) {
        if (nItemState == kSkinItemStateNormal)
            ShowWindow(hHosted, SW_SHOW);
        else if (nItemState == kSkinItemStateHidden)
            ShowWindow(hHosted, SW_HIDE);
    }
    return S_OK;
}

void CTessarkItemCmdTarget::PutText(const CWString& strText)
{
    if (m_item.GetType() != eSkinItemInfoDisplay) {
        Complain(u"Only InfoDisplay items can use Text property. Window '%s', Item '%s'");
        return;
    }
    m_strText = strText;
    m_item.SetDisplayText(strText);
    m_window.Invalidate(false);
}

void CTessarkItemCmdTarget::PutSliderPosition(LONG nPosition)
{
    if (m_item.GetType() != eSkinItemSlider) {
        Complain(u"Only Slider items can use SliderPosition property. Window '%s', Item '%s'");
        return;
    }
    m_nSliderPosition = nPosition;
    m_window.SetSliderPosition(m_item.GetName(), nPosition / 100.0);
}

void CTessarkItemCmdTarget::SetImage(const CWString& strFile, const CWString& strColour)
{
    if (m_item.GetType() != eSkinItemButton && m_item.GetType() != eSkinItemPlaceholder) {
        Complain(u"Only Button and Placeholder items can use Bitmap property. Window '%s', Item '%s'");
        return;
    }
    m_item.SetImage(strFile, strColour);
    m_window.Invalidate(false);
}

void CTessarkItemCmdTarget::SetPicture(const CWString& strFile)
{
    if (m_item.GetType() != eSkinItemPlaceholder) {
        Complain(u"Only Pictureholder items can use Picture property. Window '%s', Item '%s'");
        return;
    }
    if (FileExists(strFile)) {
        (void)m_item.ShowPicture(strFile);
        return;
    }
    // Skin files are named as on a system that ignores case and writes "\".
    const CWString strInSkin = ResolveSkinFile(m_strSkinFolder, strFile);
    (void)m_item.ShowPicture(strInSkin.IsEmpty() ? CombinePath(m_strSkinFolder, strFile) : strInSkin);
}

CComPtr<IDispatch> CTessarkItemCmdTarget::MakeDispatch(std::shared_ptr<CTessarkItemCmdTarget> spItem)
{
    // The dispatch object owns the item object: the table's getters hold it, so the handlers
    // that refer to it stay valid as long as the table.
    auto spSelf = std::make_shared<CTessarkItemCmdTarget*>(spItem.get());
    auto spKeep = std::move(spItem);
    auto spTable = std::make_shared<CDispatchTable>();
    using T = CTessarkItemCmdTarget;
    AddLongProperty<T>(*spTable, u"Left", spSelf, &T::m_nLeft, &T::MoveLeft);
    AddLongProperty<T>(*spTable, u"Top", spSelf, &T::m_nTop, &T::MoveTop);
    AddLongProperty<T>(*spTable, u"Width", spSelf, &T::m_nWidth, &T::Widen);
    AddLongProperty<T>(*spTable, u"Height", spSelf, &T::m_nHeight, &T::Heighten);
    T& self = *spKeep;
    auto Text = [spKeep](CWString T::*pField) {
        return
            [spKeep, pField](CDispatchCall& call) { return call.SetResult(MakeVariantBstr((*spKeep).*pField)), S_OK; };
    };
    spTable->AddProperty(
        u"State", [spKeep](CDispatchCall& call) { return call.SetResult(MakeVariantI4(spKeep->m_nState)), S_OK; },
        [&self](CDispatchCall& call) {
            CVariant value;
            const HRESULT hr = VariantChangeType(&value, &call.GetPutValue(), 0, VT_I4);
            return SUCCEEDED(hr) ? self.PutState(value.lVal) : hr;
        });
    spTable->AddProperty(u"Tooltip", Text(&T::m_strTooltip), [&self](CDispatchCall& call) {
        CVariant value;
        const HRESULT hr = VariantChangeType(&value, &call.GetPutValue(), 0, VT_BSTR);
        if (SUCCEEDED(hr)) {
            self.m_strTooltip = StringFromBstr(value.bstrVal);
            self.m_item.SetTooltip(self.m_strTooltip);
        }
        return hr;
    });
    spTable->AddProperty(u"Text", Text(&T::m_strText), [&self](CDispatchCall& call) {
        CVariant value;
        const HRESULT hr = VariantChangeType(&value, &call.GetPutValue(), 0, VT_BSTR);
        if (SUCCEEDED(hr))
            self.PutText(StringFromBstr(value.bstrVal));
        return hr;
    });
    spTable->AddProperty(
        u"SliderPosition",
        [spKeep](CDispatchCall& call) { return call.SetResult(MakeVariantI4(spKeep->m_nSliderPosition)), S_OK; },
        [&self](CDispatchCall& call) {
            CVariant value;
            const HRESULT hr = VariantChangeType(&value, &call.GetPutValue(), 0, VT_I4);
            if (SUCCEEDED(hr))
                self.PutSliderPosition(value.lVal);
            return hr;
        });
    spTable->AddMethod(u"SetPosition", [&self](CDispatchCall& call) {
        LONG nLeft = 0;
        LONG nTop = 0;
        HRESULT hr = call.GetInt(0, nLeft);
        if (SUCCEEDED(hr))
            hr = call.GetInt(1, nTop);
        if (SUCCEEDED(hr)) {
            self.m_nLeft = nLeft;
            self.m_nTop = nTop;
            self.ApplyGeometry(EGeometry::Position);
        }
        return hr;
    });
    spTable->AddMethod(u"IsVisible", [&self](CDispatchCall& call) {
        return call.SetResult(MakeVariantBool(self.m_item.GetState() != kSkinItemStateHidden)), S_OK;
    });
    spTable->AddMethod(u"IsDisabled", [&self](CDispatchCall& call) {
        return call.SetResult(MakeVariantBool(self.m_item.GetState() == kSkinItemStateDisabled)), S_OK;
    });
    auto ImageCall = [&self](CDispatchCall& call) {
        CWString strFile;
        CWString strColour;
        HRESULT hr = call.GetString(0, strFile);
        if (SUCCEEDED(hr))
            hr = call.GetString(1, strColour);
        if (SUCCEEDED(hr))
            self.SetImage(strFile, strColour);
        return hr;
    };
    spTable->AddMethod(u"SetImage", ImageCall);
    spTable->AddMethod(u"SetBitmap", ImageCall);
    spTable->AddMethod(u"SetPicture", [&self](CDispatchCall& call) {
        CWString strFile;
        const HRESULT hr = call.GetString(0, strFile);
        if (SUCCEEDED(hr))
            self.SetPicture(strFile);
        return hr;
    });
    return ::MakeDispatch(std::move(spTable));
}

} // namespace

// ---- Window objects

CTessarkWindowCmdTarget::CTessarkWindowCmdTarget(ISkinScriptEngine& skin, ISkinScriptWindow& window)
    : m_skin(skin), m_window(window), m_spSelf(std::make_shared<CTessarkWindowCmdTarget*>(this))
{
    OnWindowMoved();
    BuildDispatch();
    WindowObjects()[m_spDispatch.Get()] = this;
}

CTessarkWindowCmdTarget::~CTessarkWindowCmdTarget()
{
    WindowObjects().erase(m_spDispatch.Get());
    *m_spSelf = nullptr;
}

CTessarkWindowCmdTarget* CTessarkWindowCmdTarget::FromDispatch(IDispatch* pDispatch)
{
    const auto it = WindowObjects().find(pDispatch);
    return it == WindowObjects().end() ? nullptr : it->second;
}

void CTessarkWindowCmdTarget::OnWindowMoved()
{
    const RECT rc = m_window.GetScreenRect();
    m_nLeft = rc.left;
    m_nTop = rc.top;
    m_nWidth = rc.right - rc.left;
    m_nHeight = rc.bottom - rc.top;
}

CComPtr<IDispatch> CTessarkWindowCmdTarget::GetSkinItem(LONG nType, const CWString& strName)
{
    ISkinScriptItem* pItem = nType >= 0 && nType < kSkinItemTypeCount
                                 ? m_window.FindItem(static_cast<ESkinItemType>(nType), strName)
                                 : nullptr;
    if (!pItem) {
        ShowInformationBox(CWString(u"Skin Item '%s' cannot be located in window '%s'"), strName, m_window.GetName());
        return nullptr;
    }
    return MakeTessarkItemObject(m_window, *pItem, m_skin.GetSkinFolder());
}

void CTessarkWindowCmdTarget::BuildDispatch()
{
    using T = CTessarkWindowCmdTarget;
    auto spTable = std::make_shared<CDispatchTable>();
    auto Move = [](T& self) { self.m_window.SetPosAndRedraw(self.m_nLeft, self.m_nTop, false); };
    auto Store = [](T&) {};
    AddLongProperty<T>(*spTable, u"Left", m_spSelf, &T::m_nLeft, Move);
    AddLongProperty<T>(*spTable, u"Top", m_spSelf, &T::m_nTop, Move);
    AddLongProperty<T>(*spTable, u"Width", m_spSelf, &T::m_nWidth, Store);
    AddLongProperty<T>(*spTable, u"Height", m_spSelf, &T::m_nHeight, Store);
    auto Bind = [spSelf = m_spSelf](std::function<HRESULT(T&, CDispatchCall&)> fnCall) -> FDispatchHandler {
        return [spSelf, fnCall = std::move(fnCall)](CDispatchCall& call) {
            return *spSelf ? fnCall(**spSelf, call) : E_UNEXPECTED;
        };
    };
    spTable->AddMethod(u"GetSkinItem", Bind([](T& self, CDispatchCall& call) {
                           LONG nType = 0;
                           CWString strName;
                           HRESULT hr = call.GetInt(0, nType);
                           if (SUCCEEDED(hr))
                               hr = call.GetString(1, strName);
                           if (SUCCEEDED(hr))
                               call.SetResult(MakeVariantDispatch(self.GetSkinItem(nType, strName).Get()));
                           return hr;
                       }));
    spTable->AddMethod(u"ShowWindow", Bind([](T& self, CDispatchCall& call) {
                           bool bShow = false;
                           const HRESULT hr = call.GetBool(0, bShow);
                           if (SUCCEEDED(hr))
                               self.m_window.Show(bShow);
                           return hr;
                       }));
    spTable->AddMethod(u"SetWindowPos", Bind([](T& self, CDispatchCall& call) {
                           LONG x = 0;
                           LONG y = 0;
                           HRESULT hr = call.GetInt(0, x);
                           if (SUCCEEDED(hr))
                               hr = call.GetInt(1, y);
                           if (SUCCEEDED(hr))
                               self.m_window.SetPosAndRedraw(x, y, false);
                           return hr;
                       }));
    spTable->AddMethod(u"IsWindowVisible", Bind([](T& self, CDispatchCall& call) {
                           return call.SetResult(MakeVariantBool(self.m_window.IsVisible())), S_OK;
                       }));
    spTable->AddMethod(u"SetWindowBehind", Bind([](T& self, CDispatchCall& call) {
                           CVariant object;
                           HRESULT hr = call.GetArgAs(0, VT_DISPATCH, object);
                           T* pOther = SUCCEEDED(hr) ? FromDispatch(object.pdispVal) : nullptr;
                           if (SUCCEEDED(hr) && !pOther)
                               hr = DISP_E_TYPEMISMATCH;
                           if (pOther)
                               self.m_window.PlaceBehind(pOther->m_window);
                           return hr;
                       }));
    spTable->AddMethod(u"MoveWindowAnimated", Bind([](T& self, CDispatchCall& call) {
                           LONG dx = 0;
                           LONG dy = 0;
                           LONG nStep = 0;
                           HRESULT hr = call.GetInt(0, dx);
                           if (SUCCEEDED(hr))
                               hr = call.GetInt(1, dy);
                           if (SUCCEEDED(hr))
                               hr = call.GetInt(2, nStep);
                           if (SUCCEEDED(hr))
                               self.m_window.MoveAnimated(dx, dy, std::max<LONG>(nStep, 1));
                           return hr;
                       }));
    spTable->AddMethod(u"SetBitmap", Bind([](T& self, CDispatchCall& call) {
                           CWString strFile;
                           CWString strColour;
                           HRESULT hr = call.GetString(0, strFile);
                           if (SUCCEEDED(hr))
                               hr = call.GetString(1, strColour);
                           if (SUCCEEDED(hr))
                               self.m_window.SetBitmap(strFile, strColour);
                           return hr;
                       }));
    m_spDispatch = MakeDispatch(std::move(spTable));
}

CComPtr<IDispatch> MakeTessarkItemObject(ISkinScriptWindow& window, ISkinScriptItem& item,
                                         const CWString& strSkinFolder)
{
    return CTessarkItemCmdTarget::MakeDispatch(std::make_shared<CTessarkItemCmdTarget>(window, item, strSkinFolder));
}

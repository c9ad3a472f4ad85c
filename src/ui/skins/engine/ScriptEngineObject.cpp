/*
 * Gives skin scripts an IDispatch object with timers, stored values, window commands and screen
 * measures. BuildDispatch fills a table of named handlers; those made with Bind reach the engine
 * object through the shared cell m_spSelf, which the destructor empties, so a script still holding
 * the IDispatch gets an error instead of a dead object. Timer ticks come to the static OnTimer,
 * which finds the object through g_pLiveEngineObject. Script calls that need a skin do nothing or
 * answer false while m_pSkin is null.
 */
#include "ui/skins/engine/ScriptEngineObject.h"

#include "platform/com/DispatchTable.h"
#include "platform/com/TypeInfo.h"
#include "platform/window/Monitors.h"
#include "platform/window/Paint.h"
#include "ui/skins/engine/ScriptHost.h"

namespace {

// The object made last. A timer without a window carries no pointer of its own, so OnTimer has to
// find its target here.
CTessarkCmdTraget* g_pLiveEngineObject = nullptr;

// The work area of the primary monitor leaves out the taskbar: 1920 by 1080 with a 40-pixel bar at
// the bottom gives 1920 by 1040. If the call fails, rc stays all zero.
RECT GetWorkArea()
{
    RECT rc{};
    SystemParametersInfo(SPI_GETWORKAREA, 0, &rc, 0);
    return rc;
}

using FEngineCall = std::function<HRESULT(CTessarkCmdTraget&, CDispatchCall&)>;

FDispatchHandler Bind(const std::shared_ptr<CTessarkCmdTraget*>& spSelf, FEngineCall fnCall)
{
    return [spSelf, fnCall = std::move(fnCall)](CDispatchCall& call) {
        return *spSelf ? fnCall(**spSelf, call) : E_UNEXPECTED;
    };
}

} // namespace

CTessarkCmdTraget::CTessarkCmdTraget(CTessarkScriptHost& host)
    : m_host(host), m_spSelf(std::make_shared<CTessarkCmdTraget*>(this))
{
    g_pLiveEngineObject = this;
    BuildDispatch();
}

CTessarkCmdTraget::~CTessarkCmdTraget()
{
    *m_spSelf = nullptr;
    // When a newer object has already taken the place, it must stay the live one.
    if (g_pLiveEngineObject == this)
        g_pLiveEngineObject = nullptr;
}

CTessarkCmdTraget* CTessarkCmdTraget::GetLive()
{
    return g_pLiveEngineObject;
}

void CTessarkCmdTraget::BuildDispatch()
{
    auto spTable = std::make_shared<CDispatchTable>();
    auto Int = [](LONG n) { return MakeVariantI4(n); };
    auto Bool = [](bool b) { return MakeVariantBool(b); };
    spTable->AddMethod(u"StartTimer", Bind(m_spSelf, [Int](CTessarkCmdTraget& self, CDispatchCall& call) {
                           LONG nInterval = 0;
                           CWString strFunction;
                           HRESULT hr = call.CheckArgCount(2, 2);
                           if (SUCCEEDED(hr))
                               hr = call.GetInt(0, nInterval);
                           if (SUCCEEDED(hr))
                               hr = call.GetString(1, strFunction);
                           if (SUCCEEDED(hr))
                               call.SetResult(Int(static_cast<LONG>(self.StartTimer(nInterval, strFunction))));
                           return hr;
                       }));
    spTable->AddMethod(u"StopTimer", Bind(m_spSelf, [](CTessarkCmdTraget& self, CDispatchCall& call) {
                           LONG nId = 0;
                           HRESULT hr = call.GetInt(0, nId);
                           // Going through ULONG stops sign extension: an id that reached the
                           // script as -2147483647 becomes 0x80000001 again, not
                           // 0xFFFFFFFF80000001, which would miss its map entry.
                           if (SUCCEEDED(hr))
                               self.StopTimer(static_cast<UINT_PTR>(static_cast<ULONG>(nId)));
                           return hr;
                       }));
    spTable->AddMethod(u"LoadSkinState", Bind(m_spSelf, [Bool](CTessarkCmdTraget& self, CDispatchCall& call) {
                           call.SetResult(Bool(self.LoadSkinState()));
                           return S_OK;
                       }));
    spTable->AddMethod(u"SaveSkinState", Bind(m_spSelf, [](CTessarkCmdTraget& self, CDispatchCall&) {
                           self.SaveSkinState();
                           return S_OK;
                       }));
    spTable->AddMethod(u"IsAlwaysOnTop", Bind(m_spSelf, [Bool](CTessarkCmdTraget& self, CDispatchCall& call) {
                           call.SetResult(Bool(self.m_pSkin && self.m_pSkin->IsAlwaysOnTop()));
                           return S_OK;
                       }));
    spTable->AddMethod(u"SetStateValue", Bind(m_spSelf, [](CTessarkCmdTraget& self, CDispatchCall& call) {
                           CWString strName;
                           HRESULT hr = call.CheckArgCount(2, 2);
                           if (SUCCEEDED(hr))
                               hr = call.GetString(0, strName);
                           if (SUCCEEDED(hr))
                               self.SetStateValue(strName, call.GetArg(1));
                           return hr;
                       }));
    spTable->AddMethod(u"GetStateValue", Bind(m_spSelf, [](CTessarkCmdTraget& self, CDispatchCall& call) {
                           CWString strName;
                           const HRESULT hr = call.GetString(0, strName);
                           // Detach lets go of the value, so the temporary does not clear what the
                           // result now holds.
                           if (SUCCEEDED(hr))
                               call.SetResult(self.GetStateValue(strName).Detach());
                           return hr;
                       }));
    // Pairs a script name with the window command it posts; the two differ only for Maximize,
    // which posts Megaview. The handlers can keep the bare command pointers because string
    // literals last as long as the program.
    for (const auto& [pszMember, pszCommand] :
         {std::pair{u"Minimize", u"Minimize"}, std::pair{u"Maximize", u"Megaview"}, std::pair{u"Close", u"Close"},
          std::pair{u"Restore", u"Restore"}}) {
        spTable->AddMethod(pszMember,
                           Bind(m_spSelf, [pszCommand = pszCommand](CTessarkCmdTraget& self, CDispatchCall&) {
                               self.PostCommand(pszCommand);
                               return S_OK;
                           }));
        if (std::u16string_view(pszMember) == u"Restore") {
            spTable->AddMethod(u"IsMinimized", Bind(m_spSelf, [Bool](CTessarkCmdTraget& self, CDispatchCall& call) {
                                   call.SetResult(Bool(self.m_pSkin && self.m_pSkin->IsMinimized()));
                                   return S_OK;
                               }));
        }
    }
    // The four screen handlers skip Bind: they use no engine object and still answer after it is
    // gone.
    spTable->AddMethod(u"GetScreenWidth", [Int](CDispatchCall& call) {
        const RECT rc = GetWorkArea();
        return call.SetResult(Int(rc.right - rc.left)), S_OK;
    });
    spTable->AddMethod(u"GetScreenHeight", [Int](CDispatchCall& call) {
        const RECT rc = GetWorkArea();
        return call.SetResult(Int(rc.bottom - rc.top)), S_OK;
    });
    spTable->AddMethod(u"GetScreenLeft",
                       [Int](CDispatchCall& call) { return call.SetResult(Int(GetWorkArea().left)), S_OK; });
    spTable->AddMethod(u"GetScreenTop",
                       [Int](CDispatchCall& call) { return call.SetResult(Int(GetWorkArea().top)), S_OK; });
    spTable->AddMethod(u"EnableTooltips", Bind(m_spSelf, [](CTessarkCmdTraget& self, CDispatchCall& call) {
                           bool bOn = false;
                           const HRESULT hr = call.GetBool(0, bOn);
                           if (SUCCEEDED(hr) && self.m_pSkin)
                               self.m_pSkin->EnableTooltips(bOn);
                           return hr;
                       }));
    // The names are taken before the next line moves spTable away and leaves it null.
    auto spTypeInfo = MakeDispatchTypeInfo(IID_IDispatch, spTable->GetMemberNames());
    m_spDispatch = CComPtr<IDispatch>::Adopt(new CTableDispatch(std::move(spTable), IID_NULL, std::move(spTypeInfo)));
}

UINT_PTR CTessarkCmdTraget::StartTimer(LONG nInterval, const CWString& strFunction)
{
    // The clamp keeps a negative interval from turning into a huge unsigned one: -5 would become
    // 4294967291 ms, about 49 days. A result of 0 means no timer was made, and the script gets
    // that 0.
    const UINT_PTR nId = SetTimer(nullptr, 0, static_cast<UINT>(std::max<LONG>(nInterval, 0)), OnTimer);
    if (nId)
        m_mapTimers[nId] = strFunction;
    return nId;
}

void CTessarkCmdTraget::StopTimer(UINT_PTR nTimerId)
{
    KillTimer(nullptr, nTimerId);
    m_mapTimers.erase(nTimerId);
}

void CTessarkCmdTraget::OnTimer(HWND hWnd, UINT nMessage, UINT_PTR nTimerId, DWORD dwTime)
{
    (void)hWnd;
    (void)nMessage;
    (void)dwTime;
    CTessarkCmdTraget* pLive = GetLive();
    // Without a live object or a skin there is nothing to run the function, so the timer ends
    // itself here.
    if (!pLive || !pLive->m_pSkin) {
        KillTimer(nullptr, nTimerId);
        return;
    }
    const auto it = pLive->m_mapTimers.find(nTimerId);
    if (it != pLive->m_mapTimers.end()) {
        const CWString strFunction = it->second; // the function may stop its own timer
        // The script may change m_mapTimers, so neither the iterator nor the object is touched
        // after this call.
        pLive->m_host.RunScriptFunctionNoArgs(strFunction);
    }
}

BOOL CTessarkCmdTraget::LoadSkinState()
{
    return m_pSkin && CSkinStateFile(*m_pSkin).LoadSkinState() ? TRUE : FALSE;
}

void CTessarkCmdTraget::SaveSkinState()
{
    if (m_pSkin)
        (void)CSkinStateFile(*m_pSkin).SaveSkinState(m_values);
}

// Replaces the whole map, so values set earlier and not saved are lost; without a skin it ends up
// empty.
void CTessarkCmdTraget::LoadSkinStateValues()
{
    m_values = m_pSkin ? CSkinStateFile(*m_pSkin).LoadSkinStateValues() : CSkinStateValues();
}

void CTessarkCmdTraget::SetStateValue(const CWString& strName, const VARIANT& value)
{
    // VariantCopyInd follows by-reference variants, so the map holds the value itself and not a
    // pointer into the script's variable. Copying into a local first keeps the old value when the
    // copy fails.
    CVariant copy;
    if (SUCCEEDED(VariantCopyInd(&copy, &value)))
        m_values[strName] = std::move(copy);
}

CVariant CTessarkCmdTraget::GetStateValue(const CWString& strName) const
{
    // A name that was never set gives an empty variant, not an error.
    const auto it = m_values.find(strName);
    return it == m_values.end() ? CVariant() : it->second;
}

void CTessarkCmdTraget::PostCommand(const char16_t* pszCommand)
{
    if (m_pSkin)
        m_pSkin->PostWindowCommand(CWString(pszCommand));
}

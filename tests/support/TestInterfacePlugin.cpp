// An interface plug-in for the tests, built as a library of its own against the plug-in ABI
// only. Its registration enters its class and writes its entry "Plugins\Interface\Test
// Interface Plugin" (always active, switched off). Init asks the automation root for its
// version by dispatch and writes "GetVersion: <major>.<minor>.<build>" to the file named by
// HALVORA_TEST_PLUGIN_LOG; Terminate writes "Terminate" there.

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/com/ClassFactory.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Variant.h"
#include "system/modules/ComPluginAbi.h"

namespace {

// The same identifier in two forms: the binary one is matched in DllGetClassObject and registered
// as the class, the text one goes into the plug-in's entry. Change both together.
constexpr CLSID kTestPluginClsid = {0x4C1D7E20, 0x5A31, 0x4B8E, {0x9F, 0x02, 0x6E, 0x11, 0x3A, 0x7C, 0x52, 0x90}};
constexpr char kTestPluginClsidText[] = "{4C1D7E20-5A31-4B8E-9F02-6E113A7C5290}";
constexpr char kTestPluginName[] = "Test Interface Plugin";
// Private to this object: GetIDsOfNames hands these numbers out and Invoke takes them back.
constexpr DISPID kInitId = 1;
constexpr DISPID kTerminateId = 2;

// Counts CTestPlugin objects from constructor to destructor; DllCanUnloadNow answers from it.
std::atomic<int> g_nLiveObjects{0};
const SComPluginHost* g_pHost = nullptr;

// Opens and closes the file for each line, so a line is handed over as soon as it is written and
// earlier ones are kept. Without a log name the line is dropped.
void AppendToLog(const std::string& strLine)
{
    const char* pszLog = std::getenv("HALVORA_TEST_PLUGIN_LOG");
    if (!pszLog || !*pszLog)
        return;
    if (FILE* pFile = std::fopen(pszLog, "a")) {
        std::fprintf(pFile, "%s\n", strLine.c_str());
        std::fclose(pFile);
    }
}

// Compares without regard to ASCII case, as dispatch names are matched: 'I' (73) becomes 'i'
// (105). Other characters must be equal as they are.
bool SameText(const char16_t* psz, const char* pszAscii)
{
    for (; *psz && *pszAscii; ++psz, ++pszAscii) {
        const char16_t a = *psz >= u'A' && *psz <= u'Z' ? char16_t(*psz + 32) : *psz;
        const char b = *pszAscii >= 'A' && *pszAscii <= 'Z' ? char(*pszAscii + 32) : *pszAscii;
        if (a != char16_t(b))
            return false;
    }
    // The loop stops at the end of the shorter text, so both must have ended here; otherwise
    // "Init" would match "Initialize".
    return *psz == 0 && *pszAscii == 0;
}

// A dispatch call by name with no arguments; the result in var.
bool CallByName(IDispatch* pObject, const char16_t* pszName, WORD wFlags, VARIANT& var)
{
    // On success var holds a result that the caller must give to ReleaseVariant. The name is
    // looked up on each call, so no number is assumed for the host's objects.
    DISPID nId = 0;
    LPOLESTR pszNames[] = {const_cast<LPOLESTR>(pszName)};
    if (FAILED(pObject->GetIDsOfNames(IID_NULL, pszNames, 1, LOCALE_USER_DEFAULT, &nId)))
        return false;
    DISPPARAMS params{};
    return SUCCEEDED(pObject->Invoke(nId, IID_NULL, LOCALE_USER_DEFAULT, wFlags, &params, &var, nullptr, nullptr));
}

// Results come from the host, so the host's own function frees them. Does nothing until
// HalvoraPluginAttach has supplied the host table.
void ReleaseVariant(VARIANT& var)
{
    if (g_pHost)
        g_pHost->ReleaseVariant(&var);
}

std::string ReadVersion(IDispatch* pRoot)
{
    VARIANT varVersion{};
    if (!CallByName(pRoot, u"GetVersion", DISPATCH_METHOD, varVersion) || varVersion.vt != VT_DISPATCH ||
        !varVersion.pdispVal)
        return "no version object";
    std::string strVersion;
    // The dot is added only once there is text: 2, 1 and 5 give "2.1.5". A part whose call fails
    // or whose result is not VT_I4 is left out together with its dot.
    for (const char16_t* pszPart : {u"Major", u"Minor", u"Build"}) {
        VARIANT varPart{};
        if (CallByName(varVersion.pdispVal, pszPart, DISPATCH_PROPERTYGET, varPart) && varPart.vt == VT_I4)
            strVersion += (strVersion.empty() ? "" : ".") + std::to_string(varPart.lVal);
        ReleaseVariant(varPart);
    }
    // Released only after the loop, because the parts are read from the object it holds.
    ReleaseVariant(varVersion);
    return strVersion;
}

// Reference-counted dispatch object that knows two methods, Init and Terminate. Init stores the
// automation root, and Terminate or, failing that, the destructor lets it go. The destructor is
// private, so the object must live on the heap and end through Release.
class CTestPlugin final : public IDispatch {
public:
    CTestPlugin() { ++g_nLiveObjects; }

    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        // IDispatch derives from IUnknown, so one pointer serves both identifiers. Any other
        // request gets a null pointer, as COM demands.
        if (riid != IID_IUnknown && riid != IID_IDispatch) {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        *ppv = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_nRefs; }
    ULONG Release() override
    {
        // The new count is kept in a local because m_nRefs no longer exists after the delete.
        const ULONG nRefs = --m_nRefs;
        if (nRefs == 0)
            delete this;
        return nRefs;
    }
    HRESULT GetTypeInfoCount(UINT* pCount) override
    {
        *pCount = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR* pszNames, UINT nNames, LCID, DISPID* pIds) override
    {
        // Only a lone method name is accepted; further names would be named arguments, which
        // neither method has.
        if (nNames != 1)
            return DISP_E_UNKNOWNNAME;
        if (SameText(pszNames[0], "Init"))
            *pIds = kInitId;
        else if (SameText(pszNames[0], "Terminate"))
            *pIds = kTerminateId;
        else
            return DISP_E_UNKNOWNNAME;
        return S_OK;
    }
    HRESULT Invoke(DISPID nId, REFIID, LCID, WORD, DISPPARAMS* pParams, VARIANT*, EXCEPINFO*, UINT*) override
    {
        if (nId == kInitId) {
            // Init takes exactly one argument, a non-null object passed as VT_DISPATCH; anything
            // else is refused before any state changes.
            if (!pParams || pParams->cArgs != 1 || pParams->rgvarg[0].vt != VT_DISPATCH || !pParams->rgvarg[0].pdispVal)
                return DISP_E_TYPEMISMATCH;
            m_pRoot = pParams->rgvarg[0].pdispVal;
            // The argument belongs to the caller and may be released after the call, so the object
            // takes a reference of its own.
            m_pRoot->AddRef();
            AppendToLog("GetVersion: " + ReadVersion(m_pRoot));
            return S_OK;
        }
        if (nId == kTerminateId) {
            AppendToLog("Terminate");
            if (m_pRoot)
                m_pRoot->Release();
            // Cleared so that the destructor does not release the root a second time.
            m_pRoot = nullptr;
            return S_OK;
        }
        return DISP_E_MEMBERNOTFOUND;
    }

private:
    ~CTestPlugin()
    {
        if (m_pRoot)
            m_pRoot->Release();
        // Counted down last, after the root is released, so the library does not report itself
        // unloadable while that release is still running.
        --g_nLiveObjects;
    }

    // Starts at one: the creator already holds the first reference.
    std::atomic<ULONG> m_nRefs{1};
    IDispatch* m_pRoot = nullptr;
};

CStaticClassFactory<CTestPlugin> g_factory;

} // namespace

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(const CLSID* pClsid, const IID* pIid,
                                                                            void** ppv)
{
    if (!pClsid || !(*pClsid == kTestPluginClsid))
        return CLASS_E_CLASSNOTAVAILABLE;
    // The factory is a static object of the library; its QueryInterface decides which interfaces
    // it gives out.
    return g_factory.QueryInterface(*pIid, ppv);
}

extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer(const SComPluginRegistrar* pRegistrar)
{
    // A smaller size means a table without some of the members used below, so it is refused before
    // any is called.
    if (!pRegistrar || pRegistrar->cbSize < sizeof(SComPluginRegistrar))
        return E_INVALIDARG;
    void* pContext = pRegistrar->pContext;
    // The chain stops at the first step that fails; what was entered before it is not taken back
    // here.
    const bool bDone =
        pRegistrar->RegisterClass(pContext, &kTestPluginClsid) &&
        pRegistrar->SetEntryText(pContext, "Interface", kTestPluginName, "CLSID", kTestPluginClsidText) &&
        pRegistrar->SetEntryText(pContext, "Interface", kTestPluginName, "Path", pRegistrar->pszModulePath) &&
        pRegistrar->SetEntryText(pContext, "Interface", kTestPluginName, "Company", "Halvora Tests") &&
        pRegistrar->SetEntryText(pContext, "Interface", kTestPluginName, "Version", "1.0") &&
        pRegistrar->SetEntryInt(pContext, "Interface", kTestPluginName, "IVersion", 1) &&
        pRegistrar->SetEntryInt(pContext, "Interface", kTestPluginName, "PluginMode", 1) &&
        pRegistrar->SetEntryInt(pContext, "Interface", kTestPluginName, "Active", 0);
    return bDone ? S_OK : E_FAIL;
}

extern "C" __attribute__((visibility("default"))) void HalvoraPluginAttach(const SComPluginHost* pHost)
{
    // Only the pointer is kept, so the host's table must stay valid as long as the plug-in may use
    // it.
    g_pHost = pHost;
}

extern "C" __attribute__((visibility("default"))) HRESULT DllCanUnloadNow()
{
    // S_FALSE keeps the library loaded while a plug-in object lives, since its code would
    // otherwise vanish under the caller.
    return g_nLiveObjects == 0 ? S_OK : S_FALSE;
}

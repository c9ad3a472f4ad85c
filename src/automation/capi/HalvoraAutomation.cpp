/*
 * Turns plain C calls into automation calls on a client connection and converts values both ways.
 * Objects cross the interface as numeric ids: Keep files a proxy under its id, Find turns the id
 * back into the proxy for a later call, and halvora_release drops it. VariantOf converts arguments
 * on the way in, ValueOf converts results and event arguments on the way out. The mutex guards
 * only the id map and is not held during a call to the program.
 */
#include "automation/capi/HalvoraAutomation.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "automation/client/AutomationClient.h"
#include "automation/client/AutomationPaths.h"

// Members are destroyed in reverse order, so proxies still in the map go before the client; keep
// the client declared first.
struct HalvoraAutomation {
    CAutomationClient client;
    std::mutex mutex;
    // The proxies of the objects the caller holds, by id.
    std::map<HalvoraObject, CComPtr<IDispatch>> mapObjects;

    // The map has one entry per id: keeping an object again replaces its proxy, and a single
    // halvora_release then ends the id however often it was returned. An id of 0 is not stored.
    HalvoraObject Keep(IDispatch* pObject)
    {
        const HalvoraObject nId = CAutomationClient::GetObjectId(pObject);
        if (nId != 0) {
            std::lock_guard lock(mutex);
            mapObjects[nId] = CComPtr<IDispatch>::Share(pObject);
        }
        return nId;
    }
    // Returns a counted reference, so the proxy survives the call even if its id is released
    // meanwhile.
    CComPtr<IDispatch> Find(HalvoraObject nId)
    {
        std::lock_guard lock(mutex);
        auto it = mapObjects.find(nId);
        return it == mapObjects.end() ? nullptr : it->second;
    }
};

namespace {

constexpr auto kStartPatience = std::chrono::seconds(60);

CVariant VariantOf(HalvoraAutomation& connection, const HalvoraValue& value)
{
    switch (value.type) {
    case HALVORA_NULL: {
        CVariant var;
        var.vt = VT_NULL;
        return var;
    }
    case HALVORA_INT:
        // VT_I4 holds 32 bits, so a number such as 5000000000 has to come as HALVORA_INT64.
        return CVariant(MakeVariantI4(static_cast<LONG>(value.integer)));
    case HALVORA_INT64: {
        CVariant var;
        var.vt = VT_I8;
        var.llVal = value.integer;
        return var;
    }
    case HALVORA_REAL:
        return CVariant(MakeVariantR8(value.real));
    case HALVORA_BOOL:
        return CVariant(MakeVariantBool(value.integer != 0));
    case HALVORA_TEXT:
        return CVariant(MakeVariantBstr(CWString::FromUtf8(value.text ? value.text : "")));
    case HALVORA_OBJECT:
        // An unknown or released id is not reported as an error: Find gives null, and that goes
        // into the argument.
        return CVariant(MakeVariantDispatch(connection.Find(value.object).Get()));
    default:
        return CVariant();
    }
}

// A result's value (the caller owns its text and object).
HalvoraValue ValueOf(HalvoraAutomation* pConnection, const VARIANT& var)
{
    HalvoraValue value = {};
    switch (var.vt) {
    case VT_EMPTY:
        return value;
    case VT_NULL:
        value.type = HALVORA_NULL;
        return value;
    case VT_BOOL:
        value.type = HALVORA_BOOL;
        // VARIANT_TRUE is -1, so the value is brought to the 0 or 1 the interface promises.
        value.integer = var.boolVal ? 1 : 0;
        return value;
    case VT_BSTR: {
        value.type = HALVORA_TEXT;
        const std::string str = StringFromBstr(var.bstrVal).ToUtf8();
        value.text = static_cast<char*>(std::malloc(str.size() + 1));
        // When malloc fails the type stays HALVORA_TEXT with a null text, so a caller has to check
        // the pointer.
        if (value.text)
            std::memcpy(value.text, str.c_str(), str.size() + 1);
        return value;
    }
    case VT_DISPATCH:
        value.type = HALVORA_OBJECT;
        // Without a connection there is no map to keep the proxy in, so the object arrives as id
        // 0.
        value.object = pConnection && var.pdispVal ? pConnection->Keep(var.pdispVal) : 0;
        return value;
    case VT_R4:
    case VT_R8:
    case VT_DATE: {
        CVariant real;
        // If the conversion fails, the type stays HALVORA_EMPTY.
        if (SUCCEEDED(VariantChangeType(&real, &var, 0, VT_R8))) {
            value.type = HALVORA_REAL;
            value.real = real.dblVal;
        }
        return value;
    }
    default: {
        CVariant number;
        if (SUCCEEDED(VariantChangeType(&number, &var, 0, VT_I8))) {
            // Only 64-bit sources are marked HALVORA_INT64. A VT_I2 of 7 becomes HALVORA_INT with
            // 7; a VT_UI8 above the signed 64-bit range fails to convert and stays HALVORA_EMPTY.
            value.type = var.vt == VT_I8 || var.vt == VT_UI8 ? HALVORA_INT64 : HALVORA_INT;
            value.integer = number.llVal;
        }
        return value;
    }
    }
}

} // namespace

extern "C" {

HalvoraAutomation* halvora_connect(int start_program)
{
    auto* pConnection = new HalvoraAutomation;
    const bool bConnected = start_program ? pConnection->client.ConnectOrStart(kStartPatience)
                                          : pConnection->client.Connect(GetAutomationSocketPath());
    if (!bConnected) {
        delete pConnection;
        return nullptr;
    }
    return pConnection;
}

void halvora_disconnect(HalvoraAutomation* connection)
{
    if (!connection)
        return;
    connection->client.Close();
    delete connection;
}

HalvoraObject halvora_root(HalvoraAutomation* connection)
{
    CComPtr<IDispatch> spRoot;
    if (!connection || FAILED(connection->client.GetRoot(spRoot)))
        return 0;
    return connection->Keep(spRoot.Get());
}

int32_t halvora_invoke(HalvoraAutomation* connection, HalvoraObject object, const char* member, int how,
                       const HalvoraValue* args, unsigned count, HalvoraValue* result)
{
    // Cleared first so that every error return leaves an empty value. The old text is not freed
    // here, and result must not point into args, which are read afterwards.
    if (result)
        *result = HalvoraValue{};
    CComPtr<IDispatch> spObject = connection ? connection->Find(object) : nullptr;
    if (!spObject || !member || (count > 0 && !args))
        return E_INVALIDARG;
    std::vector<CVariant> aArgs;
    for (unsigned i = 0; i < count; ++i)
        aArgs.push_back(VariantOf(*connection, args[i]));
    // Anything but HALVORA_PUT asks for method or property get together, so the caller need not
    // know which one the member is.
    const WORD wFlags = how == HALVORA_PUT ? DISPATCH_PROPERTYPUT : DISPATCH_METHOD | DISPATCH_PROPERTYGET;
    CVariant value;
    const HRESULT hr = InvokeByName(spObject.Get(), CWString::FromUtf8(member), wFlags, aArgs, &value);
    if (SUCCEEDED(hr) && result)
        *result = ValueOf(connection, value);
    return hr;
}

void halvora_release(HalvoraAutomation* connection, HalvoraObject object)
{
    if (!connection)
        return;
    // Declared outside the locked block so that the proxy's release runs after the mutex is free.
    CComPtr<IDispatch> spLast;
    {
        std::lock_guard lock(connection->mutex);
        auto it = connection->mapObjects.find(object);
        if (it == connection->mapObjects.end())
            return;
        spLast = std::move(it->second);
        connection->mapObjects.erase(it);
    }
}

void halvora_value_clear(HalvoraValue* value)
{
    if (!value)
        return;
    // Freeing a null text does nothing, and the reset makes a second clear harmless. An object id
    // is only forgotten here; halvora_release frees the object.
    std::free(value->text);
    *value = HalvoraValue{};
}

int32_t halvora_advise(HalvoraAutomation* connection, HalvoraObject object, HalvoraEventCallback callback,
                       void* context, uint32_t* cookie)
{
    CComPtr<IDispatch> spObject = connection ? connection->Find(object) : nullptr;
    if (!spObject || !callback)
        return E_INVALIDARG;
    return connection->client.Advise(
        spObject.Get(),
        [callback, context](DISPID nId, const std::vector<CVariant>& aArgs) {
            // The values live only until the callback returns, so it must copy any text it wants
            // to keep. The context pointer is captured as it is and must stay valid while events
            // can arrive.
            std::vector<HalvoraValue> aValues;
            for (const auto& arg : aArgs)
                aValues.push_back(ValueOf(nullptr, arg));
            callback(context, nId, aValues.data(), static_cast<unsigned>(aValues.size()));
            for (auto& value : aValues)
                halvora_value_clear(&value);
        },
        cookie);
}

int32_t halvora_unadvise(HalvoraAutomation* connection, HalvoraObject object, uint32_t cookie)
{
    CComPtr<IDispatch> spObject = connection ? connection->Find(object) : nullptr;
    if (!spObject)
        return E_INVALIDARG;
    return connection->client.Unadvise(spObject.Get(), cookie);
}

} // extern "C"

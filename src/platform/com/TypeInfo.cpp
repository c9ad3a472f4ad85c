/*
 * Builds type information from in-memory tables. Both factories fill one immutable class: a
 * dispatch interface gets members and no implemented types, a coclass the reverse. A caller walks
 * a class by turning an index into a reference handle with GetRefTypeOfImplType, then the handle
 * into an object with GetRefTypeInfo.
 */
#include "platform/com/TypeInfo.h"

#include <utility>

#include "platform/com/ComObject.h"

namespace {

class CTableTypeInfo final : public CComObject<ITypeInfo> {
public:
    CTableTypeInfo(REFGUID guid, TYPEKIND eKind, std::vector<SDispatchMemberName> aMembers,
                   std::vector<SImplementedType> aImplemented)
        : m_guid(guid), m_eKind(eKind), m_aMembers(std::move(aMembers)), m_aImplemented(std::move(aImplemented))
    {
    }

    // The record is allocated on the heap and owned by the caller until ReleaseTypeAttr deletes
    // it; fields not set here stay zero.
    HRESULT GetTypeAttr(TYPEATTR** ppTypeAttr) override
    {
        if (!ppTypeAttr)
            return E_POINTER;
        auto* pAttr = new TYPEATTR{};
        pAttr->guid = m_guid;
        pAttr->memidConstructor = DISPID_UNKNOWN;
        pAttr->memidDestructor = DISPID_UNKNOWN;
        pAttr->typekind = m_eKind;
        pAttr->cFuncs = static_cast<WORD>(m_aMembers.size());
        pAttr->cImplTypes = static_cast<WORD>(m_aImplemented.size());
        *ppTypeAttr = pAttr;
        return S_OK;
    }
    void ReleaseTypeAttr(TYPEATTR* pTypeAttr) override { delete pTypeAttr; }

    HRESULT GetNames(MEMBERID memid, BSTR* rgBstrNames, UINT cMaxNames, UINT* pcNames) override
    {
        if (!rgBstrNames || !pcNames)
            return E_POINTER;
        *pcNames = 0;
        for (const auto& member : m_aMembers) {
            if (member.dispid != memid)
                continue;
            // With room for no names the call still succeeds for a known id, leaving the count at
            // 0. Otherwise the caller owns the BSTR it receives.
            if (cMaxNames > 0) {
                rgBstrNames[0] = AllocSysString(member.strName);
                *pcNames = 1;
            }
            return S_OK;
        }
        return TYPE_E_ELEMENTNOTFOUND;
    }

    // Only the first name is looked up as a member. Further names would be parameters, which the
    // table lacks, so their ids stay DISPID_UNKNOWN and the call fails even when the member's id
    // was found.
    HRESULT GetIDsOfNames(LPOLESTR* rgszNames, UINT cNames, MEMBERID* pMemId) override
    {
        if (!rgszNames || !pMemId || cNames == 0)
            return E_INVALIDARG;
        for (UINT i = 0; i < cNames; ++i)
            pMemId[i] = DISPID_UNKNOWN;
        for (const auto& member : m_aMembers) {
            if (member.strName.CompareNoCase(rgszNames[0]) == 0) {
                pMemId[0] = member.dispid;
                return cNames == 1 ? S_OK : DISP_E_UNKNOWNNAME;
            }
        }
        return DISP_E_UNKNOWNNAME;
    }

    // A handle is the index plus one, so index 0 gives handle 1 and 0 is never valid.
    HRESULT GetRefTypeOfImplType(UINT index, HREFTYPE* pRefType) override
    {
        if (!pRefType)
            return E_POINTER;
        if (index >= m_aImplemented.size())
            return TYPE_E_ELEMENTNOTFOUND;
        *pRefType = index + 1;
        return S_OK;
    }
    HRESULT GetImplTypeFlags(UINT index, INT* pImplTypeFlags) override
    {
        if (!pImplTypeFlags)
            return E_POINTER;
        if (index >= m_aImplemented.size())
            return TYPE_E_ELEMENTNOTFOUND;
        *pImplTypeFlags = m_aImplemented[index].nFlags;
        return S_OK;
    }
    HRESULT GetRefTypeInfo(HREFTYPE hRefType, ITypeInfo** ppTInfo) override
    {
        if (!ppTInfo)
            return E_POINTER;
        *ppTInfo = nullptr;
        // Testing for 0 first keeps the subtraction below from wrapping round.
        if (hRefType < 1 || hRefType > m_aImplemented.size())
            return TYPE_E_ELEMENTNOTFOUND;
        // The caller gets its own reference, which it must release.
        return ComCopyOut(m_aImplemented[hRefType - 1].spTypeInfo.Get(), ppTInfo);
    }

private:
    const GUID m_guid;
    const TYPEKIND m_eKind;
    const std::vector<SDispatchMemberName> m_aMembers;
    const std::vector<SImplementedType> m_aImplemented;
};

} // namespace

CComPtr<ITypeInfo> MakeDispatchTypeInfo(REFIID iid, std::vector<SDispatchMemberName> aMembers)
{
    return CComPtr<ITypeInfo>::Adopt(new CTableTypeInfo(iid, TKIND_DISPATCH, std::move(aMembers), {}));
}

CComPtr<ITypeInfo> MakeClassTypeInfo(REFCLSID clsid, std::vector<SImplementedType> aImplemented)
{
    return CComPtr<ITypeInfo>::Adopt(new CTableTypeInfo(clsid, TKIND_COCLASS, {}, std::move(aImplemented)));
}

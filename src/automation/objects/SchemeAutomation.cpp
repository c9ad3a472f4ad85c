/*
 * Lets an automation client walk the view-scheme tree with one object for each position, every
 * object owning its path. FromNames builds the starting object on the current library, and
 * GetScheme wraps a child path in a further object of the same class. The calls that deal with
 * children run GetChildren on the path before they read a count, a child or a name by index. A
 * missing library or child reaches the client as a null object, not as an error.
 */
#include "automation/objects/SchemeAutomation.h"

#include "automation/objects/FilesAutomation.h"
#include "library/organise/BrowserPath.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"

namespace {
CLiveCount s_liveScheme(u"CZNSchemeAutomation");
}

CZNSchemeAutomation* CZNSchemeAutomation::FromNames(const CWStringArray& aNames)
{
    HVDB* pDatabase = GetHVDB();
    if (!pDatabase)
        return nullptr;
    return new CZNSchemeAutomation(std::make_unique<CBrowserPath>(pDatabase, aNames, true, 0, pDatabase->GetBSDB()));
}

CZNSchemeAutomation::CZNSchemeAutomation(std::unique_ptr<CBrowserPath> spPath) : m_spPath(std::move(spPath))
{
    s_liveScheme.Constructed();
}

CZNSchemeAutomation::~CZNSchemeAutomation()
{
    s_liveScheme.FinalRelease();
    s_liveScheme.Destroyed();
}

bool CZNSchemeAutomation::GetDispatchIID(IID* pIID) const
{
    *pIID = IID_IZNSchemeAutomation;
    return true;
}

const CDispatchMap& CZNSchemeAutomation::GetDispatchMap() const
{
    static const CDispatchMap s_map = [] {
        using C = CZNSchemeAutomation;
        CDispatchMap map;
        map.Method<&C::GetName>(u"GetName")
            .Method<&C::GetNumberSchemes>(u"GetNumberSchemes")
            .Method<&C::GetScheme>(u"GetScheme")
            .Method<&C::GetFiles>(u"GetFiles")
            .Method<&C::GetSchemeName>(u"GetSchemeName");
        return map;
    }();
    return s_map;
}

HRESULT CZNSchemeAutomation::GetName(CDispatchCall& call)
{
    // The last name is read only when the chain has an entry; a path with an empty chain answers
    // with empty text.
    return ReturnString(call, m_spPath->GetChain().GetCount() > 0 ? m_spPath->GetLastName(true) : CWString());
}

HRESULT CZNSchemeAutomation::GetNumberSchemes(CDispatchCall& call)
{
    m_spPath->GetChildren();
    return ReturnI4(call, m_spPath->GetChildCount());
}

HRESULT CZNSchemeAutomation::GetScheme(CDispatchCall& call)
{
    m_spPath->GetChildren();
    // The index goes to GetChildPath unchecked, and a null path it gives back becomes a null
    // object for the client.
    std::unique_ptr<CBrowserPath> spChild(m_spPath->GetChildPath(IntArg(call, 0)));
    return ReturnObject(call, spChild ? new CZNSchemeAutomation(std::move(spChild)) : nullptr);
}

HRESULT CZNSchemeAutomation::GetFiles(CDispatchCall& call)
{
    // The list inside the new object is filled in place. The result of the fill is dropped, so the
    // client gets a files object even when nothing was added.
    auto* pFiles = new CZNFilesAutomation;
    (void)m_spPath->GetFiles(pFiles->GetList(), nullptr, true);
    return ReturnObject(call, pFiles);
}

HRESULT CZNSchemeAutomation::GetSchemeName(CDispatchCall& call)
{
    m_spPath->GetChildren();
    const LONG nIndex = IntArg(call, 0);
    // Valid indexes run from 0 to the count less one: with 3 children, both -1 and 3 give empty
    // text.
    if (nIndex < 0 || nIndex >= m_spPath->GetChildCount())
        return ReturnString(call, CWString());
    return ReturnString(call, m_spPath->GetChildName(nIndex, true));
}

/*
 * Gives automation clients the program's own version, as a whole text and as three numbers. The
 * constructor formats the packed version once into m_strVersion, and every property reads that
 * text, the numbers by splitting it again.
 */
#include "automation/objects/VersionAutomation.h"

#include "automation/objects/FileAutomation.h"
#include "core/WStringArray.h"
#include "system/folders/VersionInfo.h"

namespace {
CLiveCount s_liveVersion(u"CZNVersionAutomation");
}

// Takes bits 48-63, 32-39 and 16-31 and drops the lowest word: 0x0021010200050007 gives "33.2.5",
// as the middle word 0x0102 keeps only its low byte.
CWString VersionTextOf(uint64_t nVersion)
{
    const int nMajor = static_cast<int>((nVersion >> 48) & 0xFFFF);
    const int nMinor = static_cast<int>((nVersion >> 32) & 0xFF);
    const int nBuild = static_cast<int>((nVersion >> 16) & 0xFFFF);
    return CWString::FormatNew(u"%d.%d.%d", nMajor, nMinor, nBuild);
}

LONG VersionPartOf(const CWString& strVersion, int nPart)
{
    CWStringArray aParts;
    aParts.Split(strVersion, u".", false, ESplitEmpty::NoItemForEmptyText);
    // This check covers indexes 0 to 2 only, so nPart must stay in that range. "33.2" gives 0 for
    // each of them, while "33.2.5" with part 2 gives 5.
    if (aParts.GetSize() < 3)
        return 0;
    return ClampedDecimal(aParts[nPart]);
}

CZNVersionAutomation::CZNVersionAutomation() : m_strVersion(VersionTextOf(CVersionInfo::GetOwnVersion()))
{
    s_liveVersion.Constructed();
}

CZNVersionAutomation::~CZNVersionAutomation()
{
    s_liveVersion.FinalRelease();
    s_liveVersion.Destroyed();
}

bool CZNVersionAutomation::GetDispatchIID(IID* pIID) const
{
    *pIID = IID_IZNVersionAutomation;
    return true;
}

const CDispatchMap& CZNVersionAutomation::GetDispatchMap() const
{
    static const CDispatchMap s_map = [] {
        using C = CZNVersionAutomation;
        CDispatchMap map;
        map.Property<&C::GetPart<0>, &C::PutNothing>(u"Major")
            .Property<&C::GetPart<1>, &C::PutNothing>(u"Minor")
            .Property<&C::GetPart<2>, &C::PutNothing>(u"Build")
            .Property<&C::GetVersionText, &C::PutNothing>(u"Version");
        return map;
    }();
    return s_map;
}

template <int nPart>
HRESULT CZNVersionAutomation::GetPart(CDispatchCall& call)
{
    return ReturnI4(call, VersionPartOf(m_strVersion, nPart));
}

HRESULT CZNVersionAutomation::GetVersionText(CDispatchCall& call)
{
    return ReturnString(call, m_strVersion);
}

// Serves as the setter of all four properties: an assignment by a client succeeds and leaves the
// version as it was.
HRESULT CZNVersionAutomation::PutNothing(CDispatchCall&)
{
    return S_OK;
}

#pragma once
// CZNVersionAutomation: the program's version as the build gives it ("%d.%d.%d": the major
// number, the low 8 bits of the minor, the build).
// Thread: the UI thread.

#include "automation/objects/CmdTarget.h"

inline constexpr IID IID_IZNVersionAutomation = {
    0x3838BAA2, 0xE5E7, 0x49C5, {0x87, 0x2F, 0xD5, 0x85, 0x86, 0xBD, 0x97, 0x31}};

// The text of a four-part version (the high word first).
CWString VersionTextOf(uint64_t nVersion);
// Part 0, 1 or 2 of a version text; 0 when the text has fewer than three parts.
LONG VersionPartOf(const CWString& strVersion, int nPart);

class CZNVersionAutomation final : public CCmdTarget {
public:
    CZNVersionAutomation();
    ~CZNVersionAutomation() override;
    bool GetDispatchIID(IID* pIID) const override;

protected:
    const CDispatchMap& GetDispatchMap() const override;

private:
    template <int nPart>
    HRESULT GetPart(CDispatchCall& call);
    HRESULT GetVersionText(CDispatchCall& call);
    HRESULT PutNothing(CDispatchCall& call);

    CWString m_strVersion;
};

#pragma once
// CZNSchemeAutomation: a position in the library's view-scheme tree for automation clients:
// its name, its child items and its files.
// Thread: the UI thread.

#include <memory>

#include "automation/objects/CmdTarget.h"

class CBrowserPath;
class CWStringArray;

inline constexpr IID IID_IZNSchemeAutomation = {
    0x9D25AC36, 0x459C, 0x4901, {0x93, 0x47, 0x69, 0xA6, 0xAA, 0x3A, 0x7B, 0x5A}};

class CZNSchemeAutomation final : public CCmdTarget {
public:
    // The position of the item names on the current library; null without a library.
    static CZNSchemeAutomation* FromNames(const CWStringArray& aNames);
    explicit CZNSchemeAutomation(std::unique_ptr<CBrowserPath> spPath);
    ~CZNSchemeAutomation() override;
    bool GetDispatchIID(IID* pIID) const override;

protected:
    const CDispatchMap& GetDispatchMap() const override;

private:
    HRESULT GetName(CDispatchCall& call);
    HRESULT GetNumberSchemes(CDispatchCall& call);
    HRESULT GetScheme(CDispatchCall& call);
    HRESULT GetFiles(CDispatchCall& call);
    HRESULT GetSchemeName(CDispatchCall& call);

    std::unique_ptr<CBrowserPath> m_spPath;
};

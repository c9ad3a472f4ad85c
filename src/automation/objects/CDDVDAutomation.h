#pragma once
// CZNCDDVDAutomation: the tracks of the disc in a drive, for automation clients. The disc is
// named by the serialized form of its place (a disc view information).
// Thread: the UI thread.

#include "automation/objects/CmdTarget.h"

inline constexpr IID IID_IZNCDDVDAutomation = {
    0xC12BA240, 0x9DE3, 0x46A7, {0x81, 0x6D, 0x76, 0x6A, 0x8A, 0x70, 0x48, 0x6D}};

class CZNCDDVDAutomation final : public CCmdTarget {
public:
    bool GetDispatchIID(IID* pIID) const override;

protected:
    const CDispatchMap& GetDispatchMap() const override;

private:
    HRESULT GetFiles(CDispatchCall& call);
};

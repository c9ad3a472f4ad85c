#pragma once
// CZNViewItemAutomation: a position in the library's tree by item names (the root's
// GetViewItem), with its parent, children, files and the node's command.
// Thread: the UI thread.

#include <memory>

#include "automation/objects/CmdTarget.h"

class CLibraryTreeNode;
class CWStringArray;

inline constexpr IID IID_IZNViewItemAutomation = {
    0xDFE830E1, 0x9CC6, 0x4E39, {0xA8, 0x82, 0x79, 0x0A, 0xEA, 0x62, 0xA5, 0x2C}};

class CZNViewItemAutomation final : public CCmdTarget {
public:
    // The node of the item names on the current library; null without a library.
    static CZNViewItemAutomation* FromNames(const CWStringArray& aNames);
    explicit CZNViewItemAutomation(std::unique_ptr<CLibraryTreeNode> spNode);
    ~CZNViewItemAutomation() override;
    bool GetDispatchIID(IID* pIID) const override;

protected:
    const CDispatchMap& GetDispatchMap() const override;

private:
    HRESULT GetParent(CDispatchCall& call);
    HRESULT GetChild(CDispatchCall& call);
    HRESULT GetChildName(CDispatchCall& call);
    HRESULT GetName(CDispatchCall& call);
    HRESULT GetFiles(CDispatchCall& call);
    HRESULT GetFullName(CDispatchCall& call);
    HRESULT GetNumberChildren(CDispatchCall& call);
    HRESULT DoCommand(CDispatchCall& call);
    HRESULT GetChildHasChildren(CDispatchCall& call);
    HRESULT GetThumbnailFilenames(CDispatchCall& call);
    HRESULT GetChildIsFolder(CDispatchCall& call);
    HRESULT GetIsSearch(CDispatchCall& call);

    std::unique_ptr<CLibraryTreeNode> m_spNode;
};

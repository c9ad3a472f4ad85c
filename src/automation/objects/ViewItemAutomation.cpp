/*
 * Lets an automation client move through the library tree, where each object owns one tree node
 * and passes its calls on to it. FromNames makes the first object from item names; GetParent and
 * GetChild wrap the neighbouring node in a new object, so the current object keeps its position.
 * Indexes from the client go to the node unchecked, and a node that comes back null turns into a
 * null object. A few calls give a fixed answer without asking the node.
 */
#include "automation/objects/ViewItemAutomation.h"

#include "automation/objects/FilesAutomation.h"
#include "library/databases/LibraryTreeNode.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"

CZNViewItemAutomation* CZNViewItemAutomation::FromNames(const CWStringArray& aNames)
{
    HVDB* pDatabase = GetHVDB();
    if (!pDatabase)
        return nullptr;
    return new CZNViewItemAutomation(std::make_unique<CLibraryTreeNode>(pDatabase->GetBSDB(), pDatabase, aNames, 0));
}

// Takes over the node. Constructor and destructor are defined in this file because the header only
// declares CLibraryTreeNode, and unique_ptr needs the complete type to delete it.
CZNViewItemAutomation::CZNViewItemAutomation(std::unique_ptr<CLibraryTreeNode> spNode) : m_spNode(std::move(spNode))
{
}

CZNViewItemAutomation::~CZNViewItemAutomation() = default;

bool CZNViewItemAutomation::GetDispatchIID(IID* pIID) const
{
    *pIID = IID_IZNViewItemAutomation;
    return true;
}

const CDispatchMap& CZNViewItemAutomation::GetDispatchMap() const
{
    static const CDispatchMap s_map = [] {
        using C = CZNViewItemAutomation;
        CDispatchMap map;
        map.Method<&C::GetParent>(u"GetParent")
            .Method<&C::GetChild>(u"GetChild")
            .Method<&C::GetChildName>(u"GetChildName")
            .Method<&C::GetName>(u"GetName")
            .Method<&C::GetFiles>(u"GetFiles")
            .Method<&C::GetFullName>(u"GetFullName")
            .Method<&C::GetNumberChildren>(u"GetNumberChildren")
            .Method<&C::DoCommand>(u"DoCommand")
            .Method<&C::GetChildHasChildren>(u"GetChildHasChildren")
            .Method<&C::GetThumbnailFilenames>(u"GetThumbnailFilenames")
            .Method<&C::GetChildIsFolder>(u"GetChildIsFolder")
            .Method<&C::GetIsSearch>(u"GetIsSearch");
        return map;
    }();
    return s_map;
}

HRESULT CZNViewItemAutomation::GetParent(CDispatchCall& call)
{
    // A node without names is the root, so the walk upwards ends here with a null object before
    // the node is asked for a parent.
    if (m_spNode->GetNames().IsEmpty())
        return ReturnObject(call, nullptr);
    std::unique_ptr<CLibraryTreeNode> spParent = m_spNode->GetParent();
    return ReturnObject(call, spParent ? new CZNViewItemAutomation(std::move(spParent)) : nullptr);
}

HRESULT CZNViewItemAutomation::GetChild(CDispatchCall& call)
{
    std::unique_ptr<CLibraryTreeNode> spChild = m_spNode->GetChild(IntArg(call, 0));
    return ReturnObject(call, spChild ? new CZNViewItemAutomation(std::move(spChild)) : nullptr);
}

HRESULT CZNViewItemAutomation::GetChildName(CDispatchCall& call)
{
    return ReturnString(call, m_spNode->GetChildName(IntArg(call, 0)));
}

HRESULT CZNViewItemAutomation::GetName(CDispatchCall& call)
{
    return ReturnString(call, m_spNode->GetName());
}

HRESULT CZNViewItemAutomation::GetFiles(CDispatchCall& call)
{
    // The node writes straight into the list of the new object, which is returned even if the list
    // stays empty.
    auto* pFiles = new CZNFilesAutomation;
    m_spNode->GetFiles(pFiles->GetList(), nullptr);
    return ReturnObject(call, pFiles);
}

HRESULT CZNViewItemAutomation::GetFullName(CDispatchCall& call)
{
    return ReturnString(call, m_spNode->GetFullName());
}

HRESULT CZNViewItemAutomation::GetNumberChildren(CDispatchCall& call)
{
    return ReturnI4(call, m_spNode->GetChildCount());
}

HRESULT CZNViewItemAutomation::DoCommand(CDispatchCall&)
{
    // The node's own command: a player command below Playing Now, else playing its files.
    m_spNode->DoCommand();
    return S_OK;
}

HRESULT CZNViewItemAutomation::GetChildHasChildren(CDispatchCall& call)
{
    return ReturnBool(call, m_spNode->GetChildHasChildren(IntArg(call, 0)));
}

// Answers with empty text for every node, so a client must be ready to go without thumbnails.
HRESULT CZNViewItemAutomation::GetThumbnailFilenames(CDispatchCall& call)
{
    return ReturnString(call, CWString());
}

HRESULT CZNViewItemAutomation::GetChildIsFolder(CDispatchCall& call)
{
    // The tree offers no folder-like children to tell apart here.
    return ReturnBool(call, false);
}

HRESULT CZNViewItemAutomation::GetIsSearch(CDispatchCall& call)
{
    // The answer is the same for every node; the node itself is not consulted.
    return ReturnBool(call, false);
}

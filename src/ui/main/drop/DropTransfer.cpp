/*
 * Carries one drop or paste from its source to the host that takes it. The file list is made
 * lazily or copied in, and the constructor runs a full Reset so that a new object already offers
 * its default choices. The tools core makes its own instance through the registered creator.
 */
#include "ui/main/drop/DropTransfer.h"

#include "app/core/ToolsCore.h"
#include "library/filelists/MediaInfoArray.h"

CDropTransfer::CDropTransfer()
{
    Reset(true);
}

CDropTransfer::~CDropTransfer() = default;

CMediaInfoArray* CDropTransfer::GetFiles()
{
    if (!m_spFiles)
        m_spFiles = std::make_unique<CMediaInfoArray>();
    return m_spFiles.get();
}

void CDropTransfer::SetFiles(const CMediaInfoArray& files)
{
    // The copy is complete before the old list is freed, so passing this object's own list works;
    // pointers from an earlier GetFiles dangle afterwards.
    m_spFiles = std::make_unique<CMediaInfoArray>(files);
}

void CDropTransfer::AddChoice(EDropAction eAction, const CWString& strText, DWORD nEffect)
{
    m_aChoices.push_back(SDropChoice{eAction, strText, nEffect});
}

void CDropTransfer::Reset(bool bFull)
{
    // The right-button mark also goes in a partial reset, while choices and drop point stay.
    m_chosen = SDropChoice{};
    m_bQueryOnly = false;
    m_bRightButton = false;
    if (!bFull)
        return;
    m_spFiles.reset();
    m_bSeveralChoices = false;
    m_ptDrop = POINT{-1, -1};
    m_aChoices.clear();
    AddChoice(EDropAction::Move, u"move", 2);
    AddChoice(EDropAction::Copy, u"copy", 1);
}

void InstallDropTransferTool()
{
    CHVToolsCore::SetToolCreator(EHVTool::DragDropHelper,
                                 [](CHVToolsCore&, intptr_t) -> CHVTool* { return new CDropTransfer(); });
}

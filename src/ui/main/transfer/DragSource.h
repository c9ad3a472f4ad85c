#pragma once
// The drag source: a drag of files (from a file list or a category pane) or of navigation-tree
// items fills the tools core's drag payload, offers the files' paths as a file-drop block and
// runs the drag loop with copy, move and link allowed; the payload is reset when the loop ends.
// CDragDropHelper is that payload: the transfer with the drag-in-progress flag. The tools core
// makes it on first use (InstallTransferTools).
// Rulings:
// - The desktop draws no drag images: no drag-image helper is asked for one.
// Thread: the UI thread.

#include <vector>

#include "app/core/Tool.h"
#include "core/WString.h"
#include "platform/base/WinTypes.h"
#include "ui/main/transfer/TransferData.h"

class CHVViewInfo;
class CMediaInfoArray;
struct IDataObject;

class CDragDropHelper final : public CHVTool, public CTransferData {
public:
    bool IsDragging() const { return m_bDragging; }
    void SetDragging(bool bDragging) { m_bDragging = bDragging; }

private:
    bool m_bDragging = false;
};

// The library view's panes know it as the drag-and-drop service.
using CDragDropService = CDragDropHelper;
// The action a category pane offers for files dropped from outside the library.
inline constexpr char16_t kDropActionTagAndImport[] = u"Tag & Import";

// The tools core's drag payload (made on first use); null before the tools core exists.
CDragDropHelper* GetDragPayload();

// pData: the source's own data object, which gains the paths; null makes one. 0 when the
// payload cannot be filled.
int BeginFilesDrag(HWND hSource, const CMediaInfoArray& files, const std::vector<int>& anRows, int nSourceTag,
                   CDragDropHelper& payload, IDataObject* pData);
int BeginTreeItemsDrag(CDragDropHelper& payload, const CHVViewInfo* const* apItems, int nCount, HWND hSource);
// Runs the drag loop; 0 when the file-drop block cannot be made.
int DoDragFiles(const std::vector<CWString>& aPaths, CDragDropHelper& payload, HWND hSource, IDataObject* pData);

// Registers the tools core's makers of the clipboard helper and the drag payload (start-up).
void InstallTransferTools();

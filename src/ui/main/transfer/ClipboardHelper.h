#pragma once
// CClipboardHelper: copy, cut and paste of library files and navigation-tree items. A copy or
// cut keeps its payload (a CTransferData) here and writes the clipboard: the list rows as text
// (tabs; ";" under a named format), the program's own 20-byte record that marks the payload as
// this process's, and the files' paths as a file-drop block. A paste takes the payload only
// while the clipboard still holds this process's record; otherwise the payload goes and the
// only thing another program's clipboard can give is the desktop file manager's file list
// (text of "file://" addresses), whose files are taken into the library.
// The tools core makes the one instance (InstallTransferTools).
// Rulings:
// - The clipboard's text formats are what reaches the desktop: the other formats stay in the
//   process, so a copy offers the desktop the rows as text.
// Thread: the UI thread.

#include <memory>
#include <vector>

#include "app/core/Tool.h"
#include "core/WString.h"
#include "platform/base/ThreadChecker.h"
#include "platform/base/WinTypes.h"
#include "ui/framework/filelist/FileListTransfer.h"
#include "ui/main/transfer/ClipboardFormats.h"

class CHVViewInfo;
class CMediaInfoArray;
class CTransferData;
class VXHeaderListCtrl;

class CClipboardHelper final : public CHVTool, public IFileListTransfers {
public:
    CClipboardHelper();
    ~CClipboardHelper() override;

    UINT GetFormat() const { return m_nFormat; }
    UINT GetListTextFormat() const { return m_nListTextFormat; }
    CTransferData* GetPayload() const { return m_spPayload.get(); }
    // True when there is a payload and the clipboard holds this process's record.
    bool HasOwnPayload();
    void DropPayload();

    // Copy (bCopy) or cut of the list's selected files, with the rows as text (all rows when
    // none is selected; no text in the thumbnail modes).
    int CopyListItems(CZNFileListCtrl& list, bool bCopy) override;
    // The copy or cut of files (with their rows in the source window) and the text of the rows.
    int CopyFiles(const CMediaInfoArray& files, const std::vector<int>& anRows, HWND hSource, bool bCopy,
                  const SListText& text);
    // 0 for no items.
    int CopyTreeItems(const CHVViewInfo* const* apItems, int nCount, bool bCopy);
    // Only the selected rows as text; the payload goes.
    int CopyListText(CZNFileListCtrl& list);
    int CopyText(const SListText& text);
    // Writes the clipboard (text, the named semicolon text, the own record while there is a
    // payload, the paths as a file-drop block when given). 1.
    int Put(const CWString& strTabs, bool bCopy, const CWString& strSemicolons, const std::vector<CWString>* pPaths);

    // The desktop file manager's file list on the clipboard; false when it holds none.
    bool ReadDesktopFileList(std::vector<CWString>& aPaths);

    bool GetPasteFiles(CMediaInfoArray& files, bool& bMove) override;
    bool CanPaste() override;
    bool BringsForeignPaths(IDataObject* pData) override;
    bool ReadForeignFiles(IDataObject* pData, CMediaInfoArray& files) override;
    int DragFiles(CZNFileListCtrl& list, const CMediaInfoArray& files, const std::vector<int>& anRows, int nDragValue,
                  IDataObject* pData) override;

private:
    CTransferData& NewPayload();

    CThreadChecker m_threadChecker;
    UINT m_nFormat = 0;
    UINT m_nListTextFormat = 0;
    std::unique_ptr<CTransferData> m_spPayload;
};

// The visible columns of a list (width at least 1, a title) in display order.
SListTextColumns GetListTextColumns(VXHeaderListCtrl& list);
// The full paths of the files, in order; files without a record or a local path are skipped.
std::vector<CWString> GetFilePaths(const CMediaInfoArray& files);

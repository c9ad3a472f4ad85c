#pragma once
// The payload of the file list's drags and clipboard: the files (keys of one library), the
// list they came from, and whether a paste copies or moves them, in the registered format
// "Halvora File List". The data object also carries the files' paths as CF_HDROP, so other
// targets take them as plain files. The keys mean something in this process only.
// Thread: the UI thread.

#include <cstdint>
#include <vector>

#include "core/WString.h"
#include "platform/com/Unknown.h"
#include "platform/shell/DataObject.h"

class CMediaInfoArray;
class CZNFileListCtrl;

struct SFileListTransfer {
    uint64_t m_nSourceList = 0; // the source list's window handle
    uint64_t m_nLibrary = 0;    // the library the keys belong to
    int m_nMode = 1;            // 1 copy, 0 move
    std::vector<int> m_anKeys;
};

UINT GetFileListClipboardFormat();
std::vector<uint8_t> EncodeFileListTransfer(const SFileListTransfer& transfer);
// False for a block that is not a whole payload (a count that does not fit the bytes).
bool DecodeFileListTransfer(const uint8_t* pBytes, size_t nBytes, SFileListTransfer& transfer);

// A data object with the payload and the paths.
CComPtr<IDataObject> MakeFileListData(const SFileListTransfer& transfer, const std::vector<CWString>& aPaths);
// False when the object holds no payload.
bool ReadFileListData(IDataObject* pData, SFileListTransfer& transfer);

// The clipboard: the payload and the paths, owned by the window; and reading the payload back.
bool PutFileListOnClipboard(HWND hOwner, const SFileListTransfer& transfer, const std::vector<CWString>& aPaths);
bool ReadFileListFromClipboard(HWND hOwner, SFileListTransfer& transfer);

// The program's clipboard and drag helper (the tools core's clipboard tool), which takes the
// list's copy, cut, paste and drags when it is there; without it the list uses the payload above.
class IFileListTransfers {
public:
    virtual int CopyListItems(CZNFileListCtrl& list, bool bCopy) = 0;
    // The files a paste brings and whether they move; false when there is nothing to paste.
    virtual bool GetPasteFiles(CMediaInfoArray& files, bool& bMove) = 0;
    virtual bool CanPaste() = 0;
    // Runs the drag of the files with the list's drag value and the data object (which the
    // helper completes).
    virtual int DragFiles(CZNFileListCtrl& list, const CMediaInfoArray& files, const std::vector<int>& anRows,
                          int nDragValue, IDataObject* pData) = 0;
    // Whether the data object brings paths from another program (the desktop's file drop).
    virtual bool BringsForeignPaths(IDataObject* pData) = 0;
    // Takes those paths (folders walked) into the library and the list, only files that hold
    // media; false when none came.
    virtual bool ReadForeignFiles(IDataObject* pData, CMediaInfoArray& files) = 0;

protected:
    ~IFileListTransfers() = default;
};

// The installed helper; null when the program has none.
IFileListTransfers* GetFileListTransfers();

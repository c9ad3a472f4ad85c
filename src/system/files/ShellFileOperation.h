#pragma once
// CShellFileOperation: one file operation on several sources at once, as the shell's file
// operation does: move, copy or delete. Nothing here asks the user anything.
// Thread: any; one object per operation.
//
// Rulings:
// - The constructor takes (operation, owner window, flags), as most callers pass them.
// - Destinations: as many destinations as sources pair up one by one. Otherwise the first
//   destination is a folder that receives every source by name (created when missing), except
//   for a single source whose destination is not an existing folder, or is the source itself:
//   that is its new name.
// - An existing file or folder at a destination is replaced (a folder merged into) only with
//   FOF_NOCONFIRMATION: without it the shell would ask, and no one is asked here, so the item
//   is left as it was and the operation fails.
// - FOF_RENAMEONCOLLISION: a copy or move onto an existing item takes the first free name of
//   "title (2).ext", "title (3).ext", ... A copy onto the source itself (a folder dropped on the
//   folder that holds it) always gets a new name: "title - Copy.ext", then
//   "title - Copy (2).ext", ... A folder's name has no extension.
// - A folder is never copied or moved into itself or a folder inside it.
// - Delete with FOF_ALLOWUNDO moves each source to the trash (Trash.h); without it the
//   sources are deleted for good.
// - The operation is never aborted (there is no one to cancel it); Execute's result says
//   whether every item succeeded. Items after a failed one are still tried.

#include "core/WString.h"
#include "core/WStringArray.h"
#include "platform/base/WinTypes.h"

inline constexpr UINT FO_MOVE = 1;
inline constexpr UINT FO_COPY = 2;
inline constexpr UINT FO_DELETE = 3;

inline constexpr UINT FOF_MULTIDESTFILES = 0x0001;
inline constexpr UINT FOF_SILENT = 0x0004;
inline constexpr UINT FOF_RENAMEONCOLLISION = 0x0008;
inline constexpr UINT FOF_NOCONFIRMATION = 0x0010;
inline constexpr UINT FOF_ALLOWUNDO = 0x0040;
inline constexpr UINT FOF_NOCONFIRMMKDIR = 0x0200;

class CShellFileOperation {
public:
    CShellFileOperation(UINT nOperation, HWND hOwner, UINT nFlags);

    void AddSource(const CWString& strPath) { m_aSources.Add(strPath); }
    void AddDestination(const CWString& strPath) { m_aDestinations.Add(strPath); }
    void SetOperation(UINT nOperation) { m_nOperation = nOperation; }
    void SetFlags(UINT nFlags) { m_nFlags = nFlags; }

    // Runs the operation on every source. 1 when every item succeeded and nothing was
    // aborted; *pbAborted tells whether the operation was aborted.
    [[nodiscard]] int Execute(bool* pbAborted = nullptr);
    // After Execute of a copy or move: where each source (in the order added) was to go, under
    // the name a collision gave it; empty for one that had nowhere to go. A failed item may
    // have gone there in part.
    const CWStringArray& GetDestinationsTaken() const { return m_aTaken; }

private:
    // Each sets strTaken to where the source is to go.
    bool DoItem(const CWString& strSource, const CWString& strDestination, CWString& strTaken);
    bool CopyItem(const CWString& strSource, const CWString& strDestination, CWString& strTaken);
    bool MoveItem(const CWString& strSource, const CWString& strDestination, CWString& strTaken);
    bool DeleteItem(const CWString& strSource);
    CWString DestinationFor(int nIndex) const;
    // An existing destination is replaced only without confirmation.
    bool IsReplacing() const { return (m_nFlags & FOF_NOCONFIRMATION) != 0; }
    bool MayWriteTo(const CWString& strDestination) const;
    // The destination to use: a free name where the flags or a copy onto itself ask for one;
    // empty when the source would go inside itself.
    CWString ResolveDestination(const CWString& strSource, const CWString& strDestination) const;

    UINT m_nOperation;
    UINT m_nFlags;
    CWStringArray m_aSources;
    CWStringArray m_aDestinations;
    CWStringArray m_aTaken;
};

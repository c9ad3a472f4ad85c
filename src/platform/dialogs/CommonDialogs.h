#pragma once
// The common dialogs, drawn as our own dialogs from templates in resources/dialogs:
// GetOpenFileNameW / GetSaveFileNameW show a folder's sub-folders and files by filter, a name
// field and the filter list; Enter on a typed name chooses it, a typed folder opens it and a
// typed pattern lists with it. SHBrowseForFolderW shows the shell's folders as a tree that
// fills as it expands. ChooseColorW offers basic and custom colours and red, green and blue values. Modal over the
// owner, usable from the keyboard alone. Thread: the UI thread.

#include "platform/shell/IdList.h"
#include "platform/window/WinUser.h"

// ---- Open and save

typedef UINT_PTR (*LPOFNHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

struct OPENFILENAMEW {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCWSTR lpstrFilter;      // "Desc\0*.x;*.y\0...\0\0" (a '|' separated text is taken too)
    LPWSTR lpstrCustomFilter; // not used
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;    // 1-based; 0 takes the first; set to the filter in use at the end
    LPWSTR lpstrFile;      // in: a proposed name or path; out: the chosen path(s)
    DWORD nMaxFile;        // characters in lpstrFile, with the final zero(s)
    LPWSTR lpstrFileTitle; // out: the chosen file's name (may be null)
    DWORD nMaxFileTitle;
    LPCWSTR lpstrInitialDir;
    LPCWSTR lpstrTitle;
    DWORD Flags;
    WORD nFileOffset;    // out: where the name starts in lpstrFile
    WORD nFileExtension; // out: where the extension starts (after the dot); 0 without one
    LPCWSTR lpstrDefExt; // added, without its dot, to a name typed without an extension
    LPARAM lCustData;
    LPOFNHOOKPROC lpfnHook; // not used
    LPCWSTR lpTemplateName; // not used
    void* pvReserved;
    DWORD dwReserved;
    DWORD FlagsEx;
};
typedef OPENFILENAMEW* LPOPENFILENAMEW;
typedef OPENFILENAMEW OPENFILENAME;

inline constexpr DWORD OFN_READONLY = 0x00000001;
inline constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
inline constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
inline constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
inline constexpr DWORD OFN_ENABLEHOOK = 0x00000020;
inline constexpr DWORD OFN_NOVALIDATE = 0x00000100;
// Several files may be chosen: lpstrFile gets "folder\0name\0name\0\0" (one file: its path\0\0).
inline constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
inline constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
inline constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000; // implies OFN_PATHMUSTEXIST
inline constexpr DWORD OFN_CREATEPROMPT = 0x00002000;
inline constexpr DWORD OFN_NOREADONLYRETURN = 0x00008000;
inline constexpr DWORD OFN_EXPLORER = 0x00080000;
inline constexpr DWORD OFN_NODEREFERENCELINKS = 0x00100000;
inline constexpr DWORD OFN_ENABLESIZING = 0x00800000;
inline constexpr DWORD OFN_DONTADDTORECENT = 0x02000000;
inline constexpr DWORD OFN_FORCESHOWHIDDEN = 0x10000000;

// TRUE when a file was chosen; FALSE when cancelled or on an error (CommDlgExtendedError).
BOOL GetOpenFileNameW(LPOPENFILENAMEW pOfn);
BOOL GetSaveFileNameW(LPOPENFILENAMEW pOfn);
inline BOOL GetOpenFileName(LPOPENFILENAMEW pOfn)
{
    return GetOpenFileNameW(pOfn);
}
inline BOOL GetSaveFileName(LPOPENFILENAMEW pOfn)
{
    return GetSaveFileNameW(pOfn);
}

// Why the last common dialog of the calling thread returned FALSE; 0 after a cancel.
DWORD CommDlgExtendedError();
inline constexpr DWORD CDERR_STRUCTSIZE = 0x0001;
inline constexpr DWORD CDERR_INITIALIZATION = 0x0002;
// The chosen path did not fit: the first WORD of lpstrFile holds the characters needed.
inline constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;
inline constexpr DWORD FNERR_INVALIDFILENAME = 0x3002;

// ---- Browse for folder

typedef int (*BFFCALLBACK)(HWND hDlg, UINT nMessage, LPARAM lParam, LPARAM lpData);

struct BROWSEINFOW {
    HWND hwndOwner;
    PCIDLIST_ABSOLUTE pidlRoot; // the tree's top (null: the desktop's folders)
    LPWSTR pszDisplayName;      // out: the chosen folder's display name, MAX_PATH characters (may be null)
    LPCWSTR lpszTitle;          // the text above the tree
    UINT ulFlags;
    BFFCALLBACK lpfn; // told of BFFM_INITIALIZED and BFFM_SELCHANGED; may send the BFFM_SET* messages
    LPARAM lParam;    // given to lpfn as lpData
    int iImage;
};
typedef BROWSEINFOW* LPBROWSEINFOW;

// Only folders with a file-system path may be chosen (OK is disabled on the others).
inline constexpr UINT BIF_RETURNONLYFSDIRS = 0x0001;
// A field where a folder's name or path may be typed.
inline constexpr UINT BIF_EDITBOX = 0x0010;
inline constexpr UINT BIF_NEWDIALOGSTYLE = 0x0040;
inline constexpr UINT BIF_USENEWUI = BIF_NEWDIALOGSTYLE | BIF_EDITBOX;
inline constexpr UINT BIF_NONEWFOLDERBUTTON = 0x0200;

// Callback messages.
inline constexpr UINT BFFM_INITIALIZED = 1;
inline constexpr UINT BFFM_SELCHANGED = 2; // lParam: the selected folder's absolute list
// Messages to the dialog.
inline constexpr UINT BFFM_ENABLEOK = WM_USER + 101;       // lParam: enable
inline constexpr UINT BFFM_SETSELECTIONW = WM_USER + 103;  // wParam TRUE: lParam a path; FALSE: a list
inline constexpr UINT BFFM_SETSTATUSTEXTW = WM_USER + 104; // lParam: the text under the title
inline constexpr UINT BFFM_SETSELECTION = BFFM_SETSELECTIONW;

// The chosen folder's absolute list (free it with ILFree or CoTaskMemFree); null when cancelled.
PIDLIST_ABSOLUTE SHBrowseForFolderW(LPBROWSEINFOW pBrowseInfo);
inline PIDLIST_ABSOLUTE SHBrowseForFolder(LPBROWSEINFOW pBrowseInfo)
{
    return SHBrowseForFolderW(pBrowseInfo);
}

// ---- Colour

typedef UINT_PTR (*LPCCHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

struct CHOOSECOLORW {
    DWORD lStructSize;
    HWND hwndOwner;
    HWND hInstance;
    COLORREF rgbResult;     // in with CC_RGBINIT: the colour shown first; out: the chosen colour
    COLORREF* lpCustColors; // the 16 custom colours, kept by the caller and updated by the dialog
    DWORD Flags;
    LPARAM lCustData;
    LPCCHOOKPROC lpfnHook;  // not used
    LPCWSTR lpTemplateName; // not used
};
typedef CHOOSECOLORW* LPCHOOSECOLORW;

inline constexpr DWORD CC_RGBINIT = 0x00000001;
inline constexpr DWORD CC_FULLOPEN = 0x00000002; // the custom part is always shown here
inline constexpr DWORD CC_PREVENTFULLOPEN = 0x00000004;
inline constexpr DWORD CC_SOLIDCOLOR = 0x00000080;
inline constexpr DWORD CC_ANYCOLOR = 0x00000100;

// TRUE with rgbResult set when a colour was chosen; the custom colours are written back on OK.
BOOL ChooseColorW(LPCHOOSECOLORW pChooseColor);
inline BOOL ChooseColor(LPCHOOSECOLORW pChooseColor)
{
    return ChooseColorW(pChooseColor);
}

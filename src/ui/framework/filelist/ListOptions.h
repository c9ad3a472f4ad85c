#pragma once
// CListOptions: what the owning view decides about its file list: which settings keys the
// list keeps its view properties under, what the user may do in it and how it fills. The view
// makes one and hands it to the list; the list reads it, never writes it.
// Thread: the UI thread.

#include "core/WString.h"

class CListOptions {
public:
    // Defaults of a library view; "show missing files" follows the general UI option 34.
    CListOptions();

    // The key of the plain view properties ("Columns", "List Mode").
    const CWString& GetListKey() const { return m_strListKey; }
    // The key of the per-view state (scroll, selection): its own text, else the list key.
    const CWString& GetViewStateKey() const { return m_strViewStateKey.IsEmpty() ? m_strListKey : m_strViewStateKey; }

    bool m_bSequenceColumnOff = false;
    bool m_bNoColumnAutosize = false;
    int m_nDefaultAutosizeMode = 0;
    bool m_bAutosizeWithoutGeneralOption = false;
    bool m_bForceDetails = false;
    // Columns saved, list modes and view options offered.
    bool m_bViewCustomisable = true;
    bool m_bEditingAllowed = true;
    bool m_bShowMissingFiles;
    bool m_bMarkFilesNotInLibrary = true;
    bool m_bAutosizeCommandDisabled = false;
    bool m_bAlbumModeAllowed = false;
    bool m_bResetColumnsAtInsertion = true;
    int m_nAutosizeSampleRows = 50;
    bool m_bRemovingAllowed = true;
    bool m_bColumnMenuOnHeader = true;
    bool m_bOpeningAllowed = true;
    bool m_bClipboardAllowed = true;
    int m_nLookAheadRadius = 512;
    bool m_bLoadingAllowed = true;
    CWString m_strLeadingColumn;
    CWString m_strListKey = u"List";
    CWString m_strViewStateKey;
    bool m_bReloadOnUpdate = false;
    bool m_bFocusOnFill = true;
    bool m_bExposedToCommands = true;
    // The loader is waited for without the 25 ms limit.
    bool m_bWaitForLoader = false;
    bool m_bScrollByItem = true;
};

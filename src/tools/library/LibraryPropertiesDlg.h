#pragma once
// CLibraryPropertiesDlg ("Library Properties"): the name and location of a library (a folder
// or a library server's "d01o://host:port"), with a folder browser, and for a new library the
// local library to copy ("Clone from:"). OK refuses an empty name or location, a remote library
// made local, the shared data folder itself, a location too short, and a new location that
// another library has.
// Thread: the UI thread.

#include "platform/afx/Dialog.h"
#include "tools/library/LibraryManagerDlg.h"

inline constexpr UINT kLibraryPropertiesDlgId = 7048;
inline constexpr int kLibraryPropertiesNameId = 1950;
inline constexpr int kLibraryPropertiesLocationId = 1951;
inline constexpr int kLibraryPropertiesBrowseId = 1952;
inline constexpr int kLibraryPropertiesCloneId = 1953;
inline constexpr int kLibraryPropertiesExampleId = 1954;
inline constexpr int kLibraryPropertiesCloneLabelId = 1955;

class CLibraryPropertiesDlg : public CDialog {
public:
    CLibraryPropertiesDlg(SLibraryProperties& properties, CWnd* pParentWnd = nullptr);

    BOOL OnInitDialog() override;
    BOOL OnCmdMsg(UINT nID, int nCode) override;
    void OnOK() override;

private:
    // The refusal of the normalised location, or null.
    const char16_t* CheckLocation(const CWString& strName, const CWString& strLocation) const;

    SLibraryProperties& m_properties;
};

// Runs the dialog over the owner; true on OK with the properties filled in.
bool RunLibraryPropertiesDialog(HWND hOwner, SLibraryProperties& properties);

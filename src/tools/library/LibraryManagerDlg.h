#pragma once
// CLibraryManagerDlg ("Media Libraries"): the user's libraries by name and location, the current
// one marked by its picture; Add (optionally a copy of another library: its "zrd" and "xml"
// files and a "Clone.flg" naming the source), Edit, Delete and Load. The object also keeps the
// current library's folder for start-up and the library commands, which make it without
// showing it: "Library Directory" of the preferences holds that folder.
// The Library Properties dialog that Add and Edit open can be replaced (tests).
// Thread: the UI thread.

#include <functional>

#include "core/WString.h"
#include "core/WStringArray.h"
#include "platform/afx/Dialog.h"
#include "platform/gdi/WinGdi.h"

inline constexpr UINT kLibraryManagerDlgId = 7047;
inline constexpr int kLibraryManagerListId = 1512;
inline constexpr int kLibraryManagerAddId = 1122;
inline constexpr int kLibraryManagerEditId = 1402;
inline constexpr int kLibraryManagerDeleteId = 1242;

inline constexpr char16_t kLibraryDirectorySetting[] = u"Library Directory";
inline constexpr char16_t kLibraryNameSetting[] = u"Library Name";
inline constexpr char16_t kCloneFlagFile[] = u"Clone.flg";

// What the Library Properties dialog edits. astrCloneChoices lists the libraries a new one may
// copy (empty when editing); strCloneFrom is the chosen one, empty for none.
struct SLibraryProperties {
    CWString strName;
    CWString strLocation;
    // The local libraries a new one may copy.
    CWStringArray astrCloneChoices;
    CWString strCloneFrom;
    // A new library, or a library server's: the location may be typed (and is checked as new).
    bool bLocationEditable = true;
    // A library server's library: it stays one, and has no folder to browse for.
    bool bRemote = false;
};
// Shows the properties for editing; true on OK.
using LibraryPropertiesPrompt = std::function<bool(HWND hOwner, SLibraryProperties& properties)>;
// Replaces the dialog (an empty function restores it); returns the previous one.
LibraryPropertiesPrompt SetLibraryPropertiesPrompt(LibraryPropertiesPrompt fnPrompt);

class CLibraryManagerDlg : public CDialog {
public:
    // Takes the current folder from "Library Directory"; an empty or unwritable one becomes
    // the default library folder, which is written back.
    explicit CLibraryManagerDlg(CWnd* pParentWnd = nullptr);
    ~CLibraryManagerDlg() override;

    const CWString& GetCurrentFolder() const { return m_strCurrentFolder; }
    // The current folder for an empty name, else the listed location of that name (stored
    // form); empty when the list has no such library.
    CWString GetLibraryLocation(const CWString& strName) const;
    // Makes the named library's folder the current one (creating it when missing) and, with
    // bSave, stores "Library Name" and "Library Directory". A folder that cannot be made is
    // reported and changes nothing. Returns the current folder.
    CWString SelectLibrary(const CWString& strName, bool bSave);
    // The listed name of the location; with bCreate an unlisted location is listed as
    // "Default" (numbered on when that name is taken).
    CWString GetLibraryName(const CWString& strLocation, bool bCreate);

    BOOL OnInitDialog() override;
    BOOL OnCmdMsg(UINT nID, int nCode) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    // Load.
    void OnOK() override;

private:
    void FillList();
    // The first selected row, -1 for none.
    int GetSelectedRow() const;
    CWString GetRowText(int nRow, int nColumn) const;
    // The stored location of a row, read back from its shown text.
    CWString GetRowLocation(int nRow) const;
    void AppendRow(const CWString& strName, const CWString& strLocation);
    void SetRowTexts(int nRow, const CWString& strName, const CWString& strLocation);
    void SaveList();
    void OnAdd();
    void OnEdit();
    void OnDelete();

    CWString m_strCurrentFolder;
    HIMAGELIST m_hImages = nullptr;
};

// Makes the listed library of that name the one "Library Directory" names; 0 when the list
// has no such library.
int SelectLibraryByName(const CWString& strName);
// Copies the "zrd" and "xml" files of the source library folder into the target folder and
// leaves "Clone.flg" there holding the source folder. Failed copies are skipped.
void CloneLibraryFiles(const CWString& strSourceFolder, const CWString& strTargetFolder);

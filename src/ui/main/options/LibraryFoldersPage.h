#pragma once
// CPropertiesLibraryFoldersDlg: the "Library & Folders" page. Under "Auto-Import Folders" it
// lists the current library's auto-import folders (sorted), each with "Settings For This
// Folder..." and "Remove Folder", and "Add Folder..."; both open the import control's
// "Auto-Import Folder" dialog. A folder inside another listed folder is dropped. Its "Options"
// group holds the six auto-import options. With product option 27 or 138 the "Library Server
// Conversion" group chooses whether and with which encoder audio sent to the library server's
// clients is converted. The command "Manage Library Fields..." runs the Manage Library Fields
// dialog over the current library. Changes stay on the page until OK stores them and restarts
// the auto-import as its setting says; Cancel drops them.
// Rows are joined with U+0001: a Linux folder name may hold any other character, "|" and "\"
// included, and each folder is one row label.
// The page made without a window holds the library server's conversion for the playback zones
// (GetLibraryServerConversion).
// Thread: the UI thread.

#include <array>
#include <memory>
#include <vector>

#include "core/PropertyObject.h"
#include "ui/main/options/OptionsPage.h"

class CSynchronizeDatabase;
class IOptionsEncoderSection;

inline constexpr char16_t kManageLibraryFieldsRow[] = u"Manage Library Fields...";
inline constexpr char16_t kAutoImportFoldersGroup[] = u"Auto-Import Folders";
inline constexpr char16_t kAddWatchFolderRow[] = u"Add Folder...";
inline constexpr char16_t kWatchFolderSettingsEntry[] = u"Settings For This Folder...";
inline constexpr char16_t kRemoveWatchFolderEntry[] = u"Remove Folder";
inline constexpr char16_t kAutoImportOptionsGroup[] = u"Options";
inline constexpr char16_t kLibraryServerConversionGroup[] = u"Library Server Conversion";
inline constexpr char16_t kLibraryServerSection[] = u"Library Server";
inline constexpr char16_t kLibraryFoldersSeparator[] = u"\x0001";
inline constexpr int kLibrarySettingsHelpTopic = 19;

// The library server's conversion of one file type.
struct SLibraryServerConversion {
    bool bConvert = false;
    CWString strEncoder;
    CWString strSettings;
    CWString strExtension;
    // "?codec=<encoder>&settings=<settings>", both URL-encoded; empty without conversion.
    CWString MakeQuery() const;
};

class CPropertiesLibraryFoldersDlg : public CPropertiesBaseDlg {
public:
    // One auto-import option row: label, setting name, default.
    struct SImportOption {
        const char16_t* pszLabel;
        const char16_t* pszSetting;
        int nDefault;
        // The product option the row needs; -1 for none.
        int nProductOption;
    };
    static constexpr int kImportOptionCount = 6;

    // pImport null: the import control of the tools core, made on first use.
    explicit CPropertiesLibraryFoldersDlg(CSynchronizeDatabase* pImport = nullptr);
    ~CPropertiesLibraryFoldersDlg() override;
    const char* GetTypeName() const override { return "CPropertiesLibraryFoldersDlg"; }

    void OnInitialize() override;
    void OnHelp() override;
    int OnOK(WPARAM wParam, LPARAM lParam) override;
    int OnOptionsTreeCtrlEvent(int nEvent, const CWString& strPath) override;

    // The auto-import entries as the page holds them.
    const std::vector<CPropertyObject>& GetWatchFolders() const { return m_aWatchFolders; }
    // The option values as the page holds them, in the order of GetImportOptions.
    const std::array<int, kImportOptionCount>& GetImportValues() const { return m_anImportValues; }
    static const std::array<SImportOption, kImportOptionCount>& GetImportOptions();
    // The row path of a label under the "Auto-Import Folders" group (strSub: a group under it).
    static CWString FolderGroupPath(const CWString& strRow, const CWString& strSub = CWString());
    static CWString ServerGroupPath(const CWString& strRow);

    SLibraryServerConversion GetLibraryServerConversion(const CWString& strFileType) const;

private:
    static bool HasServerConversion();
    void LoadOptions();
    // Copies the rows' values into the members; with bStore also writes them.
    void SaveOptions(bool bStore);
    void AddWatchFolder();
    void OnWatchFolderEntry(const CWString& strPath);
    // Drops nested folders, keeps the rows' values and fills the rows again.
    void Rebuild();
    void ConfigureServerEncoder();
    void OpenManageLibraryFields();
    // Null without the tools core or its maker.
    CSynchronizeDatabase* GetImportControl() const;

    CSynchronizeDatabase* m_pImport;
    std::vector<CPropertyObject> m_aWatchFolders;
    std::array<int, kImportOptionCount> m_anImportValues{};
    std::unique_ptr<IOptionsEncoderSection> m_spServerEncoders;
};

#include "tools/library/ScriptedRenameDialog.h"

#include <memory>
#include <utility>

#include "library/storage/MediaFile.h"
#include "system/files/PathText.h"
#include "system/log/LogScope.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "tools/library/LibraryToolDialogs.h"
#include "tools/library/LibraryTools.h"

namespace {

// Answers OK at once with its action; each file keeps its name and goes to the base path.
class CScriptedRenameDialog final : public IRenameFilesDialog {
public:
    CScriptedRenameDialog(int nAction, CWString strBasePath) : m_nAction(nAction), m_strBasePath(std::move(strBasePath))
    {
    }
    bool DoModal(HWND) override
    {
        LogLine(eLogGeneral, u"CScriptedRenameDialog::DoModal", u"Action %d to %s", m_nAction, m_strBasePath);
        return m_strBasePath.IsNotEmpty();
    }
    int GetAction() override { return m_nAction; }
    void BuildNewPath(CWString& strPath, CMediaFile*, const CWString&) override
    {
        strPath = EnsureTrailingBackslash(m_strBasePath, u'/') + GetPathFileName(strPath);
    }

private:
    int m_nAction;
    CWString m_strBasePath;
};

} // namespace

void InstallScriptedRenameDialog(int nAction)
{
    SLibraryToolDialogs dialogs = GetLibraryToolDialogs();
    dialogs.fnRenameFiles = [nAction](const CMediaInfoArray&) -> std::unique_ptr<IRenameFilesDialog> {
        // Read when the tool runs, as the dialog reads its settings when it opens.
        CSettingsKey key;
        const CWString strBasePath = key.Open(kPreferencesKeyName) ? key.ReadString(u"Rename From Info - Base Path")
                                                                   : CWString();
        return std::make_unique<CScriptedRenameDialog>(nAction, strBasePath);
    };
    SetLibraryToolDialogs(std::move(dialogs));
}

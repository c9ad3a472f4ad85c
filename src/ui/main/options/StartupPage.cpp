#include "ui/main/options/StartupPage.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>

#include "platform/shell/KnownFolders.h"
#include "system/files/PathText.h"
#include "system/folders/Folders.h"
#include "system/log/LogScope.h"
#include "system/net/HelpTopics.h"
#include "system/settings/SettingsHelper.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"
#include "ui/main/uicore/UIModes.h"

namespace {

constexpr char16_t kStartupInterfaceGroup[] = u"Startup Interface";
constexpr char16_t kStartupActionsGroup[] = u"Startup Actions";
constexpr char16_t kStartupVolumeGroup[] = u"Startup Volume";
constexpr char16_t kStartupSessionGroup[] = u"Windows Startup";
constexpr int kStartupModeSetting = 11;
constexpr int kStartupSplashSetting = 13;
constexpr int kStartupCheckVersionSetting = 0;
constexpr int kStartupStartPlaybackSetting = 14;
constexpr int kStartupOptimizeVolumeSetting = 15;
constexpr int kStartupSetVolumeSetting = 16;
constexpr int kStartupRunModeSetting = 21;
constexpr int kStartupModeOption = 58;
constexpr int kStartupSplashOptionA = 61;
constexpr int kStartupSplashOptionB = 60;
constexpr int kStartupServerOption = 27;
constexpr int kStartupBaseModeCount = 4;

// A product name as one file name: no folder separators, never "." or "..".
CWString StartupAutostartTitle(const CWString& strName)
{
    CWString strTitle = strName;
    strTitle.Replace(u"/", u"_");
    if (strTitle.IsEmpty() || strTitle == u"." || strTitle == u"..")
        return u"halvora";
    return strTitle;
}

// The program as the desktop's Exec line names it: the path quoted, with the characters that
// quoting keeps special escaped.
CWString StartupQuotedExec(const CWString& strPath)
{
    CWString strQuoted = u"\"";
    for (char16_t ch : strPath.View()) {
        if (ch == u'"' || ch == u'`' || ch == u'$' || ch == u'\\')
            strQuoted += u"\\\\";
        if (ch == u'%')
            strQuoted += u"%";
        strQuoted += CWString(std::u16string(1, ch));
    }
    return strQuoted + u"\"";
}

CWString StartupProgramPath()
{
    CProductInfo* pInfo = GetProductInfo(1);
    const CWString strFile = pInfo ? CWString(pInfo->GetProgramFileName()) : CWString();
    if (strFile.IsNotEmpty())
        return GetInstallFolder() + u"/" + strFile;
    char szPath[4096] = {};
    const ssize_t nLength = readlink("/proc/self/exe", szPath, sizeof(szPath) - 1);
    return nLength > 0 ? CWString::FromUtf8(std::string(szPath, static_cast<size_t>(nLength))) : CWString();
}

} // namespace

CWString CPropertiesStartupDlg::Path(const char16_t* pszGroup, const CWString& strLabel)
{
    return Translate(pszGroup) + u"\\" + strLabel;
}

CWString CPropertiesStartupDlg::GetAutostartPath(const CWString& strName)
{
    return CWString::FromUtf8(GetXdgBaseFolderUtf8(EXdgBase::Config)) + u"autostart/" + StartupAutostartTitle(strName) +
           u".desktop";
}

CPropertiesStartupDlg::CPropertiesStartupDlg()
{
    LoadOptions();
}

void CPropertiesStartupDlg::OnInitialize()
{
    CPropertiesBaseDlg::OnInitialize();
    LoadOptions();
    GetRows().LoadRows(nullptr, nullptr);
}

void CPropertiesStartupDlg::OnHelp()
{
    (void)OpenHelpTopic(kStartupHelpTopic);
}

void CPropertiesStartupDlg::LoadModeList()
{
    m_anModeValues = {kStartupLastExitMode};
    m_astrModeNames.RemoveAll();
    m_astrModeNames.Add(Translate(u"Last Exit View"));
    for (int nMode = 0; nMode < kStartupBaseModeCount; ++nMode) {
        m_anModeValues.push_back(nMode);
        m_astrModeNames.Add(GetUIModeName(nMode));
    }
}

void CPropertiesStartupDlg::LoadOptions()
{
    VXPropertyList& rows = GetRows();
    rows.ClearRows();
    for (const char16_t* pszGroup :
         {kStartupInterfaceGroup, kStartupActionsGroup, kStartupVolumeGroup, kStartupSessionGroup})
        (void)rows.AddGroupRows(Translate(pszGroup) + u"\\", 0);
    LoadModeList();
    if (GetProductOption(kStartupModeOption)) {
        const int nStored = GetSettingsHelper().GetInt(kStartupModeSetting);
        auto it = std::find(m_anModeValues.begin(), m_anModeValues.end(), nStored);
        if (it == m_anModeValues.end())
            it = std::find(m_anModeValues.begin(), m_anModeValues.end(), 0);
        const int nIndex = it == m_anModeValues.end() ? -1 : static_cast<int>(it - m_anModeValues.begin());
        (void)rows.AddNumberRow(Path(kStartupInterfaceGroup, Translate(u"Mode")), nIndex, m_astrModeNames.Join(u"|"),
                                nullptr, 1);
    }
    if (GetProductOption(kStartupSplashOptionA) && GetProductOption(kStartupSplashOptionB))
        (void)rows.AddChoiceSettingRow(Path(kStartupInterfaceGroup, Translate(u"Show splash screen")),
                                       kStartupSplashSetting, CWString());
    (void)rows.AddCheckEditSettingRow(Path(kStartupActionsGroup, Translate(u"Check for updates every: %s days")),
                                      kStartupCheckVersionSetting, 1);
    (void)rows.AddChoiceSettingRow(Path(kStartupActionsGroup, Translate(u"Start playing current playlist")),
                                   kStartupStartPlaybackSetting, CWString());
    (void)rows.AddChoiceSettingRow(Path(kStartupVolumeGroup, Translate(u"Optimize volume for best sound quality")),
                                   kStartupOptimizeVolumeSetting, CWString());
    // The row puts its text in place of "%s" and shows the rest as it stands: one "%".
    (void)rows.AddCheckEditSettingRow(Path(kStartupVolumeGroup, Translate(u"Set volume to") + u": %s%"),
                                      kStartupSetVolumeSetting, 0);
    const CWString strProduct = GetProductDisplayName();
    CWStringArray aRunModes;
    aRunModes.Add(Translate(u"Nothing"));
    aRunModes.Add(strProduct);
    if (GetProductOption(kStartupServerOption)) {
        aRunModes.Add(Translate(u"Quillon (allows library sharing, television recording, etc.)"));
        aRunModes.Add(CWString::FormatNew(Translate(u"%s and Quillon").GetString(), strProduct));
    }
    (void)rows.AddChoiceSettingRow(Path(kStartupSessionGroup, Translate(u"Run on Windows startup")),
                                   kStartupRunModeSetting, aRunModes.Join(u"|"));
    rows.RemoveEmptyGroups();
}

int CPropertiesStartupDlg::OnOK(WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    VXPropertyList& rows = GetRows();
    rows.SaveBoundSettings();
    const CWString strModePath = Path(kStartupInterfaceGroup, Translate(u"Mode"));
    if (rows.FindRowByPath(strModePath)) {
        const int nIndex = rows.GetRowValueNumber(strModePath);
        const bool bListed = nIndex >= 0 && nIndex < static_cast<int>(m_anModeValues.size());
        (void)GetSettingsHelper().SetInt(kStartupModeSetting,
                                         bListed ? m_anModeValues[static_cast<size_t>(nIndex)] : 0);
    }
    WriteAutostart(rows.GetRowValueNumber(Path(kStartupSessionGroup, Translate(u"Run on Windows startup"))));
    return 1;
}

void CPropertiesStartupDlg::WriteAutostart(int nRunMode) const
{
    CLogScope scope(eLogGeneral, u"CPropertiesStartupDlg::WriteAutostart");
    const CWString strProduct = GetProductDisplayName();
    for (const CWString& strName : {strProduct, CWString::FormatNew(u"%s Quillon", strProduct)}) {
        if (::unlink(GetAutostartPath(strName).ToUtf8().c_str()) != 0 && errno != ENOENT)
            scope.Log(u"The autostart entry %s could not be removed", GetAutostartPath(strName));
    }
    if (nRunMode == 0)
        return;
    const CWString strPath = GetAutostartPath(strProduct);
    if (!CreateFolderTreeUtf8(GetPathFolder(strPath).ToUtf8())) {
        scope.Log(u"No autostart folder for %s", strPath);
        return;
    }
    std::ofstream file(strPath.ToUtf8(), std::ios::binary | std::ios::trunc);
    file << "[Desktop Entry]\nType=Application\nName=" << strProduct.ToUtf8()
         << "\nExec=" << StartupQuotedExec(StartupProgramPath()).ToUtf8() << " /Boot\nX-GNOME-Autostart-enabled=true\n";
    if (!file.good())
        scope.Log(u"The autostart entry %s could not be written", strPath);
}

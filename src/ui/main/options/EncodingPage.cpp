/*
 * Shows the encoder settings of one purpose as property rows and writes them back. LoadOptions
 * makes the section object for the current purpose and fills the rows from it; SaveOptions copies
 * the rows into that section and saves it. Row events arrive as translated paths, so a row is
 * recognised by building its path again with the helper that added it. A newly chosen encoder goes
 * to the section at once and is then checked. On a change of purpose the old one must be saved
 * before the index moves, since the key, the section and the set of rows all hang on it.
 */
#include "ui/main/options/EncodingPage.h"

#include <algorithm>

#include "core/NumberText.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogScope.h"
#include "system/net/HelpTopics.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"
#include "ui/main/options/OptionsEncoders.h"

namespace {

// The group and row texts serve both as translation keys and as parts of the row paths. Changing
// one changes the path under which its row is added, read and compared.
constexpr char16_t kEncEncoderGroup[] = u"Encoder";
constexpr char16_t kEncOptionsGroup[] = u"Options";
constexpr char16_t kEncEncoderRow[] = u"Encoder";
constexpr char16_t kEncSettingsRow[] = u"Encoder settings...";
constexpr char16_t kEncNormalizeRow[] = u"Normalize to %s% before encoding";
constexpr char16_t kEncDeleteWaveRow[] = u"Delete temporary wave files when encoding is done";
constexpr char16_t kEncSimultaneousRow[] = u"Record and encode simultaneously";
constexpr char16_t kEncPurposeRow[] = u"Encoding for";
// Unlike the labels, these keys are not translated: they are compared with GetPurposeKey and
// passed on to choose the settings section.
constexpr char16_t kEncConversionKey[] = u"File Conversion";
constexpr char16_t kEncRecordingKey[] = u"Recording";

// Packs the tick and the text into the single value that a check-and-edit row takes: first the
// tick as 1 or 0, then the text, both counted.
CWString CheckEditValue(int bChecked, const CWString& strText)
{
    CWString strValue;
    strValue.AppendCountedInt(bChecked ? 1 : 0);
    strValue.AppendCountedToken(strText.View());
    return strValue;
}

// Accepts one to nine digits and nothing else, so "-5", "5.5" and an empty text fail. Nine digits
// give at most 999999999, which fits an int, so the cast in SaveOptions cannot overflow.
bool IsDecimal(const CWString& strText)
{
    if (strText.IsEmpty() || strText.GetLength() > 9)
        return false;
    for (int i = 0; i < strText.GetLength(); ++i) {
        if (strText[i] < u'0' || strText[i] > u'9')
            return false;
    }
    return true;
}

} // namespace

CWString CPropertiesEncodingDlg::RowPath(const char16_t* pszGroup, const char16_t* pszLabel)
{
    return Translate(pszGroup) + u"\\" + Translate(pszLabel);
}

// The purpose row stands outside the groups, so its path is the bare label without a backslash.
CWString CPropertiesEncodingDlg::PurposePath()
{
    return Translate(kEncPurposeRow);
}

CPropertiesEncodingDlg::CPropertiesEncodingDlg(const CWString& strStartPurpose)
{
    for (const char16_t* pszName : {u"CD Ripping", u"File Conversion", u"Sound Recorder"})
        m_astrPurposeNames.Add(Translate(pszName));
    // The two arrays run in parallel: the position in the shown choices is the index of the key.
    // "Sound Recorder" at position 2, for example, selects "Recording".
    for (const char16_t* pszKey : {u"Ripping", kEncConversionKey, kEncRecordingKey})
        m_astrPurposeKeys.Add(pszKey);
    // The start purpose is compared with the translated names; when nothing matches, m_nPurpose
    // stays 0.
    for (int i = 0; i < m_astrPurposeNames.GetCount(); ++i) {
        if (m_astrPurposeNames[i] == strStartPurpose)
            m_nPurpose = i;
    }
}

CPropertiesEncodingDlg::~CPropertiesEncodingDlg() = default;

CWString CPropertiesEncodingDlg::GetPurposeKey() const
{
    return m_astrPurposeKeys[m_nPurpose];
}

void CPropertiesEncodingDlg::OnInitialize()
{
    CPropertiesBaseDlg::OnInitialize();
    LoadOptions(true);
}

void CPropertiesEncodingDlg::OnHelp()
{
    (void)OpenHelpTopic(kEncodingSettingsHelpTopic);
}

// Rebuilds the rows from scratch, because their number differs by purpose: conversion has no
// options group, and the recorder has one row more than ripping. Without a section the encoder
// list is empty and the options are left out.
void CPropertiesEncodingDlg::LoadOptions(bool bCheck)
{
    const CWString strKey = GetPurposeKey();
    const bool bConversion = strKey == kEncConversionKey;
    const bool bRecording = strKey == kEncRecordingKey;
    // The former section is destroyed here, so whatever it should keep must have been saved
    // before.
    m_spEncoders = MakeOptionsEncoderSection(strKey);
    VXPropertyList& rows = GetRows();
    rows.ClearRows();
    (void)rows.AddNumberRow(PurposePath(), m_nPurpose, m_astrPurposeNames.Join(u"|"), nullptr, 1);
    (void)rows.AddGroupRows(Translate(kEncEncoderGroup) + u"\\", 0);
    CWStringArray astrNames;
    int nChosen = 0;
    if (m_spEncoders) {
        for (const CWString& strName : m_spEncoders->GetEncoderNames())
            astrNames.Add(strName);
        // A negative index means that no encoder is current. The row then shows the first one,
        // while CheckSelectedEncoder still sees the negative index and falls back.
        nChosen = std::max(0, m_spEncoders->GetCurrentIndex());
    }
    (void)rows.AddNumberRow(RowPath(kEncEncoderGroup, kEncEncoderRow), nChosen, astrNames.Join(u"|"), nullptr, 1);
    (void)rows.AddCommandRow(RowPath(kEncEncoderGroup, kEncSettingsRow));
    if (!bConversion && m_spEncoders) {
        (void)rows.AddCheckEditRow(RowPath(kEncOptionsGroup, kEncNormalizeRow), m_spEncoders->GetNormalize() ? 1 : 0,
                                   IntToText(m_spEncoders->GetNormalizeLevel()));
        (void)rows.AddRow(CWString(), RowPath(kEncOptionsGroup, kEncDeleteWaveRow),
                          IntToText(m_spEncoders->GetDeleteWaveFiles() ? 1 : 0));
        if (bRecording)
            (void)rows.AddRow(CWString(), RowPath(kEncOptionsGroup, kEncSimultaneousRow),
                              IntToText(m_spEncoders->GetEffectiveSimultaneous() ? 1 : 0));
    }
    rows.LoadRows(nullptr, nullptr);
    if (!bConversion)
        CheckNormalization();
    if (bCheck)
        CheckSelectedEncoder();
}

LRESULT CPropertiesEncodingDlg::WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (nMessage == WM_HVCOMMAND && wParam == static_cast<WPARAM>(HVC_ENCODER_CONFIGURED)) {
        ReloadEncoderRows();
        return 1;
    }
    return CPropertiesBaseDlg::WindowProc(nMessage, wParam, lParam);
}

// Changes the values in place instead of calling LoadOptions, so edits of the other rows that are
// not yet saved survive.
void CPropertiesEncodingDlg::ReloadEncoderRows()
{
    if (!m_spEncoders)
        return;
    VXPropertyList& rows = GetRows();
    rows.SetRowValueNumber(RowPath(kEncEncoderGroup, kEncEncoderRow), std::max(0, m_spEncoders->GetCurrentIndex()), 1);
    if (GetPurposeKey() == kEncRecordingKey)
        rows.SetRowValueNumber(RowPath(kEncOptionsGroup, kEncSimultaneousRow),
                               m_spEncoders->GetEffectiveSimultaneous() ? 1 : 0, 1);
}

void CPropertiesEncodingDlg::TakeChosenEncoder()
{
    if (m_spEncoders)
        m_spEncoders->SetCurrentIndex(GetRows().GetRowValueNumber(RowPath(kEncEncoderGroup, kEncEncoderRow)));
}

void CPropertiesEncodingDlg::SaveOptions()
{
    if (!m_spEncoders)
        return;
    VXPropertyList& rows = GetRows();
    TakeChosenEncoder();
    const CWString strKey = GetPurposeKey();
    // Mirrors the conditions of LoadOptions, so that rows are read just for the purposes that have
    // them.
    if (strKey != kEncConversionKey) {
        int bChecked = 0;
        CWString strLevel;
        (void)rows.GetCheckEditValue(RowPath(kEncOptionsGroup, kEncNormalizeRow), bChecked, strLevel);
        // A level that is no number keeps the stored one; it is a percentage.
        int nLevel = m_spEncoders->GetNormalizeLevel();
        // "250" is stored as 100 and "0" as 1, while "abc" leaves the level as it was.
        if (IsDecimal(strLevel))
            nLevel = std::clamp(static_cast<int>(TextToInt64(strLevel)), 1, 100);
        m_spEncoders->SetNormalize(bChecked != 0, nLevel);
        m_spEncoders->SetDeleteWaveFiles(rows.GetRowValueNumber(RowPath(kEncOptionsGroup, kEncDeleteWaveRow)) != 0);
    }
    if (strKey == kEncRecordingKey)
        m_spEncoders->SetSimultaneous(rows.GetRowValueNumber(RowPath(kEncOptionsGroup, kEncSimultaneousRow)) != 0);
    m_spEncoders->Save();
}

int CPropertiesEncodingDlg::OnOK(WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    CLogScope scope(eLogEncoders, u"CPropertiesEncodingDlg::OnOK");
    SaveOptions();
    return 1;
}

void CPropertiesEncodingDlg::CheckSelectedEncoder()
{
    // A row event that arrives while Configure is running could lead back here; the flag stops a
    // second Configure from starting inside the first.
    if (m_bChecking || !m_spEncoders)
        return;
    // The index is tested first, so that readiness is asked about only when there is a current
    // encoder.
    if (m_spEncoders->GetCurrentIndex() >= 0 && m_spEncoders->IsCurrentReady()) {
        m_bChecking = true;
        if (m_spEncoders->GetConfigurableLevel() == 2)
            (void)m_spEncoders->Configure(GetHwnd());
        m_bChecking = false;
        return;
    }
    LogLine(eLogEncoders, u"CPropertiesEncodingDlg::CheckSelectedEncoder", u"Falling back to %s",
            CWString(kDefaultEncoderName));
    // The section is changed before the row, because the row takes its new position from the
    // section.
    m_spEncoders->SelectEncoder(kDefaultEncoderName);
    GetRows().SetRowValueNumber(RowPath(kEncEncoderGroup, kEncEncoderRow), std::max(0, m_spEncoders->GetCurrentIndex()),
                                1);
    ShowMessageBox(Translate(u"There was a problem loading the selected encoder.\r\n\r\n") +
                       Translate(u"The default encoder has been automatically selected."),
                   Translate(u"Information"));
}

void CPropertiesEncodingDlg::CheckNormalization()
{
    VXPropertyList& rows = GetRows();
    int bChecked = 0;
    CWString strLevel;
    (void)rows.GetCheckEditValue(RowPath(kEncOptionsGroup, kEncNormalizeRow), bChecked, strLevel);
    if (!bChecked || rows.GetRowValueNumber(RowPath(kEncOptionsGroup, kEncSimultaneousRow)) == 0)
        return;
    // The typed level is kept and just the tick is removed. This happens before the box opens, so
    // a change event during the box finds no tick and shows no second warning.
    rows.SetRowValueText(RowPath(kEncOptionsGroup, kEncNormalizeRow), CheckEditValue(0, strLevel), 1);
    ShowMessageBox(Translate(u"Normalization is not possible when doing simultaneous encoding.\n\n") +
                       Translate(u"If you want to do normalization, please disable simultaneous encoding first."),
                   Translate(u"Warning"));
}

int CPropertiesEncodingDlg::OnOptionsTreeCtrlEvent(int nEvent, const CWString& strPath)
{
    if (nEvent == kVXPropertyNoticeCommand) {
        if (strPath.CompareNoCase(RowPath(kEncEncoderGroup, kEncSettingsRow).View()) == 0 && m_spEncoders) {
            // The shown choice is taken over first, so that Configure works on the encoder the
            // user sees.
            TakeChosenEncoder();
            if (!m_spEncoders->Configure(GetHwnd()))
                ShowInformationBox(u"The current encoder is not configurable.");
        }
        return 1;
    }
    if (nEvent != kVXPropertyNoticeChanged)
        return 1;
    if (strPath.CompareNoCase(PurposePath().View()) == 0) {
        const int nPurpose = GetRows().GetRowValueNumber(strPath);
        if (nPurpose >= 0 && nPurpose < m_astrPurposeKeys.GetCount() && nPurpose != m_nPurpose) {
            // Must run before m_nPurpose changes. Going from ripping (0) to conversion (1) with
            // the index moved first, the key would already be "File Conversion" and the
            // normalisation of ripping would not be saved.
            SaveOptions();
            m_nPurpose = nPurpose;
            LoadOptions(true);
        }
    } else if (strPath.CompareNoCase(RowPath(kEncEncoderGroup, kEncEncoderRow).View()) == 0) {
        TakeChosenEncoder();
        CheckSelectedEncoder();
    } else {
        CheckNormalization();
    }
    return 1;
}

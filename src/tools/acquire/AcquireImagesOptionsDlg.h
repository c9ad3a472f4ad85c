#pragma once
// CAcquireImagesOptionsDlg: "Acquire Images Options", the acquisition's settings for the kind
// of the current source. Every kind has the destination folder (kept with its [Year] and
// [Date] keywords) and a help text with today's values; a camera drive has its source folder;
// cameras and drives have the file types and the delete and skip choices; the scanner and the
// clipboard have the picture's name, quality and size, and the scanner a "Select Scanner"
// button. OK stores the values into the acquisition object and saves its settings; Cancel
// changes nothing.
// Thread: the UI thread.

#include <vector>

#include "ui/framework/kit/FrameDlg.h"

class CAcquireImagesHelper;

enum EAcquireOptionsId : int {
    kAcquireOptionsFolderId = 200,
    kAcquireOptionsBrowseId,
    kAcquireOptionsHelpId,
    kAcquireOptionsSourceId,
    kAcquireOptionsSourceBrowseId,
    kAcquireOptionsTypesId,
    kAcquireOptionsDeleteId,
    kAcquireOptionsSkipId,
    kAcquireOptionsNameId,
    kAcquireOptionsQualityId,
    kAcquireOptionsSizeId,
    kAcquireOptionsScannerId,
};

class CAcquireImagesOptionsDlg final : public VXSimpleFrameDlg {
public:
    explicit CAcquireImagesOptionsDlg(CAcquireImagesHelper& helper);
    const char* GetTypeName() const override { return "CAcquireImagesOptionsDlg"; }

    // IDOK once the settings were saved.
    int DoModal(const VXWndRef& refOwner);

    CWString GetTitle() override;
    void InitDialog() override;
    void LayoutContent(VXLayoutRect& area) override;
    int GetContentWidth() override { return 460; }
    void OnOK() override;

    // The control of an id; null when the kind has none.
    HWND Control(int nId) const;
    // The help text for a date.
    static CWString FormatHelpText(int nYear, int nMonth, int nDay);

protected:
    void OnCommand(UINT nId) override;

private:
    struct SRow {
        HWND hLabel = nullptr;
        HWND hControl = nullptr;
        HWND hButton = nullptr;
        int nHeight = 0;
    };
    HWND Add(const char16_t* pszClass, const CWString& strText, DWORD dwStyle, int nId);
    void AddRow(const CWString& strLabel, HWND hControl, HWND hButton = nullptr, int nHeight = 23);
    CWString Text(int nId) const;
    bool IsChecked(int nId) const;
    int Selection(int nId) const;

    CAcquireImagesHelper& m_helper;
    int m_nKind;
    std::vector<SRow> m_aRows;
};

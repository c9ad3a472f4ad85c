#pragma once
// CFileTypeSettingsDirectShowDetailsWnd: the filter choice of a list of file types for the
// current playback zone: the source element, further elements (decoders, demuxers, parsers,
// effects) and the bitrate monitor, and for types that are not all audio the video renderer.
// Every change is saved at once under every type of the list. Filters are GStreamer element
// factories: a combo item's value is the element's moniker display name ("@gst:<factory>"),
// "0" for "Automatic" and the bitrate monitor. "Configure..." shows an element's property
// pages; an element whose pages are being shown stays marked under "Bad Filters -
// PropertyPages" until they close, so one that failed or took the program down is never
// offered again.
// CChooseFiltersDlg: the "Choose Filters" dialog around the window, which a zone's menu opens
// for the type of the file playing there.
// Thread: the UI thread.

#include <memory>
#include <optional>
#include <vector>

#include "core/WStringArray.h"
#include "platform/media/MediaMoniker.h"
#include "ui/framework/ContainerWnd.h"
#include "ui/framework/kit/FrameDlg.h"

class CDeviceList;
class CFileName;
class IMediaDeviceSource;
class VXComboBox;

inline constexpr char16_t kBadFilterPagesKey[] =
    u"Playback Engine\\DirectX Playback\\Filters\\Bad Filters - PropertyPages";
inline constexpr char16_t kBitrateMonitorName[] = u"Vantrel Bitrate Monitor filter";
// The category under which a device source lists the source elements.
inline constexpr char16_t kFilterSelectionSourceCategory[] = u"Source/File";

// The element-property dialog's side: whether an element offers property pages (bTest) or
// showing them modally. It may throw; the element then counts as bad.
class IFilterPropertyPages {
public:
    virtual ~IFilterPropertyPages() = default;
    virtual bool ShowPages(const CMediaMonikerPtr& spFilter, HWND hOwner, bool bTest, const CWString& strCaption) = 0;
};
// Null: no element offers property pages.
void SetFilterPropertyPages(IFilterPropertyPages* pPages);
// The elements the lists offer; null: the system's (the worker's source elements and the
// registry's transform elements).
void SetFilterSelectionDevices(IMediaDeviceSource* pDevices);

// The decimal value of the current item's value text (0 without one).
int GetComboValueInt(const VXComboBox& combo);
// Selects the item whose value is the decimal text of n; none when no item has it.
bool SelectComboValue(VXComboBox& combo, int n);

class CFileTypeSettingsDirectShowDetailsWnd : public VXContainerWnd {
public:
    static constexpr int kButtonWidth = 85;
    static constexpr int kButtonGap = 16;

    CFileTypeSettingsDirectShowDetailsWnd();
    ~CFileTypeSettingsDirectShowDetailsWnd() override;
    const char* GetTypeName() const override { return "CFileTypeSettingsDirectShowDetailsWnd"; }

    bool Create(const VXWndRef& refParent);
    // Shows the stored choice of the first type; nothing for an empty list.
    void Load(const CWStringArray& aFileTypes);
    // Stores the shown choice under every type of the list; nothing without a type.
    void Save();
    // 1 when the element offers pages (bTest) or showed them; 0 for none, a bad element, or
    // one that failed (which stays marked bad).
    static int DisplayFilterPropertyPages(const CMediaMonikerPtr& spFilter, HWND hOwner, bool bTest,
                                          const CWString& strCaption);
    // The list is audio only when every type is an audio type; an empty list is.
    static bool IsAudioOnly(const CWStringArray& aFileTypes);

    VXComboBox* GetSourceCombo() const;
    VXComboBox* GetOtherCombo() const;
    VXComboBox* GetRendererCombo() const;
    VXWndRef GetSourceButton() const { return m_refSourceButton; }
    VXWndRef GetOtherButton() const { return m_refOtherButton; }
    VXWndRef GetRendererButton() const { return m_refRendererButton; }
    bool ShowsRenderer() const { return !m_bAudioOnly; }
    // The chosen other elements that offer pages, in list order.
    const std::vector<CMediaMonikerPtr>& GetConfigurableFilters() const { return m_aConfigurable; }

    void OnCreateChildren() override;
    void LayoutChildren(VXLayoutRect& area) override;

private:
    void FillOtherList();
    // The record of a combo value in a list; null for "0" or a value the list lacks.
    static const CMediaMonikerPtr* FindFilter(const CDeviceList& list, const CWString& strValue);
    void FindConfigurableFilters();
    void OnChanged(const VXWndRef& refCombo);
    void OnConfigureOther();
    void OnConfigureRenderer();
    static int CurrentZone();

    std::unique_ptr<CDeviceList> m_spSourceList;
    std::unique_ptr<CDeviceList> m_spOtherList;
    std::vector<CMediaMonikerPtr> m_aConfigurable;
    CWStringArray m_aFileTypes;
    bool m_bAudioOnly = true;
    bool m_bSourceHasPages = false;
    bool m_bLoading = false;
    VXWndRef m_refHeading;
    VXWndRef m_refSourceLabel;
    VXWndRef m_refSource;
    VXWndRef m_refSourceButton;
    VXWndRef m_refOtherLabel;
    VXWndRef m_refOther;
    VXWndRef m_refOtherButton;
    VXWndRef m_refRendererLabel;
    VXWndRef m_refRenderer;
    VXWndRef m_refRendererButton;
};

class CChooseFiltersDlg : public VXFrameDlg {
public:
    static constexpr int kIdealHeight = 220;

    explicit CChooseFiltersDlg(const CWStringArray& aFileTypes);
    ~CChooseFiltersDlg() override;
    const char* GetTypeName() const override { return "CChooseFiltersDlg"; }

    CWString GetTitle() override;
    void InitDialog() override;
    void LayoutFrame(VXLayoutRect& area) override;
    void OnOK() override;
    CFileTypeSettingsDirectShowDetailsWnd* GetFilterWnd() const { return m_spFilters.get(); }

protected:
    void OnDestroy() override;

private:
    CWStringArray m_aFileTypes;
    VXWndPtr<CFileTypeSettingsDirectShowDetailsWnd> m_spFilters;
};

// The element factories a zone's choice for the file's type puts first in decoding (a value only
// when the type plays through a DirectShow method).
std::optional<CWString> GetZonePreferredElements(const CFileName& fileName, const CWString& strFileType, int nZone);
// Runs "Choose Filters" modally for the types (the zone menu's "Select Filters...").
void RunChooseFilters(const CWStringArray& aFileTypes, const VXWndRef& refOwner);

// Start-up: a zone menu's "Select Filters..." runs "Choose Filters", and a file whose type plays
// through a DirectShow method is decoded with the zone's chosen elements first.
void InstallFilterSelection();

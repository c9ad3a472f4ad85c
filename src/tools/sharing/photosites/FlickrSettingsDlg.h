#pragma once
// CFlickrSettingsDlg ("Flickr Uploader"): what the photo-site upload makes of each photo: the
// library fields for title and description, tags, resizing, who may see the photos, and a group
// pool, existing photo sets or a new set to add them to. The "Flicker - ..." settings hold the
// choices between runs (groups and sets are asked each time). After OK the job's worker thread
// reads the choices from GetOptions.
// Thread: the UI thread (GetOptions after the dialog closed: any).

#include <vector>

#include "core/StringMaps.h"
#include "core/WString.h"
#include "core/WStringArray.h"
#include "ui/framework/kit/FrameDlg.h"

class FlickrUploader;

struct SFlickrOptions {
    CWString strTitleField = u"[name]";
    CWString strCaptionField = u"[caption]";
    CWString strAdditionalTags;
    int bPublic = 1;
    int bFamily = 0;
    int bFriend = 0;
    int bHidden = 0;
    int bResize = 0;
    int bUseKeywords = 0;
    int bCreatePlaylist = 1;
    CWString strMaxWidth = u"1024";
    CWString strMaxHeight = u"1024";
    CWString strGroupName;
    CWString strGroupNsid;
    CWString strNewSetName;
    CWStringArray astrChosenSets;
    CStringToStringMap setIds; // display name -> photo-set id
    int nSafetyLevel = 1;
};

// The controls, in their creation order.
enum EFlickrControl : int {
    eFlickrTitleField,
    eFlickrCaptionField,
    eFlickrPrivate,
    eFlickrPublic,
    eFlickrHidden,
    eFlickrFriends,
    eFlickrFamily,
    eFlickrCreatePlaylist,
    eFlickrUseKeywords,
    eFlickrAdditionalTags,
    eFlickrResize,
    eFlickrHeight,
    eFlickrWidth,
    eFlickrAddToGroup,
    eFlickrGroupList,
    eFlickrAddToSet,
    eFlickrSetChooser,
    eFlickrAddToNewSet,
    eFlickrNewSet,
    eFlickrControlCount
};

class CFlickrSettingsDlg final : public VXFrameDlg {
public:
    static constexpr int c_nIdealWidth = 450;
    static constexpr int c_nIdealHeight = 640;

    explicit CFlickrSettingsDlg(const FlickrUploader* pUploader);
    const char* GetTypeName() const override { return "CFlickrSettingsDlg"; }

    void LoadSettings();
    void SaveSettings() const;
    const SFlickrOptions& GetOptions() const { return m_options; }
    const CWStringArray& GetSetNames() const { return m_astrSetNames; }
    VXWndRef GetControl(EFlickrControl eControl) const { return m_arefControls[eControl]; }
    bool HasGroups() const { return m_bHasGroups; }
    bool HasSets() const { return m_bHasSets; }
    bool CanCreateSet() const { return m_bCanCreateSet; }

    CWString GetTitle() override;
    VXSize GetIdealSize() override { return VXSize(c_nIdealWidth, c_nIdealHeight); }
    void InitDialog() override;
    void LayoutFrame(VXLayoutRect& area) override;
    void OnOK() override;

private:
    void CreateControls();
    void OnControlClicked(EFlickrControl eControl);
    VXWndRef& Control(EFlickrControl eControl) { return m_arefControls[eControl]; }

    const FlickrUploader* m_pUploader;
    SFlickrOptions m_options;
    CWString m_strHeading;
    CWStringArray m_astrSetNames;
    CWStringArray m_astrGroupNsids;
    bool m_bHasSets = false;
    bool m_bHasGroups = false;
    bool m_bCanCreateSet = false;
    VXWndRef m_arefControls[eFlickrControlCount];
    VXWndRef m_refHeading;
    std::vector<std::pair<VXWndRef, int>> m_aLabels; // label, indentation; laid out in order
};

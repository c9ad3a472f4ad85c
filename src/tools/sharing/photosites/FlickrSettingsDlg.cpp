/*
 * Lets the user choose how photos are sent to Flickr and hands the choices over in one options
 * structure. That structure is filled from the preferences, shown in the controls, read back in
 * OnOK and saved before the dialog closes. The uploader is asked once, in the constructor, whether
 * there are groups, sets and room for a new set; these three flags decide which optional controls
 * exist. CreateControls and LayoutFrame depend on each other through the order of the labels.
 * OnControlClicked keeps the enabled states and the mutually exclusive choices in step while the
 * dialog is open.
 */
#include "tools/sharing/photosites/FlickrSettingsDlg.h"

#include <algorithm>

#include "platform/controls/Button.h"
#include "platform/controls/ComboBox.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/Translation.h"
#include "tools/sharing/photosites/FlickrUploader.h"
#include "ui/framework/controls/ComboBox.h"
#include "ui/framework/LayoutRect.h"

namespace {

constexpr int kIndent = 20;
constexpr int kTagsIndent = 10;
constexpr int kLabelColumn = 170;
constexpr int kSetControlWidth = 190;
constexpr int kRowHeight = 22;
constexpr int kRowGap = 4;

// A control that was not created has no window and reads as unchecked, so optional boxes can be
// asked about without a separate test.
bool IsFlickrChecked(const VXWndRef& ref)
{
    const HWND hWnd = ref.GetHwnd();
    return hWnd && ::SendMessageW(hWnd, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void SetFlickrChecked(const VXWndRef& ref, bool bChecked)
{
    if (const HWND hWnd = ref.GetHwnd())
        (void)::SendMessageW(hWnd, BM_SETCHECK, bChecked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void EnableFlickrControl(const VXWndRef& ref, bool bEnable)
{
    if (const HWND hWnd = ref.GetHwnd())
        (void)::EnableWindow(hWnd, bEnable ? TRUE : FALSE);
}

VXComboBox* SetChooser(const VXWndRef& ref)
{
    // Gives null when there is no registered window or it is of another type, so callers test the
    // result.
    return dynamic_cast<VXComboBox*>(ref.GetRegisteredWnd());
}

} // namespace

CFlickrSettingsDlg::CFlickrSettingsDlg(const FlickrUploader* pUploader) : m_pUploader(pUploader)
{
    m_strHeading = Translate(u"Flickr Uploader Settings");
    LoadSettings();
    // Without an uploader the three flags stay false. The later uses of m_pUploader all depend on
    // a flag, so they are not reached with a null pointer. The dialog does not own the uploader,
    // which must live at least until OnOK has run.
    if (m_pUploader) {
        m_bHasSets = !m_pUploader->GetPhotosets().empty();
        m_bHasGroups = m_pUploader->GetGroups().GetCount() > 0;
        m_bCanCreateSet = m_pUploader->GetSetsRemaining() > 0;
    }
}

void CFlickrSettingsDlg::LoadSettings()
{
    CSettingsKey key;
    // When the key cannot be opened, the defaults of SFlickrOptions stay in force. They equal the
    // fallback values below, so a changed default has to be changed in both places.
    if (!key.Open(kPreferencesKeyName))
        return;
    // These names are the stored keys, including the spelling "Flicker", and must match
    // SaveSettings letter for letter. A name changed on one side would lose the saved choice.
    m_options.strTitleField = key.ReadString(u"Flicker - Title Field", u"[name]");
    m_options.strCaptionField = key.ReadString(u"Flicker - Caption Field", u"[caption]");
    m_options.bPublic = key.ReadInt(u"Flicker - IsPublic", 1);
    m_options.bFamily = key.ReadInt(u"Flicker - IsFamily", 0);
    m_options.bFriend = key.ReadInt(u"Flicker - IsFriend", 0);
    m_options.bHidden = key.ReadInt(u"Flicker - IsHidden", 0);
    m_options.bUseKeywords = key.ReadInt(u"Flicker - UseKeywordsForTags", 0);
    m_options.strAdditionalTags = key.ReadString(u"Flicker - AdditionalTags", CWString());
    m_options.strMaxWidth = key.ReadString(u"Flicker - Max Width", u"1024");
    m_options.strMaxHeight = key.ReadString(u"Flicker - Max Height", u"1024");
    // No control shows this value. It is only carried from the preferences through the options and
    // written back by SaveSettings.
    m_options.nSafetyLevel = key.ReadInt(u"Flickr - Safety Level", 1);
    m_options.bResize = key.ReadInt(u"Flicker - Resize", 0);
    m_options.bCreatePlaylist = key.ReadInt(u"Flicker - CreatePlaylist", 1);
}

void CFlickrSettingsDlg::SaveSettings() const
{
    CSettingsKey key;
    if (!key.Open(kPreferencesKeyName, kSettingsCreate))
        return;
    (void)key.WriteString(u"Flicker - Title Field", m_options.strTitleField);
    (void)key.WriteString(u"Flicker - Caption Field", m_options.strCaptionField);
    (void)key.WriteInt(u"Flicker - IsPublic", m_options.bPublic);
    (void)key.WriteInt(u"Flicker - IsFamily", m_options.bFamily);
    (void)key.WriteInt(u"Flicker - IsFriend", m_options.bFriend);
    (void)key.WriteInt(u"Flicker - IsHidden", m_options.bHidden);
    (void)key.WriteInt(u"Flicker - UseKeywordsForTags", m_options.bUseKeywords);
    (void)key.WriteString(u"Flicker - AdditionalTags", m_options.strAdditionalTags);
    (void)key.WriteString(u"Flicker - Max Width", m_options.strMaxWidth);
    (void)key.WriteString(u"Flicker - Max Height", m_options.strMaxHeight);
    (void)key.WriteInt(u"Flicker - Resize", m_options.bResize);
    (void)key.WriteInt(u"Flicker - CreatePlaylist", m_options.bCreatePlaylist);
    (void)key.WriteInt(u"Flickr - Safety Level", m_options.nSafetyLevel);
}

CWString CFlickrSettingsDlg::GetTitle()
{
    return Translate(u"Flickr Uploader");
}

void CFlickrSettingsDlg::InitDialog()
{
    // Must come before the loop, which attaches the handlers to the controls made here.
    CreateControls();
    for (int i = 0; i < eFlickrControlCount; ++i) {
        const auto eControl = static_cast<EFlickrControl>(i);
        // The enum value is captured by copy, so each handler keeps its own control. Controls
        // without click behaviour end in the default case of OnControlClicked.
        AddCommandHandler(m_arefControls[i], [this, eControl] { OnControlClicked(eControl); });
    }
    VXFrameDlg::InitDialog();
}

void CFlickrSettingsDlg::CreateControls()
{
    // Appends to m_aLabels, whose positions LayoutFrame uses as fixed indexes. The order of the
    // calls at the end of this method is therefore part of the layout.
    const auto label = [this](const char16_t* pszText, int nIndent) {
        m_aLabels.emplace_back(AddLabel(Translate(pszText)), nIndent);
    };
    m_refHeading = AddHeadingLabel(m_strHeading);
    Control(eFlickrTitleField) = AddEdit(m_options.strTitleField);
    Control(eFlickrCaptionField) = AddEdit(m_options.strCaptionField);
    Control(eFlickrAdditionalTags) = AddEdit(m_options.strAdditionalTags);
    Control(eFlickrUseKeywords) = AddCheckbox(Translate(u"Use Keyword list for Tags"), m_options.bUseKeywords);
    Control(eFlickrCreatePlaylist) = AddCheckbox(u"Create a Playlist of this Upload", m_options.bCreatePlaylist);
    Control(eFlickrResize) = AddCheckbox(Translate(u"Resize Images"), m_options.bResize);
    Control(eFlickrWidth) = AddStdEdit(m_options.strMaxWidth, false, false, true);
    Control(eFlickrHeight) = AddStdEdit(m_options.strMaxHeight, false, false, true);
    // Sets the same state that OnControlClicked keeps up later, so the size fields are right
    // before the first click.
    EnableFlickrControl(Control(eFlickrWidth), m_options.bResize != 0);
    EnableFlickrControl(Control(eFlickrHeight), m_options.bResize != 0);

    Control(eFlickrPrivate) = AddRadioButton(Translate(u"Only You (private)"));
    // Private has no setting of its own; it is the opposite of bPublic, so one of the two buttons
    // starts checked.
    SetFlickrChecked(Control(eFlickrPrivate), !m_options.bPublic);
    Control(eFlickrFriends) = AddCheckbox(Translate(u"Your Friends"), m_options.bFriend);
    Control(eFlickrFamily) = AddCheckbox(Translate(u"Your Family"), m_options.bFamily);
    // Friends and family narrow down a private photo only, so both boxes are disabled while the
    // photos are public.
    EnableFlickrControl(Control(eFlickrFriends), !m_options.bPublic);
    EnableFlickrControl(Control(eFlickrFamily), !m_options.bPublic);
    Control(eFlickrPublic) = AddRadioButton(Translate(u"Anyone (Public)"));
    SetFlickrChecked(Control(eFlickrPublic), m_options.bPublic != 0);
    Control(eFlickrHidden) = AddCheckbox(Translate(u"Hide from public site areas"), m_options.bHidden);

    if (m_bHasGroups) {
        Control(eFlickrAddToGroup) = AddCheckbox(Translate(u"Add uploaded photos to group"), 0);
        Control(eFlickrGroupList) = AddStdComboBox();
        const HWND hList = Control(eFlickrGroupList).GetHwnd();
        for (const auto& group : m_pUploader->GetGroups()) {
            if (hList)
                (void)::SendMessageW(hList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(group.m_value.GetString()));
            // Added in the same loop as the list row, so that row n belongs to entry n. OnOK
            // relies on this, which holds only while the list keeps the order of insertion.
            m_astrGroupNsids.Add(group.m_key);
        }
        // Preselects the first group, so ticking the box is enough to have a valid choice.
        if (hList)
            (void)::SendMessageW(hList, CB_SETCURSEL, 0, 0);
        EnableFlickrControl(Control(eFlickrGroupList), false);
    }
    if (m_bHasSets) {
        Control(eFlickrAddToSet) = AddCheckbox(Translate(u"Add to set"), 0);
        Control(eFlickrSetChooser) = AddMultiSelectComboBox();
        CWStringArray astrValues;
        for (const SFlickrPhotoset& set : m_pUploader->GetPhotosets()) {
            CWString strName = set.strTitle;
            // Titles may repeat, but setIds is keyed by the display name, so a number is added
            // until the name is free. Three sets called "Trip" become "Trip", "Trip (1)" and "Trip
            // (2)"; without this a later set would replace the id of an earlier one.
            for (int nCounter = 1; m_options.setIds.Find(strName); ++nCounter)
                strName = CWString::FormatNew(u"%s (%d)", set.strTitle, nCounter);
            m_astrSetNames.Add(strName);
            // Names and ids are added in pairs, so the same position in both arrays means the same
            // set.
            astrValues.Add(set.strId);
            m_options.setIds.SetValue(strName, set.strId);
        }
        if (VXComboBox* pChooser = SetChooser(Control(eFlickrSetChooser)))
            pChooser->SetSelectionText(CWString(), &m_astrSetNames, &astrValues);
        EnableFlickrControl(Control(eFlickrSetChooser), false);
    }
    // Does not depend on m_bHasSets: an account without sets can still be offered a new one.
    if (m_bCanCreateSet) {
        Control(eFlickrAddToNewSet) = AddCheckbox(Translate(u"Add to new set"), 0);
        Control(eFlickrNewSet) = AddEdit(CWString());
        EnableFlickrControl(Control(eFlickrNewSet), false);
    }
    // LayoutFrame addresses these as 0 to 7 in this order. A label inserted in between shifts the
    // later ones and needs the indexes there changed too.
    label(u"Field to use for title: ", kIndent);
    label(u"Field to use for description: ", kIndent);
    label(u"Additional tags to apply to all (Enclose phrases in quotations.):", kIndent);
    label(u"Image Size", 0);
    label(u"Width: ", kIndent);
    label(u"Height: ", kIndent);
    label(u"Who can see these photo(s)?", 0);
    // This eighth label exists only if at least one optional pair does, and LayoutFrame uses its
    // absence to stop early.
    if (m_bHasGroups || m_bHasSets || m_bCanCreateSet)
        label(u"Sets and Groups", 0);
}

void CFlickrSettingsDlg::LayoutFrame(VXLayoutRect& area)
{
    VXFrameDlg::LayoutFrame(area);
    const VXRect rc = area.GetArea(1);
    // The top of the current row, shared by the helpers below. Only row moves it on, by 22 + 4 =
    // 26; after place or labelled the caller has to do so.
    int y = rc.top;
    const auto place = [&](const VXWndRef& ref, int nLeft, int nRight) {
        // The right edge is never left of the left edge, so a narrow area gives an empty width and
        // not a negative one.
        ref.SetRect(VXRect(rc.left + nLeft, y, std::max(rc.left + nLeft, nRight), y + kRowHeight));
    };
    const auto row = [&](const VXWndRef& ref, int nIndent) {
        place(ref, nIndent, rc.right);
        y += kRowHeight + kRowGap;
    };
    // Places a label and its field without moving y, so that two such pairs can share a row. The
    // label gets half the usual column, 170 / 2 = 85.
    const auto labelled = [&](size_t nLabel, const VXWndRef& ref, int nIndent, int nLeft, int nRight) {
        if (nLabel < m_aLabels.size())
            m_aLabels[nLabel].first.SetRect(
                VXRect(nLeft + nIndent, y + 3, nLeft + nIndent + kLabelColumn / 2, y + kRowHeight));
        ref.SetRect(VXRect(nLeft + nIndent + kLabelColumn / 2, y, nRight, y + kRowHeight));
    };
    row(m_refHeading, 0);
    m_aLabels[0].first.SetRect(VXRect(rc.left + kIndent, y + 3, rc.left + kIndent + kLabelColumn, y + kRowHeight));
    place(Control(eFlickrTitleField), kIndent + kLabelColumn, rc.right);
    y += kRowHeight + kRowGap;
    m_aLabels[1].first.SetRect(VXRect(rc.left + kIndent, y + 3, rc.left + kIndent + kLabelColumn, y + kRowHeight));
    place(Control(eFlickrCaptionField), kIndent + kLabelColumn, rc.right);
    y += kRowHeight + kRowGap;
    row(m_aLabels[2].first, kIndent);
    row(Control(eFlickrAdditionalTags), kIndent + kTagsIndent);
    row(Control(eFlickrUseKeywords), kIndent);
    row(Control(eFlickrCreatePlaylist), kIndent);

    row(m_aLabels[3].first, 0);
    row(Control(eFlickrResize), kIndent);
    // Counting the indentation in makes both fields equally wide. With rc from 0 to 400 the middle
    // is (0 + 20 + 400) / 2 = 210: the width field runs from 105 to 210 and the height field from
    // 295 to 400, 105 each.
    const int nMiddle = (rc.left + kIndent + rc.right) / 2;
    labelled(4, Control(eFlickrWidth), kIndent, rc.left, nMiddle);
    labelled(5, Control(eFlickrHeight), 0, nMiddle, rc.right);
    y += kRowHeight + kRowGap;

    row(m_aLabels[6].first, 0);
    row(Control(eFlickrPrivate), kIndent);
    row(Control(eFlickrFriends), 2 * kIndent);
    row(Control(eFlickrFamily), 2 * kIndent);
    row(Control(eFlickrPublic), kIndent);
    row(Control(eFlickrHidden), kIndent);

    // With only seven labels there are no groups, no sets and no room for a new set, so nothing is
    // left to place.
    if (m_aLabels.size() < 8)
        return;
    row(m_aLabels[7].first, 0);
    const std::pair<EFlickrControl, EFlickrControl> aPairs[] = {{eFlickrAddToGroup, eFlickrGroupList},
                                                                {eFlickrAddToSet, eFlickrSetChooser},
                                                                {eFlickrAddToNewSet, eFlickrNewSet}};
    for (const auto& [eCheck, eControl] : aPairs) {
        // A missing pair takes no row, and the pairs after it move up.
        if (!Control(eCheck).GetHwnd())
            continue;
        // The right-hand control is 190 wide until space runs out; then it starts at the
        // indentation and the check box shrinks to nothing. With rc from 0 to 400 it starts at
        // max(20, 210) = 210.
        const int nControlLeft = std::max(rc.left + kIndent, rc.right - kSetControlWidth);
        Control(eCheck).SetRect(VXRect(rc.left + kIndent, y, nControlLeft, y + kRowHeight));
        Control(eControl).SetRect(VXRect(nControlLeft, y, rc.right, y + kRowHeight));
        y += kRowHeight + kRowGap;
    }
}

void CFlickrSettingsDlg::OnControlClicked(EFlickrControl eControl)
{
    switch (eControl) {
    case eFlickrPrivate:
    case eFlickrPublic: {
        const bool bPrivate = eControl == eFlickrPrivate;
        // Both buttons are set explicitly, so exactly one is checked after the click. The friends
        // and family ticks are kept while disabled and count again when the user returns to
        // private.
        SetFlickrChecked(Control(eFlickrPrivate), bPrivate);
        SetFlickrChecked(Control(eFlickrPublic), !bPrivate);
        EnableFlickrControl(Control(eFlickrFriends), bPrivate);
        EnableFlickrControl(Control(eFlickrFamily), bPrivate);
        break;
    }
    case eFlickrAddToGroup:
        EnableFlickrControl(Control(eFlickrGroupList), IsFlickrChecked(Control(eFlickrAddToGroup)));
        break;
    case eFlickrAddToNewSet:
        EnableFlickrControl(Control(eFlickrNewSet), IsFlickrChecked(Control(eFlickrAddToNewSet)));
        // A new set and existing sets exclude each other, so a click here clears the other choice.
        // The other pair may not exist, hence the window test.
        if (Control(eFlickrAddToSet).GetHwnd()) {
            SetFlickrChecked(Control(eFlickrAddToSet), false);
            EnableFlickrControl(Control(eFlickrSetChooser), false);
        }
        break;
    case eFlickrAddToSet:
        EnableFlickrControl(Control(eFlickrSetChooser), IsFlickrChecked(Control(eFlickrAddToSet)));
        // The mirror image of the case above; a change to one usually belongs in both.
        if (Control(eFlickrAddToNewSet).GetHwnd()) {
            SetFlickrChecked(Control(eFlickrAddToNewSet), false);
            EnableFlickrControl(Control(eFlickrNewSet), false);
        }
        break;
    case eFlickrResize:
        EnableFlickrControl(Control(eFlickrWidth), IsFlickrChecked(Control(eFlickrResize)));
        EnableFlickrControl(Control(eFlickrHeight), IsFlickrChecked(Control(eFlickrResize)));
        break;
    default:
        break;
    }
}

void CFlickrSettingsDlg::OnOK()
{
    m_options.strTitleField = Control(eFlickrTitleField).GetText();
    m_options.strCaptionField = Control(eFlickrCaptionField).GetText();
    m_options.bResize = IsFlickrChecked(Control(eFlickrResize)) ? 1 : 0;
    // Without resizing, the size fields are not read, so the earlier width and height stay in the
    // options and are saved again.
    if (m_options.bResize) {
        m_options.strMaxHeight = Control(eFlickrHeight).GetText();
        m_options.strMaxWidth = Control(eFlickrWidth).GetText();
    }
    m_options.bCreatePlaylist = IsFlickrChecked(Control(eFlickrCreatePlaylist)) ? 1 : 0;
    m_options.bPublic = IsFlickrChecked(Control(eFlickrPublic)) ? 1 : 0;
    m_options.bHidden = IsFlickrChecked(Control(eFlickrHidden)) ? 1 : 0;
    // Needs bPublic from the lines above. Ticks left in the disabled boxes are ignored for public
    // photos, so public never goes together with friends or family.
    m_options.bFriend = !m_options.bPublic && IsFlickrChecked(Control(eFlickrFriends)) ? 1 : 0;
    m_options.bFamily = !m_options.bPublic && IsFlickrChecked(Control(eFlickrFamily)) ? 1 : 0;
    m_options.bUseKeywords = IsFlickrChecked(Control(eFlickrUseKeywords)) ? 1 : 0;
    m_options.strAdditionalTags = Control(eFlickrAdditionalTags).GetText();

    // Cleared first, so an unticked box or a list without a selection leaves no group in the
    // options.
    m_options.strGroupName.Empty();
    m_options.strGroupNsid.Empty();
    if (m_bHasGroups && IsFlickrChecked(Control(eFlickrAddToGroup))) {
        const HWND hList = Control(eFlickrGroupList).GetHwnd();
        const int nIndex = hList ? static_cast<int>(::SendMessageW(hList, CB_GETCURSEL, 0, 0)) : -1;
        // CB_GETCURSEL returns -1 when no row is selected; the upper bound keeps the index inside
        // the id array.
        if (nIndex >= 0 && nIndex < m_astrGroupNsids.GetCount()) {
            m_options.strGroupNsid = m_astrGroupNsids[nIndex];
            // The name is looked up by id in the uploader's map and not taken from the list text,
            // so id and name come from the same entry.
            m_options.strGroupName = m_pUploader->GetGroups().GetValue(m_options.strGroupNsid);
        }
    }
    m_options.astrChosenSets.RemoveAll();
    if (m_bHasSets && IsFlickrChecked(Control(eFlickrAddToSet)))
        if (VXComboBox* pChooser = SetChooser(Control(eFlickrSetChooser)))
            pChooser->GetData()->GetSelection(m_options.astrChosenSets);
    m_options.strNewSetName.Empty();
    if (m_bCanCreateSet && IsFlickrChecked(Control(eFlickrAddToNewSet)))
        m_options.strNewSetName = Control(eFlickrNewSet).GetText();
    // Saves m_options, so it has to follow the last control that is read above.
    SaveSettings();
    VXFrameDlg::OnOK();
}

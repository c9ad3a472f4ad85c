/*
 * Builds the four pages of the guide loading wizard. They share the wizard object as their store:
 * IsApplicable both answers whether a page is shown and fills its controls from the settings, and
 * CanLeaveForward writes the controls back. The method page sets the load mode, which decides
 * whether the settings and channels pages appear. The settings page acquires the XMLTV data on the
 * way forward, and this fills the channel map that the channels page then shows. The finish page
 * sets the recurring flag.
 */
#include "media/tv/GuideLoadingPages.h"

#include <algorithm>

#include "core/NumberText.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/storage/MediaFile.h"
#include "media/tv/GuideLoading.h"
#include "media/tv/TVRecords.h"
#include "media/tv/XMLTVChannelMapList.h"
#include "platform/controls/Button.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/Edit.h"
#include "platform/controls/ListView.h"
#include "platform/controls/Static.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "system/process/RunProgram.h"
#include "system/tools/Dialogs.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"
#include "ui/framework/controls/RadioGroup.h"
#include "ui/framework/controls/StaticText.h"
#include "ui/framework/LayoutRect.h"

namespace {

constexpr int kLoadRowHeight = 22;
constexpr int kLoadButtonWidth = 80;
constexpr int kLoadIndent = 20;
constexpr int kLoadLongLabelWidth = 300;
// Pages find their controls and tell commands apart by these ids, so they must differ within a
// page. Static texts that are not looked up again use -1.
constexpr int kLoadXMLTVLinkId = 210;
constexpr int kLoadMc2xmlLinkId = 211;
constexpr int kLoadRunCheckId = 300;
constexpr int kLoadExecutableId = 301;
constexpr int kLoadExecutableBrowseId = 302;
constexpr int kLoadArgumentsId = 303;
constexpr int kLoadFileId = 304;
constexpr int kLoadFileBrowseId = 305;
constexpr int kLoadMc2xmlId = 310;
constexpr int kLoadMc2xmlBrowseId = 311;
constexpr int kLoadCountryId = 312;
constexpr int kLoadPostalCodeId = 313;
constexpr int kLoadDataSourceId = 314;
constexpr int kLoadResetId = 315;
constexpr int kLoadChannelListId = 400;
constexpr int kLoadXMLTVChoiceId = 401;
constexpr int kLoadRecurringId = 500;
// Labels and patterns alternate, separated by bars. Browse passes the whole string through
// Translate, so a translation has to keep the bars and the patterns in place.
constexpr const char16_t* kLoadExecutableFilter = u"Executable Files (*.exe)|*.exe|All Files (*.*)|*.*|";
constexpr const char16_t* kLoadXMLTVFilter = u"XMLTV Files (*.xml)|*.xml|All Files (*.*)|*.*|";
constexpr const char16_t* kLoadXMLTVInformation = u"https://wiki.xmltv.org/";
constexpr const char16_t* kLoadMc2xmlHome = u"http://mc2xml.hosterbox.net/";

// The texts are kept untranslated here and translated when the page is built, because the table is
// a compile-time constant.
struct SMethod {
    int nValue;
    const char16_t* pszTitle;
    const char16_t* pszDescription;
};

// A choice's number on the page is its place in this table, while nValue is the mode that gets
// stored. The method page converts between the two by lookup, so reordering the entries changes
// the display but not the meaning of stored settings.
constexpr SMethod kMethods[] = {
    {eGuideLoadOverTheAir, u"Over the air signal",
     u"The program guide can be loaded by scanning through the over the air channels and reading the program "
     u"information contained inside the broadcast.  Some stations provide higher-quality data than others.  This "
     u"will take several minutes."},
    {eGuideLoadXMLTV, u"XMLTV",
     u"XMLTV is a standard format used for program guide information.  There are many third-party applications "
     u"capable of creating XMLTV files."},
    {eGuideLoadMc2xml, u"mc2xml",
     u"mc2xml is a program capable of creating XMLTV files.  If mc2xml.exe is installed on your computer, this "
     u"option provides an easy way to get high-quality data."},
    {eGuideLoadReset, u"Reset",
     u"Use this option to remove existing program guide information, and to cancel any recurring loading of the "
     u"program guide."},
};

CWString PageTitle()
{
    return Translate(u"Load Program Guide");
}

// Base of the four pages: the wizard's settings and the common title.
class CGuidePage : public CTVWizardPage {
public:
    explicit CGuidePage(CLoadProgramGuideWizard& wizard) : CTVWizardPage(&wizard), m_settings(wizard) {}
    CWString GetTitle() override { return PageTitle(); }

protected:
    // True for the two modes that read an XMLTV file. The settings and channels pages depend on it
    // and are skipped for an over-the-air load and a reset.
    bool IsXMLTVMode() const
    {
        return m_settings.loadMode == eGuideLoadXMLTV || m_settings.loadMode == eGuideLoadMc2xml;
    }
    // A reference to the wizard itself, not a copy: what one page writes is there for the next
    // page and for LoadProgramGuide after the dialog.
    CLoadProgramGuideWizard& m_settings;
};

class CGuideMethodPage final : public CGuidePage {
public:
    explicit CGuideMethodPage(CLoadProgramGuideWizard& wizard) : CGuidePage(wizard), m_methods(this) {}
    CWString GetDescription() override { return Translate(u"Choose the method for loading program guide data."); }

    // The choices are numbered by their place in the list of methods.
    void OnCreateChildren() override
    {
        for (size_t i = 0; i < std::size(kMethods); ++i) {
            VXWndRef refButton;
            (void)m_methods.AddChoice(refButton, Translate(kMethods[i].pszTitle), IntToText(static_cast<int>(i)),
                                      Translate(kMethods[i].pszDescription));
            // The descriptions are sentences: they wrap to the page's width.
            if (auto* pLabel = dynamic_cast<VXStatic*>(m_methods.labels.back().GetRegisteredWnd()))
                pLabel->extraFormat = true;
        }
        AddRow(AddControl(u"Button", Translate(u"Click here for more information about XMLTV"), WS_TABSTOP,
                          kLoadXMLTVLinkId),
               kLoadRowHeight);
        AddRow(AddControl(u"Button", Translate(u"Click here for more information about mc2xml"), WS_TABSTOP,
                          kLoadMc2xmlLinkId),
               kLoadRowHeight);
    }
    void LayoutChildren(VXLayoutRect& area) override
    {
        // The choices are placed first and the base class then lays out the two link rows, working
        // on the same area, so the order of the two steps sets the order on the page.
        for (int nChoice = 0; nChoice < static_cast<int>(std::size(kMethods)); ++nChoice)
            PlaceNumberedChoice(m_methods, nChoice, area);
        CGuidePage::LayoutChildren(area);
    }
    // Applies in each mode; the call is used to check the choice that belongs to the current mode.
    bool IsApplicable() override
    {
        // Turns the stored mode into a place in the table: mode 2 is found in the third entry, so
        // choice 2 is checked.
        const auto* pMethod = std::find_if(std::begin(kMethods), std::end(kMethods), [this](const SMethod& method) {
            return method.nValue == m_settings.loadMode;
        });
        m_methods.SetCheckedIndex(static_cast<int>(pMethod - std::begin(kMethods)));
        return true;
    }
    bool CanLeaveForward() override
    {
        const int nChoice = m_methods.GetCheckedIndex();
        // A negative index means that no choice is checked. The mode then stays as it was, and the
        // page can still be left.
        if (nChoice >= 0)
            m_settings.loadMode = kMethods[static_cast<size_t>(nChoice)].nValue;
        return true;
    }

protected:
    void OnControlCommand(int nId, int nCode) override
    {
        // Buttons can send other notifications than clicks, so the code is checked before the id.
        if (nCode != BN_CLICKED)
            return;
        if (nId == kLoadXMLTVLinkId)
            (void)OpenUrl(kLoadXMLTVInformation);
        else if (nId == kLoadMc2xmlLinkId)
            (void)OpenUrl(kLoadMc2xmlHome);
    }

private:
    VXControlRowList m_methods;
};

// Holds the rows of both XMLTV methods and shows the set that fits the mode. Leaving it forward
// does the real work: it stores the entries, runs the producer if one is wanted and reads the
// file.
class CGuideSettingsPage final : public CGuidePage {
public:
    using CGuidePage::CGuidePage;
    CWString GetDescription() override
    {
        return Translate(u"Configure the settings for the method you have selected.");
    }

    void OnCreateChildren() override
    {
        SetLabelWidth(kLoadLongLabelWidth);
        AddRow(AddControl(u"Button", Translate(u"Run an executable to retrieve XMLTV data"),
                          WS_TABSTOP | BS_AUTOCHECKBOX, kLoadRunCheckId),
               kLoadRowHeight);
        // The indented rows depend on the check box above them; the file row is not indented, as
        // it is needed either way.
        AddEditRow(kLoadExecutableId, u"Run this executable:", kLoadIndent, kLoadExecutableBrowseId);
        AddEditRow(kLoadArgumentsId, u"Pass these command line arguments to the executable:", kLoadIndent, 0);
        AddEditRow(kLoadFileId, u"Load XMLTV results from this file:", 0, kLoadFileBrowseId);
        AddEditRow(kLoadMc2xmlId, u"Location of mc2xml.exe:", 0, kLoadMc2xmlBrowseId);
        const HWND hCountry = AddControl(u"ComboBox", CWString(), WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST,
                                         kLoadCountryId);
        const auto& aCountries = GetMc2xmlCountries();
        // Each item carries its index in the country table. That index is read back, not the shown
        // name, so translated names do not matter.
        for (size_t i = 0; i < aCountries.size(); ++i)
            AddComboItem(hCountry, Translate(aCountries[i].pszName), static_cast<intptr_t>(i));
        AddRow(hCountry, kLoadRowHeight, Translate(u"Country:"));
        AddEditRow(kLoadPostalCodeId, u"Postal / zip code:", 0, 0);
        const HWND hSource = AddControl(u"ComboBox", CWString(), WS_TABSTOP | CBS_DROPDOWNLIST, kLoadDataSourceId);
        // These data values are the stored data source and must equal the items' positions:
        // IsApplicable selects by position, while CanLeaveForward reads the data.
        AddComboItem(hSource, Translate(u"Standard"), 0);
        AddComboItem(hSource, Translate(u"TitanTV (USA only)"), 1);
        AddRow(hSource, kLoadRowHeight, Translate(u"Data source:"));
        AddRow(AddControl(u"Button",
                          Translate(u"Reset mc2xml settings file so it asks for configuration information again"),
                          WS_TABSTOP | BS_AUTOCHECKBOX, kLoadResetId),
               kLoadRowHeight, Translate(u"Settings:"));
    }

    bool IsApplicable() override
    {
        if (!IsXMLTVMode())
            return false;
        const bool bXMLTV = m_settings.loadMode == eGuideLoadXMLTV;
        // The browse buttons are not listed, because they were added to the end of their edit
        // field's row and belong to it.
        for (int nId : {kLoadRunCheckId, kLoadExecutableId, kLoadArgumentsId, kLoadFileId})
            ShowRow(Control(nId), bXMLTV);
        for (int nId : {kLoadMc2xmlId, kLoadCountryId, kLoadPostalCodeId, kLoadDataSourceId, kLoadResetId})
            ShowRow(Control(nId), !bXMLTV);
        SetChecked(Control(kLoadRunCheckId), m_settings.runExecutable != 0);
        ::SetWindowTextW(Control(kLoadExecutableId), m_settings.executable.GetString());
        ::SetWindowTextW(Control(kLoadArgumentsId), m_settings.arguments.GetString());
        ::SetWindowTextW(Control(kLoadFileId), m_settings.xmltvFile.GetString());
        ::SetWindowTextW(Control(kLoadMc2xmlId), m_settings.mc2xmlExecutable.GetString());
        const auto& aCountries = GetMc2xmlCountries();
        // A stored code that is not in the table selects nothing here. As long as nothing is
        // selected, CanLeaveForward leaves the stored code alone.
        for (size_t i = 0; i < aCountries.size(); ++i)
            if (m_settings.country == aCountries[i].pszCode)
                SelectComboData(Control(kLoadCountryId), static_cast<intptr_t>(i));
        ::SetWindowTextW(Control(kLoadPostalCodeId), m_settings.postalCode.GetString());
        ::SendMessageW(Control(kLoadDataSourceId), CB_SETCURSEL,
                       static_cast<WPARAM>(m_settings.dataSource == 1 ? 1 : 0), 0);
        // The box comes up empty each time the page is prepared, even if it was checked on an
        // earlier pass, so deleting the mc2xml settings has to be asked for anew.
        SetChecked(Control(kLoadResetId), false);
        // Setting a check box from code sends no click, so the rows that depend on it are brought
        // into line here.
        UpdateExecutableRows();
        return true;
    }

    // Reads back the rows of the current method only, so the hidden method's settings keep their
    // values.
    bool CanLeaveForward() override
    {
        if (m_settings.loadMode == eGuideLoadXMLTV) {
            m_settings.runExecutable = IsChecked(Control(kLoadRunCheckId)) ? 1 : 0;
            m_settings.executable = GetText(Control(kLoadExecutableId));
            m_settings.arguments = GetText(Control(kLoadArgumentsId));
            m_settings.xmltvFile = GetText(Control(kLoadFileId));
        } else {
            // IsApplicable admits just the two XMLTV modes, so this branch is mc2xml.
            m_settings.mc2xmlExecutable = GetText(Control(kLoadMc2xmlId));
            const intptr_t nCountry = GetComboData(Control(kLoadCountryId), -1);
            const auto& aCountries = GetMc2xmlCountries();
            if (nCountry >= 0 && static_cast<size_t>(nCountry) < aCountries.size())
                m_settings.country = aCountries[static_cast<size_t>(nCountry)].pszCode;
            m_settings.postalCode = GetText(Control(kLoadPostalCodeId));
            m_settings.dataSource = static_cast<int>(GetComboData(Control(kLoadDataSourceId), 0));
            m_settings.resetMc2xml = IsChecked(Control(kLoadResetId)) ? 1 : 0;
        }
        // Saved before the data is fetched, so the entries survive a failed load or a wizard that
        // is cancelled later.
        m_settings.SaveSettings();
        // This call blocks while the producer runs. On success the channels page finds the map
        // filled; on failure the user stays on this page and can correct the entries.
        if (m_settings.AcquireXMLTVData(false))
            return true;
        ShowMessageBox(Translate(u"The XMLTV file is not valid, or does not contain any program information."),
                       Translate(u"Information"));
        return false;
    }

protected:
    void OnControlCommand(int nId, int nCode) override
    {
        if (nCode != BN_CLICKED)
            return;
        if (nId == kLoadRunCheckId)
            UpdateExecutableRows();
        else if (nId == kLoadExecutableBrowseId)
            Browse(kLoadExecutableId, kLoadExecutableFilter);
        else if (nId == kLoadFileBrowseId)
            Browse(kLoadFileId, kLoadXMLTVFilter);
        else if (nId == kLoadMc2xmlBrowseId)
            Browse(kLoadMc2xmlId, kLoadExecutableFilter);
    }

private:
    // A browse id of 0 means a row without a browse button, as for the arguments and the postal
    // code.
    void AddEditRow(int nId, const char16_t* pszLabel, int nIndent, int nBrowseId)
    {
        AddRow(AddControl(u"Edit", CWString(), WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, nId), kLoadRowHeight,
               Translate(pszLabel), nIndent);
        if (nBrowseId)
            AddToRowEnd(AddControl(u"Button", Translate(u"Browse..."), WS_TABSTOP, nBrowseId), kLoadButtonWidth);
    }
    // Disabled fields keep their text, so unchecking the box and checking it again loses nothing.
    // The file row is left out, because the file is read whether or not a program is run first.
    void UpdateExecutableRows()
    {
        const bool bRun = IsChecked(Control(kLoadRunCheckId));
        for (int nId : {kLoadExecutableId, kLoadExecutableBrowseId, kLoadArgumentsId})
            ::EnableWindow(Control(nId), bRun);
    }
    void Browse(int nEditId, const char16_t* pszFilter)
    {
        // The dialog is given the field's current text to start from. An empty answer means that
        // nothing was chosen, and the field is left as it is.
        const CWString strChosen = RunFileDialog(EFileDialogMode::Open, GetText(Control(nEditId)), Translate(pszFilter),
                                                 CWString());
        if (!strChosen.IsEmpty())
            ::SetWindowTextW(Control(nEditId), strChosen.GetString());
    }
};

// Connects channels with XMLTV ids through a list and one combo box that serves the selected row.
// Selecting a row shows its id in the box, and picking an entry in the box writes its id to the
// row.
class CGuideChannelsPage final : public CGuidePage {
public:
    using CGuidePage::CGuidePage;
    CWString GetDescription() override { return Translate(u"Connect channels with their corresponding XMLTV names."); }

    void OnCreateChildren() override
    {
        AddRow(AddControl(u"Static",
                          Translate(u"Click in the XMLTV column below and select the appropriate entry for each "
                                    u"channel."),
                          SS_LEFT | SS_NOPREFIX, -1),
               kLoadRowHeight);
        // Single selection, because the one combo box edits exactly one row. The selection is also
        // shown without focus, so the user still sees which row is meant while working in the box.
        const HWND hList = AddControl(WC_LISTVIEWW, CWString(),
                                      WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
                                      kLoadChannelListId);
        m_list.Attach(hList);
        // Eight row heights of 22 make the list 176 high.
        AddRow(hList, 8 * kLoadRowHeight);
        AddRow(AddControl(u"ComboBox", CWString(), WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, kLoadXMLTVChoiceId),
               kLoadRowHeight, Translate(u"XMLTV:"));
    }

    bool IsApplicable() override
    {
        if (!IsXMLTVMode())
            return false;
        // Rebuilt each time the page is prepared, because the user may have gone back and read
        // another file. The list is filled from the same map, so the ids in both belong together.
        m_aChoices = GetXMLTVChoices(m_settings.channelMap);
        const HWND hChoice = Control(kLoadXMLTVChoiceId);
        ::SendMessageW(hChoice, CB_RESETCONTENT, 0, 0);
        // The item data is the index in m_aChoices, so the box has to be refilled whenever that
        // vector changes.
        for (size_t i = 0; i < m_aChoices.size(); ++i)
            AddComboItem(hChoice, m_aChoices[i].first, static_cast<intptr_t>(i));
        m_list.Fill(m_settings.channelMap);
        return true;
    }

protected:
    void OnControlCommand(int nId, int nCode) override
    {
        // Windows sends CBN_SELCHANGE for the user's choice but not for CB_SETCURSEL, so showing a
        // row's id in ShowChoiceOfSelected does not write it back.
        if (nId == kLoadXMLTVChoiceId && nCode == CBN_SELCHANGE)
            CommitChoice();
    }
    LRESULT WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override
    {
        if (nMessage == WM_NOTIFY && lParam) {
            const auto& header = *reinterpret_cast<const NMHDR*>(lParam);
            // The list view sends this for other item changes too, not just for a new selection.
            // ShowChoiceOfSelected asks for the selected row afresh, so an extra call only repeats
            // the lookup. The message still goes on to the base class.
            if (header.idFrom == kLoadChannelListId && header.code == LVN_ITEMCHANGED)
                ShowChoiceOfSelected();
        }
        return CGuidePage::WindowProc(nMessage, wParam, lParam);
    }

private:
    void ShowChoiceOfSelected()
    {
        const CWString strId = m_list.GetChannelId(m_list.GetSelectedRow());
        // Matches by id, not by shown text. The blank entry at the top has an empty id, so a row
        // whose id is empty shows that entry.
        for (size_t i = 0; i < m_aChoices.size(); ++i)
            if (m_aChoices[i].second == strId)
                ::SendMessageW(Control(kLoadXMLTVChoiceId), CB_SETCURSEL, static_cast<WPARAM>(i), 0);
    }
    void CommitChoice()
    {
        const intptr_t nChoice = GetComboData(Control(kLoadXMLTVChoiceId), -1);
        // With nothing picked the data is -1, and the row is left unchanged.
        if (nChoice < 0 || static_cast<size_t>(nChoice) >= m_aChoices.size())
            return;
        // The blank entry passes on an empty id, which is how the user takes a connection away.
        m_list.SetChannelId(m_list.GetSelectedRow(), m_aChoices[static_cast<size_t>(nChoice)].second);
    }

    CXMLTVChannelMapList m_list;
    // Pairs of shown text and channel id, in the order of the combo box.
    std::vector<std::pair<CWString, CWString>> m_aChoices;
};

class CGuideFinishPage final : public CGuidePage {
public:
    using CGuidePage::CGuidePage;
    CWString GetDescription() override { return Translate(u"Click finish to finish loading the program guide."); }

    void OnCreateChildren() override
    {
        AddRow(AddControl(u"Static", Translate(u"You have successfully configured how to load program guide data."),
                          SS_LEFT | SS_NOPREFIX, -1),
               kLoadRowHeight);
        AddRow(AddControl(u"Button",
                          Translate(u"Automatically load the program guide this way once a day in the "
                                    u"background"),
                          WS_TABSTOP | BS_AUTOCHECKBOX, kLoadRecurringId),
               kLoadRowHeight);
        AddRow(AddControl(u"Static", Translate(u"Click 'Finish' to complete loading the program guide."),
                          SS_LEFT | SS_NOPREFIX, -1),
               kLoadRowHeight);
    }
    bool IsApplicable() override
    {
        // A reset cannot recur, so its page has no check box for it.
        ShowRow(Control(kLoadRecurringId), m_settings.loadMode != eGuideLoadReset);
        SetChecked(Control(kLoadRecurringId), m_settings.recurring != 0);
        return true;
    }
    bool CanLeaveForward() override
    {
        // For a reset the hidden box is not read; SaveSettings sets the flag to 0 in that mode.
        if (m_settings.loadMode != eGuideLoadReset)
            m_settings.recurring = IsChecked(Control(kLoadRecurringId)) ? 1 : 0;
        return true;
    }
};

} // namespace

// The code is what the settings store and what mc2xml gets after -c; the name is only shown. The
// order follows the English names, so DE for Germany stands after FR. US has to stay in the table,
// because LoadSettings falls back to it. The table is built once, and callers may keep the
// reference.
const std::vector<SMc2xmlCountry>& GetMc2xmlCountries()
{
    static const std::vector<SMc2xmlCountry> aCountries = {
        {u"AT", u"Austria"}, {u"BE", u"Belgium"},        {u"CA", u"Canada"},        {u"DK", u"Denmark"},
        {u"FI", u"Finland"}, {u"FR", u"France"},         {u"DE", u"Germany"},       {u"IN", u"India"},
        {u"IE", u"Ireland"}, {u"IL", u"Israel"},         {u"IT", u"Italy"},         {u"JP", u"Japan"},
        {u"KR", u"Korea"},   {u"MX", u"Mexico"},         {u"NL", u"Netherlands"},   {u"NO", u"Norway"},
        {u"PL", u"Poland"},  {u"PT", u"Portugal"},       {u"RU", u"Russia"},        {u"SK", u"Slovakia"},
        {u"ES", u"Spain"},   {u"SE", u"Sweden"},         {u"CH", u"Switzerland"},   {u"TW", u"Taiwan"},
        {u"TR", u"Turkey"},  {u"UK", u"United Kingdom"}, {u"US", u"United States"},
    };
    return aCountries;
}

// Makes the combo box entries from the map of ids to names, each paired with its id.
std::vector<std::pair<CWString, CWString>> GetXMLTVChoices(const std::map<CWString, CWString>& mapChannels)
{
    std::vector<std::pair<CWString, CWString>> aChoices;
    for (const auto& [strId, strName] : mapChannels) {
        CWString strShown = strName;
        // Round brackets in the name become square ones, so the only round pair is the one around
        // the id: the name News (HD) with the id 5.1 is shown as News [HD] (5.1).
        strShown.Replace(u"(", u"[");
        strShown.Replace(u")", u"]");
        aChoices.emplace_back(CWString::FormatNew(u"%s (%s)", strShown.GetString(), strId.GetString()), strId);
    }
    // The map is ordered by id. Sorting the pairs orders them by shown text instead, and by id
    // where two texts are equal.
    std::sort(aChoices.begin(), aChoices.end());
    // Added after the sort, so the blank entry is sure to be index 0, even before names that sort
    // early.
    aChoices.insert(aChoices.begin(), {CWString(), CWString()});
    return aChoices;
}

// The pages are added in the order in which the data comes about: the mode, then the acquired
// file, then its channels. A page moved ahead of its source would show the values of an earlier
// pass.
void AddGuideLoadingPages(CLoadProgramGuideWizard& wizard)
{
    wizard.AddPage(new CGuideMethodPage(wizard), true);
    wizard.AddPage(new CGuideSettingsPage(wizard), true);
    wizard.AddPage(new CGuideChannelsPage(wizard), true);
    wizard.AddPage(new CGuideFinishPage(wizard), true);
}

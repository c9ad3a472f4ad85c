/*
 * Fills a dialog with six template edits from one table and saves them on OK. OnInitDialog makes a
 * keyword edit for each table row and binds it to the row's control; OnOK asks the same objects to
 * save. The table and the member array share their size and index, so a new template needs a row,
 * a larger count and a control in the dialog.
 */
#include "playback/dialogs/PlayerTemplateDlg.h"

#include "system/tools/Translation.h"

// As literals in macros the lists can be joined at compile time, which the stopped mode's list
// does with this one.
#define PLAYER_TEMPLATE_TITLE_KEYWORDS u"[Name]|[Artist]|[Album]|[Track #]|[Genre]|[Date (year)]|[Comment]|[Rating]"
#define PLAYER_TEMPLATE_STATUS_KEYWORDS                                                                   \
    u"[Elapsed Time]|[Remaining Time]|[Duration]|[Bitrate]|[Bitrate (labeled)]|[Sample Rate]|[Channels]|" \
    u"[PN Position]|[PN Tracks]|[BPM]|[Intensity]"
// The stopped mode's own fields, an empty entry, then the title fields.
#define PLAYER_TEMPLATE_STOP_KEYWORDS \
    u"[App Name]|[Zone]|[Library]|[Playstate]|[View Filter]||" PLAYER_TEMPLATE_TITLE_KEYWORDS

// The first default is the one shown until something is saved, so order matters: 1656 starts with
// "[Name] ([Album])", while 1664 lists the same two the other way round. The set name is the key
// the presets are saved under; after a change of name the saved ones are no longer found.
const std::array<SPlayerTemplate, kPlayerTemplateCount> kPlayerTemplates = {{
    {1656, u"Player Template Title", PLAYER_TEMPLATE_TITLE_KEYWORDS, u"[Name] ([Album])|[Name] ([Artist] - [Album])"},
    {1657, u"Player Template Status", PLAYER_TEMPLATE_STATUS_KEYWORDS,
     u"[Elapsed Time] // [Total Time] - [Bitrate (labeled)]   [PN Position] of [PN Tracks]  [Zone]|"
     u"[Remaining Time] // [Total Time] - [Sample Rate] - [Channels]Ch   [PN Position] of [PN Tracks]  [Zone]"},
    {1664, u"Player Template Title (Alt)", PLAYER_TEMPLATE_TITLE_KEYWORDS,
     u"[Name] ([Artist] - [Album])|[Name] ([Album])"},
    {1665, u"Player Template Status (Alt)", PLAYER_TEMPLATE_STATUS_KEYWORDS,
     u"[Remaining Time] // [Total Time] - [Sample Rate] kHz - [Channels] ch   [PN Position] of [PN Tracks]  [Zone]|"
     u"[Elapsed Time] // [Total Time] - [Bitrate (labeled)]   [PN Position] of [PN Tracks]  [Zone]"},
    {1666, u"Player Template Title (Stop)", PLAYER_TEMPLATE_STOP_KEYWORDS, u"[App Name]|[App Name] ([Library])"},
    {1667, u"Player Template Status (Stop)", PLAYER_TEMPLATE_STOP_KEYWORDS,
     u"[Library] - [Zone] - [View Filter]|[Playstate] - [PN Position] of [PN Tracks]"},
}};

#undef PLAYER_TEMPLATE_TITLE_KEYWORDS
#undef PLAYER_TEMPLATE_STATUS_KEYWORDS
#undef PLAYER_TEMPLATE_STOP_KEYWORDS

CPlayerTemplateDlg::CPlayerTemplateDlg(CWnd* pParentWnd) : CDialog(kPlayerTemplateDlgId, pParentWnd)
{
}

CPlayerTemplateDlg::~CPlayerTemplateDlg() = default;

BOOL CPlayerTemplateDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(Translate(GetWindowText()).GetString());
    for (size_t i = 0; i < kPlayerTemplates.size(); ++i) {
        const SPlayerTemplate& entry = kPlayerTemplates[i];
        m_aspKeywords[i] = CreateKeywordEdit();
        m_aspKeywords[i]->Initialize(entry.nEditId, this, entry.pszDefaultPresets, entry.pszKeywords, entry.pszSetName,
                                     1, false);
    }
    return TRUE;
}

void CPlayerTemplateDlg::OnOK()
{
    for (const auto& spKeywords : m_aspKeywords) {
        // The entries are null until OnInitDialog has run.
        if (spKeywords)
            spKeywords->SavePresets();
    }
    // Saving comes before this, while the controls that hold the texts are sure to exist.
    EndDialog(IDOK);
}

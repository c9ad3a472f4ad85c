/*
 * Edits a playlist's audience figures as percentages in the dialog while the playlist itself holds
 * them as fractions in text properties. The constructor looks the playlist up once; without it,
 * filling the edits and storing them both do nothing. OnOK drives the rest: it reads the edits,
 * normalises the two groups, asks about any change, writes the final figures back into the edits
 * and only then stores them. Reading multiplies by 100 and storing divides by 100, so the two
 * conversions must be changed together.
 */
#include "ui/main/commands/RoduravadPropertiesDlg.h"

#include <cmath>
#include <cstdlib>

#include "library/organise/PlaylistsDB.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"
#include "ui/main/commands/DialogTexts.h"

namespace {

constexpr int kPlaylistEdit = 1974;
constexpr int kUrlEdit = 1009;
constexpr int kImageEdit = 1673;
constexpr int kMaleEdit = 1991;
constexpr int kFemaleEdit = 1947;
// The index ties three things together: edit i, label i and the property "Age i". Reordering one
// table alone would show or store a share under the wrong range.
constexpr int kAgeEdits[kAudienceAgeRanges] = {1794, 1992, 1993, 1994, 1995, 1996, 1997, 1998};
constexpr const char16_t* kAgeLabels[kAudienceAgeRanges] = {u"Under 10", u"10-19", u"20-29", u"30-39",
                                                            u"40-49",    u"50-59", u"60-69", u"70 and up"};

// Entered decimals such as 33.3 have no exact binary form, so their sum may miss 100 by a rounding
// error; an exact comparison would then ask the user about nothing. A sum of 99.999 is still
// outside the tolerance and is normalised.
bool IsWhole(double dSum, double dWhole)
{
    return std::fabs(dSum - dWhole) < 1e-9;
}

CWString Percent(double dValue)
{
    return CWString::FormatNew(u"%.3f", dValue);
}

double ReadShare(const CPlaylistEx& playlist, const CWString& strName)
{
    // A stored "0.45" becomes 45. strtod gives 0 for text that does not start with a number, so
    // such a property shows as 0 and not as an error.
    return std::strtod(playlist.GetProperties().GetString(strName).ToUtf8().c_str(), nullptr) * 100.0;
}

CWString ShareText(double dPercent)
{
    CWString strText;
    strText.SetDouble(dPercent, -1);
    return strText;
}

} // namespace

CWString NormalizeAudienceShares(SAudienceShares& shares)
{
    CWString strText;
    // The sum is taken before either share changes, because both are scaled by it: 30 and 30 add
    // up to 60 and become 30 * 100 / 60 = 50 each. A sum of 0 is left alone, which also keeps the
    // division away from zero.
    const double dSex = shares.dMale + shares.dFemale;
    if (!IsWhole(dSex, 100.0) && !IsWhole(dSex, 0.0)) {
        shares.dMale = shares.dMale * 100.0 / dSex;
        shares.dFemale = shares.dFemale * 100.0 / dSex;
        strText += Translate(u"Male Percentage has been normalized to ") + Percent(shares.dMale) + u"\n" +
                   Translate(u"Female Percentage has been normalized to ") + Percent(shares.dFemale) + u"\n";
    }
    double dAges = 0.0;
    for (const double dAge : shares.adAge)
        dAges += dAge;
    if (!IsWhole(dAges, 100.0) && !IsWhole(dAges, 0.0)) {
        for (int i = 0; i < kAudienceAgeRanges; ++i) {
            // Once the group is off, each of the eight ranges is rescaled and listed, those at 0
            // included: 20, 20 and 10 with the rest 0 add up to 50 and become 40, 40 and 20.
            shares.adAge[i] = shares.adAge[i] * 100.0 / dAges;
            strText += Translate(u"Age range ") + Translate(kAgeLabels[i]) + Translate(u" has been normalized to ") +
                       Percent(shares.adAge[i]) + u"\n";
        }
    }
    return strText;
}

CRoduravadPropertiesDlg::CRoduravadPropertiesDlg(int nPlaylistId, CWnd* pParent)
    : CDialog(kRoduravadPropertiesDlgId, pParent)
{
    HVDB* pDatabase = GetHVDB();
    CPlaylistsExDB* pPlaylists = pDatabase ? pDatabase->GetPLDB() : nullptr;
    if (pPlaylists)
        m_spPlaylist = pPlaylists->GetPlaylistByID(nPlaylistId);
}

BOOL CRoduravadPropertiesDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    TranslateDialogTexts(*this, {IDOK, IDCANCEL});
    if (!m_spPlaylist)
        return TRUE;
    SetDlgItemText(kPlaylistEdit, m_spPlaylist->GetName().GetString());
    SetDlgItemText(kUrlEdit, m_spPlaylist->GetProperties().GetString(u"URL").GetString());
    SetDlgItemText(kImageEdit, m_spPlaylist->GetProperties().GetString(u"Image").GetString());
    SetDlgItemText(kMaleEdit, ShareText(ReadShare(*m_spPlaylist, u"Sex Male")).GetString());
    SetDlgItemText(kFemaleEdit, ShareText(ReadShare(*m_spPlaylist, u"Sex Female")).GetString());
    for (int i = 0; i < kAudienceAgeRanges; ++i)
        SetDlgItemText(kAgeEdits[i],
                       ShareText(ReadShare(*m_spPlaylist, CWString::FormatNew(u"Age %d", i))).GetString());
    return TRUE;
}

SAudienceShares CRoduravadPropertiesDlg::ReadShares() const
{
    auto readEdit = [this](int nId) { return std::strtod(GetDlgItemText(nId).ToUtf8().c_str(), nullptr); };
    SAudienceShares shares;
    shares.dMale = readEdit(kMaleEdit);
    shares.dFemale = readEdit(kFemaleEdit);
    for (int i = 0; i < kAudienceAgeRanges; ++i)
        shares.adAge[i] = readEdit(kAgeEdits[i]);
    return shares;
}

void CRoduravadPropertiesDlg::StoreProperties(const SAudienceShares& shares, const CWString& strUrl,
                                              const CWString& strImage)
{
    if (!m_spPlaylist)
        return;
    // Takes percentages and stores fractions, 45 as 0.45. The sums are not checked here, so a
    // caller has to normalise first, as OnOK does.
    m_spPlaylist->SetProperty(u"Sex Male", ShareText(shares.dMale / 100.0));
    m_spPlaylist->SetProperty(u"Sex Female", ShareText(shares.dFemale / 100.0));
    for (int i = 0; i < kAudienceAgeRanges; ++i)
        m_spPlaylist->SetProperty(CWString::FormatNew(u"Age %d", i), ShareText(shares.adAge[i] / 100.0));
    m_spPlaylist->SetProperty(u"URL", strUrl);
    m_spPlaylist->SetProperty(u"Image", strImage);
}

void CRoduravadPropertiesDlg::OnOK()
{
    SAudienceShares shares = ReadShares();
    const CWString strChanges = NormalizeAudienceShares(shares);
    // The question comes up only when a share changed. Any answer but OK returns before an edit or
    // property is touched, so the dialog stays open with the figures as typed.
    if (strChanges.IsNotEmpty() &&
        AskMessageBox(strChanges, Translate(u"Roduravad Properties"), MB_OKCANCEL, IDOK) != IDOK)
        return;
    SetDlgItemText(kMaleEdit, ShareText(shares.dMale).GetString());
    SetDlgItemText(kFemaleEdit, ShareText(shares.dFemale).GetString());
    for (int i = 0; i < kAudienceAgeRanges; ++i)
        SetDlgItemText(kAgeEdits[i], ShareText(shares.adAge[i]).GetString());
    StoreProperties(shares, GetDlgItemText(kUrlEdit), GetDlgItemText(kImageEdit));
    CDialog::OnOK();
}

/*
 * Reduces the candidates of a disc's tracks to distinct albums, asks which one to take and finds a
 * track's candidate for it. An answer is an index into the album vector handed to
 * ChooseKordexMatch; the list box rows are added in that vector's order, which lets the selected
 * row serve as the index. The answer comes from an installed function if there is one, otherwise
 * from the modal dialog.
 */
#include "disc/lookup/KordexMatchDlg.h"

#include "platform/controls/ListBox.h"
#include "platform/window/Message.h"

namespace {

// Function-local so that it exists before its first use; while the function is empty, the dialog
// asks.
KordexMatchChooser& InstalledChooser()
{
    static KordexMatchChooser s_fnChoose;
    return s_fnChoose;
}

bool IsSameAlbum(const KordexTrackInfo& one, const KordexTrackInfo& other)
{
    return one.strAlbum.CompareNoCase(other.strAlbum) == 0 && one.strArtist.CompareNoCase(other.strArtist) == 0;
}

} // namespace

std::vector<KordexTrackInfo> GetKordexAlbumChoices(const KordexMatches& matches)
{
    std::vector<KordexTrackInfo> aAlbums;
    for (const auto& [nKey, aCandidates] : matches) {
        for (const KordexTrackInfo& candidate : aCandidates) {
            bool bKnown = false;
            // The first candidate of an album stands for it, year and spelling included: a later
            // one with another year adds no entry.
            for (const KordexTrackInfo& album : aAlbums)
                bKnown = bKnown || IsSameAlbum(album, candidate);
            if (!bKnown)
                aAlbums.push_back(candidate);
        }
    }
    return aAlbums;
}

const KordexTrackInfo* PickKordexCandidate(const std::vector<KordexTrackInfo>& aCandidates,
                                           const KordexTrackInfo* pAlbum)
{
    for (const KordexTrackInfo& candidate : aCandidates) {
        if (pAlbum && IsSameAlbum(candidate, *pAlbum))
            return &candidate;
    }
    // The result points into aCandidates, so it holds only while that vector is alive and
    // unchanged.
    return aCandidates.empty() ? nullptr : &aCandidates.front();
}

CWString FormatKordexAlbumChoice(const KordexTrackInfo& album)
{
    CWString strText = album.strArtist + u" - " + album.strAlbum;
    if (album.nYear > 0)
        strText += CWString::FormatNew(u" (%d)", album.nYear);
    return strText;
}

void SetKordexMatchChooser(KordexMatchChooser fnChoose)
{
    InstalledChooser() = std::move(fnChoose);
}

int ChooseKordexMatch(const std::vector<KordexTrackInfo>& aAlbums)
{
    if (InstalledChooser())
        return InstalledChooser()(aAlbums);
    CKordexMatchDlg dialog(aAlbums);
    return dialog.DoModal() == IDOK ? dialog.GetChoice() : -1;
}

CKordexMatchDlg::CKordexMatchDlg(const std::vector<KordexTrackInfo>& aAlbums, CWnd* pParentWnd)
    : CDialog(kKordexMatchDlgId, pParentWnd)
{
    for (const KordexTrackInfo& album : aAlbums)
        m_astrAlbums.Add(FormatKordexAlbumChoice(album));
}

BOOL CKordexMatchDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CWnd* pList = GetDlgItem(kKordexMatchListId);
    for (int i = 0; pList && i < m_astrAlbums.GetCount(); ++i)
        (void)pList->SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(m_astrAlbums[i].GetString()));
    if (pList)
        (void)pList->SendMessage(LB_SETCURSEL, 0, 0);
    return TRUE;
}

void CKordexMatchDlg::OnOK()
{
    CWnd* pList = GetDlgItem(kKordexMatchListId);
    const int nSelected = pList ? static_cast<int>(pList->SendMessage(LB_GETCURSEL)) : -1;
    // LB_GETCURSEL gives -1 without a selection; OK then takes the first album.
    m_nChoice = nSelected >= 0 ? nSelected : 0;
    CDialog::OnOK();
}

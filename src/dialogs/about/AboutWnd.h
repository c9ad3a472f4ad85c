#pragma once
// CAboutWnd: Help > "About...": the product picture ("image:About"), the edition's line when
// the flavor has one, and the maker's notices with the maker's name as a link to the maker's
// page, in a modal container dialog sized to the window.
// Thread: the UI thread.

#include <functional>

#include "core/WString.h"
#include "ui/framework/ItemHostWnd.h"

class CSkinImageItem;
class CSkinTextItem;

// The maker's texts and page.
inline constexpr char16_t kAboutOwnershipText[] = u"Copyright \u00A9 2026 ";
inline constexpr char16_t kAboutMakerName[] = u"The Halvora developers";
inline constexpr char16_t kAboutRightsText[] = u"See License.txt.";
inline constexpr char16_t kAboutPatentText[] = u"No patent is claimed for any part of this program.";
inline constexpr char16_t kAboutMakerAddress[] = u"https://halvora.org/about";

class CAboutWnd : public VXItemHostWnd {
public:
    static constexpr const char16_t* c_pszClassName = u"Vantrel Owner Draw Class";

    CAboutWnd();
    ~CAboutWnd() override;

    const char* GetTypeName() const override { return "CAboutWnd"; }
    // Shows the window in its modal dialog; always 1.
    int Show();
    // The window alone, as Show makes it (tests look at it without the modal loop).
    bool CreateAbout(const VXWndRef& refParent);

    VXSize GetIdealSize() override;
    void OnCreateChildren() override;
    void LayoutChildren(VXLayoutRect& area) override;
    void OnItemClicked(int nIndex, VXSkinItem* pItem) override;
    // Enter and Escape (its own, or handed over by the dialog) close the box.
    LRESULT WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override;

    CSkinTextItem* GetEditionLine() const { return m_pEdition; }
    CSkinTextItem* GetMakerLink() const { return m_pMakerLink; }
    CSkinTextItem* GetOwnershipLine() const { return m_pOwnership; }
    CSkinTextItem* GetRightsLine() const { return m_pRights; }
    int CountTextItems() const;

    // Tests: how the maker's page is opened (empty: the desktop's browser).
    static void SetPageOpener(std::function<bool(const CWString&)> fnOpener);

private:
    int LineHeight();

    CSkinImageItem* m_pPicture = nullptr; // owned by the child list, as the text items
    CSkinTextItem* m_pEdition = nullptr;
    CSkinTextItem* m_pOwnership = nullptr;
    CSkinTextItem* m_pMakerLink = nullptr;
    CSkinTextItem* m_pRights = nullptr;
    CSkinTextItem* m_pPatent = nullptr;
    int m_nOuterMargin = 0;
    int m_nPictureMargin = 0;
    int m_nRowIndent = 8;
    int m_nGap = 4;
    bool m_bFocusAsked = false;
};

// The main menu's about command knows it by this name.
using CAboutDlg = CAboutWnd;

void InstallAboutBox();

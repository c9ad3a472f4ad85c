#pragma once
// CDivantaDetailsScreen: the file details beside the menu list of a file level or Playing Now.
// From the top: the file's picture area, the file menu (CDivantaFileRoller), and the detail
// rows of the first file, chosen by its media type ("Artist", "Album"... for audio), each
// a lower-case caption and its value. While the file menu or the rows have the focus the
// screen is expanded: the picture takes 35 % of the height instead of 55 % and the rows show.
//
// Rulings:
// - The rows are the screen's own focusable part; it is drawn with the 2D layer until the
//   screen object list exists. The arrows move a selected row, kept in view and drawn on the
//   list's highlight while the rows have the focus. The picture area holds the picture object (CDivantaPipObject)
//   in the engine's scene, which the window's 2D background leaves uncovered.
// - A list field shows one value per line.
// - A search level has none: its keyboard stands beside the list.
// Thread: the UI thread.

#include <memory>
#include <vector>

#include "library/filelists/MediaInfoArray.h"
#include "platform/gdi/WinGdi.h"
#include "ui/fullscreen/DivantaFileRoller.h"
#include "ui/fullscreen/DivantaScreen.h"
#include "ui/render3d/DXObject.h"

class CDivantaDetailsScreen;
class CDivantaLayout;
class CDivantaMenuList;
class CDivantaPipObject;
class CDivantaSkinItem;
class CDivantaTheme;

struct CDivantaDetailRow {
    CWString strCaption; // lower case
    CWString strValue;

    // The row's height for a row of the width: the value's lines in the medium font as they wrap
    // beside the caption's column, with the list's margins.
    int GetSize(CDivantaTheme& theme, const CDivantaDetailsScreen& screen, int nRowWidth) const;
    // Inside the list's margins of the rectangle: the caption right-aligned in its column, the
    // value beside it; the medium font is selected into hdc.
    void Draw(HDC hdc, CDivantaTheme& theme, const CDivantaDetailsScreen& screen, const RECT& rcRow) const;
    // The largest of the medium and smaller fonts in which the caption fits the width.
    int CaptionFont(HDC hdc, const CDivantaLayout& layout, int nWidth) const;
};

class CDivantaDetailsScreen final : public CDivantaScreen {
public:
    CDivantaDetailsScreen(CDivantaTheme* pTheme, CDivantaMenuList* pOwner);
    ~CDivantaDetailsScreen() override;

    // Takes what is given (a rectangle, files, expanded 0/1; -1 keeps it) and rebuilds.
    int Show(const VXRect* pRect, const CMediaInfoArray* pFiles, int nExpanded);
    // Expanded while the file menu or the rows have the focus; 1.
    int UpdateExpanded();
    int IsExpanded() const { return m_nExpanded; }
    int HandleAction(int nAction, int nParam) override;
    void Draw(HDC hdc);

    // Appends a row when the screen has a value for it (captions are kept in lower case).
    void AddDetailRow(const CWString& strCaption, const CWString& strValue);
    // A row of the field's text for the file; nothing for an unknown field or an empty value.
    void AddFieldRow(const CMediaInfoArray& files, int nFile, const CWString& strField);

    CDivantaFileRoller& GetFileMenu() { return m_fileMenu; }
    const std::vector<CDivantaDetailRow>& GetRows() const { return m_aRows; }
    const CMediaInfoArray& GetFiles() const { return m_files; }
    const VXRect& GetScreenRect() const { return m_rcScreen; }
    const VXRect& GetPictureRect() const { return m_rcPicture; }
    // The picture object; null while the engine has no scene.
    CDivantaPipObject* GetPip() const;
    // The caption column's width for rows of the width.
    int GetCaptionWidth(int nWidth) const;

protected:
    int OnActiveChanged() override;

private:
    void BuildRows();
    void Place();
    void ShowPicture();
    void ScrollToSelectedRow();
    const CDivantaSkinItem& HighlightItem() const;

    CDivantaMenuList* m_pOwner;
    std::vector<CDivantaDetailRow> m_aRows;
    CDivantaFileRoller m_fileMenu;
    CMediaInfoArray m_files;
    VXRect m_rcScreen;
    VXRect m_rcPicture;
    VXRect m_rcRows;
    int m_nExpanded = 0;
    int m_nFirstRow = 0;
    // The row the arrows stand on; kept among the rows shown.
    int m_nSelectedRow = 0;
    CDXObjectRef m_pip;
};

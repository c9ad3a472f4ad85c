#pragma once
// CDivantaChoiceScreen: a message box of the program shown inside the full-screen interface.
// The window dims under the skin's "DisableOverlay" picture and a box on its "DialogBack"
// picture shows the message, the buttons as a vertical list of choices and, for a text
// prompt, the typed text with the on-screen keyboard. Up and Down move between the choices,
// Enter answers the chosen one, Back (and Left outside prompts) the cancel answer; with fewer
// than four choices a letter answers the first choice that begins with it. While it runs, the
// screen stack's floor keeps every screen below it from the focus and the clicks.
// CDivantaChoiceHost makes these screens for the message-box service while the interface is
// up; InstallDivantaChoiceHost and RemoveDivantaChoiceHost follow the window's life.
//
// Rulings:
// - A standard box (OK, Yes/No...) lists its buttons' translated names and answers their ids.
// - A box whose window is destroyed answers its cancel text.
// - A self-closing box answers its time-out button once its time has passed.
// - The message takes the lines it wraps to, at most 60 % of the box's height, so that the
//   choices fit below it.
// - The box and the choices are drawn with the 2D layer until the effect objects exist, over
//   everything else of the window (DrawDivantaChoiceScreens). The choices list is the screen of
//   the stack (CDivantaChoiceList); it and the keyboard live only while the box runs, and end
//   with the window (CloseDivantaChoiceScreens) if it goes first.
// Thread: the UI thread.

#include <memory>
#include <vector>

#include "core/Stopwatch.h"
#include "platform/gdi/WinGdi.h"
#include "system/tools/MessageBoxHost.h"
#include "ui/fullscreen/DivantaKeyboard.h"
#include "ui/fullscreen/DivantaScreen.h"
#include "ui/fullscreen/DivantaScrollBar.h"

class CDivantaWnd;
class CDivantaChoiceScreen;

class CDivantaChoiceKeyboard final : public CDivantaKeyboard {
public:
    CDivantaChoiceKeyboard(CDivantaTheme* pTheme, CDivantaChoiceScreen* pScreen)
        : CDivantaKeyboard(pTheme, 1), m_pScreen(pScreen)
    {
    }
    CWString GetText() const override;
    void SetText(const CWString& strText) override;

private:
    CDivantaChoiceScreen* m_pScreen;
};

// The choices as a screen of the stack: its actions go to the box.
class CDivantaChoiceList final : public CDivantaScreen {
public:
    CDivantaChoiceList(CDivantaTheme* pTheme, CDivantaChoiceScreen* pBox) : CDivantaScreen(pTheme), m_pBox(pBox) {}
    int HandleAction(int nAction, int nParam) override;

private:
    CDivantaChoiceScreen* m_pBox;
};

class CDivantaChoiceScreen final : public IDivantaMessageBox {
public:
    CDivantaChoiceScreen(CDivantaTheme* pTheme, const SMessageBoxRequest& request);
    ~CDivantaChoiceScreen() override;

    const SMessageBoxRequest& GetRequest() const override { return m_request; }
    void Run() override;
    SMessageBoxAnswer GetAnswer() const override { return m_answer; }
    // An action of the choices list; 1 when it was used.
    int OnCommand(int nAction, int nParam);
    // The window is going: the list and the keyboard end now, and the box answers its cancel text.
    void Close();

    // Lays the box out in its rectangle; the height the contents need from its top.
    int LayoutBox(int nTopOffset);
    void Draw(HDC hdc);

    const std::vector<CWString>& GetChoices() const { return m_astrChoices; }
    int GetSelection() const { return m_nSelection; }
    int IsDone() const { return m_bDone; }
    CDivantaChoiceList* GetList() const { return m_spList.get(); }
    const CWString& GetEditText() const { return m_strEdit; }
    void SetEditText(const CWString& strText);
    const VXRect& GetBoxRect() const { return m_rcBox; }
    VXRect GetChoiceRect(int nIndex) const;
    // More choices than rows: the list shows its scroll bar at its right.
    bool ShowsScrollBar() const { return m_nRowsShown < int(m_astrChoices.size()); }
    CDivantaWnd* GetWindow() const;

private:
    void Answer(const CWString& strChoice);
    int AnswerIndex(int nIndex);
    int RowHeight() const;
    int ScrollThickness() const;
    int OnClick(POINT pt);
    void Invalidate() const;

    CDivantaTheme* m_pTheme;
    SMessageBoxRequest m_request;
    SMessageBoxAnswer m_answer;
    CWString m_strMessage;
    CWString m_strEdit;
    std::vector<CWString> m_astrChoices;
    // The ids of a standard box's buttons, one per choice; empty for custom buttons.
    std::vector<int> m_anIds;
    CWString m_strCancel;
    int m_nSelection = 0;
    int m_nFirstShown = 0;
    int m_nRowsShown = 1;
    int m_bDone = 0;
    VXRect m_rcBox;
    VXRect m_rcMessage;
    VXRect m_rcEdit;
    VXRect m_rcChoices;
    CStopwatch m_shown;
    mutable CDivantaScrollBar m_scrollBar;
    std::unique_ptr<CDivantaChoiceList> m_spList;
    std::unique_ptr<CDivantaChoiceKeyboard> m_spKeyboard;
};

// Makes the screens while the window is up; the window installs it for its life.
void InstallDivantaChoiceHost(CDivantaWnd* pWindow);
void RemoveDivantaChoiceHost(CDivantaWnd* pWindow);
// Draws the choice screens open over the window, oldest first.
void DrawDivantaChoiceScreens(CDivantaWnd* pWindow, HDC hdc);
void CloseDivantaChoiceScreens(CDivantaWnd* pWindow);

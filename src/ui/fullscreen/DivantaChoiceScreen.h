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
// - The box is drawn with the 2D layer until the effect objects exist, over everything else of
//   the window (DrawDivantaChoiceScreens), and the choices list (one CDivantaChoiceItem per
//   choice) over it. The list is the box's own screen of the stack; it and the keyboard live
//   only while the box runs, and end with the window (CloseDivantaChoiceScreens) if it goes
//   first.
// Thread: the UI thread.

#include <memory>
#include <vector>

#include "core/Stopwatch.h"
#include "platform/gdi/WinGdi.h"
#include "system/tools/MessageBoxHost.h"
#include "ui/fullscreen/DivantaKeyboard.h"
#include "ui/fullscreen/DivantaScreenObject.h"

class CDivantaWnd;
class CDivantaChoiceScreen;
class CDivantaScreenObjectList;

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

// One choice of the list, at the choice's position.
class CDivantaChoiceItem final : public CDivantaScreenObject {
public:
    CDivantaChoiceItem(CDivantaTheme* pTheme, CDivantaChoiceScreen* pScreen) : m_pTheme(pTheme), m_pScreen(pScreen) {}

    int GetKind() const override { return eDivantaObjectImageOnRequest; }
    int Draw(int nWidth, int nHeight, VXPaintImage* pImage) override;
    SIZE GetSize(const VXRect& rcView) override;

private:
    CDivantaTheme* m_pTheme;
    CDivantaChoiceScreen* m_pScreen;
};

class CDivantaChoiceScreen final : public IDivantaMessageBox, public IDivantaListSink {
public:
    CDivantaChoiceScreen(CDivantaTheme* pTheme, const SMessageBoxRequest& request);
    ~CDivantaChoiceScreen() override;

    const SMessageBoxRequest& GetRequest() const override { return m_request; }
    void Run() override;
    SMessageBoxAnswer GetAnswer() const override { return m_answer; }
    // An action of the choices list; 1 when it was used, 0 when the list goes on with it.
    int OnCommand(int nAction, int nParam);
    int OnCommand(CDivantaScreenObjectList* pList, int nAction, int nParam) override;
    // The window is going: the list and the keyboard end now, and the box answers its cancel text.
    void Close();

    // Lays the box out in its rectangle; the height the contents need from its top.
    int LayoutBox(int nTopOffset);
    void Draw(HDC hdc);

    const std::vector<CWString>& GetChoices() const { return m_astrChoices; }
    // The list's selection while it runs; before, the default choice.
    int GetSelection() const;
    int IsDone() const { return m_bDone; }
    CDivantaScreenObjectList* GetList() const { return m_spList.get(); }
    const CWString& GetEditText() const { return m_strEdit; }
    void SetEditText(const CWString& strText);
    const VXRect& GetBoxRect() const { return m_rcBox; }
    const VXRect& GetEditRect() const { return m_rcEdit; }
    int RowHeight() const;
    CDivantaWnd* GetWindow() const;

private:
    void Answer(const CWString& strChoice);
    // Empty out of range.
    CWString ChoiceAt(int nIndex) const;
    int AnswerIndex(int nIndex);
    void MakeList();
    // Places the list in the choices' rectangle, a scroll bar beside it when they overflow.
    void PlaceList();
    void CloseList();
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
    int m_bDone = 0;
    VXRect m_rcBox;
    VXRect m_rcMessage;
    VXRect m_rcEdit;
    VXRect m_rcChoices;
    // The height all the choices take.
    int m_nChoicesNeeded = 0;
    CStopwatch m_shown;
    std::unique_ptr<CDivantaScreenObjectList> m_spList;
    std::unique_ptr<CDivantaChoiceKeyboard> m_spKeyboard;
};

// Makes the screens while the window is up; the window installs it for its life.
void InstallDivantaChoiceHost(CDivantaWnd* pWindow);
void RemoveDivantaChoiceHost(CDivantaWnd* pWindow);
// Draws the choice screens open over the window, oldest first.
void DrawDivantaChoiceScreens(CDivantaWnd* pWindow, HDC hdc);
void CloseDivantaChoiceScreens(CDivantaWnd* pWindow);

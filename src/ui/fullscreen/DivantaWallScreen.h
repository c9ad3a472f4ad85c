#pragma once
// CDivantaWallScreen: the library's 3D wall as a screen of the full-screen interface, in the
// interface's own engine with the files of the current level. The arrows move the selection
// (or the hovered row of an open card) and leave the wall when nothing moved; Enter and a
// click open the selected tile's card or carry out its row; a drag slides the wall.
// The layout shows it in place of the menu list on a library level whose view path holds a
// "Showroom" element.
// Thread: the UI thread.

#include "ui/fullscreen/DivantaScreen.h"
#include "ui/render3d/DXObject.h"

class CDXCore;
class CDXWallController;
class CDivantaMenuItem;

class CDivantaWallScreen final : public CDivantaScreen {
public:
    // The wall goes into the engine's scene when the engine has one.
    CDivantaWallScreen(CDivantaTheme* pTheme, CDXCore* pEngine);
    ~CDivantaWallScreen() override;

    int HandleAction(int nAction, int nParam) override;
    // The wall's camera shows it in the screen's place, centred there.
    int OnRectChanged() override;
    CDXWallController* GetController() const;

    // Whether the level shows the wall: a library level with a "Showroom" element in its view
    // path.
    static bool IsShowroom(const CDivantaMenuItem& item);

private:
    int Leave(int dx, int dy);

    CDXCore* m_pEngine;
    CDXObjectRef m_controller;
    POINT m_ptDrag{0, 0};
};

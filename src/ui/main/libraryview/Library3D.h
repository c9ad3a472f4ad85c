#pragma once
// The 3D seam of the library view: the 3D subsystem installs a provider of its engine; without
// one (the default) the 3D mode is neither offered nor shown.
// Thread: the UI thread.

#include <memory>

#include "ui/framework/WndRef.h"

class CPropertyObject;
class VXWnd;

class I3DEngine {
public:
    virtual ~I3DEngine() = default;
    // Non-zero when the 3D wall can be shown (argument 0 asks for the wall).
    virtual int IsAvailable(int nWhat) = 0;
    // A new 3D wall window ("3DWnd") as a child of the parent, or null.
    virtual VXWnd* CreateWall(CPropertyObject& viewSettings, const VXWndRef& refParent) = 0;
    // The wall fills itself again.
    virtual void RefillWall(VXWnd& wall) = 0;
};

using F3DEngineProvider = I3DEngine* (*)();
void Set3DEngineProvider(F3DEngineProvider fnProvider);
// The engine of the installed provider, null without one.
I3DEngine* Get3DEngine();

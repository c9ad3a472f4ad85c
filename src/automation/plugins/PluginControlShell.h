#pragma once
// CPluginControlShell: an in-place control of ours around a plug-in object that is no control
// itself (it answers IDispatch only). The control host then shows a plain window for it and
// reaches the object's dispatch members (Init, Terminate) through the shell.
// Thread: the UI thread.

#include "platform/com/OleControl.h"

// The shell around the object; the object itself when it is a control already.
CComPtr<IUnknown> WrapPluginObject(IUnknown* pObject, REFCLSID clsid);

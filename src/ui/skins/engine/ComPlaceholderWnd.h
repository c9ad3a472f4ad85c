#pragma once
// CComPlaceholderWnd: the window of a skin placeholder that hosts a control of a class the
// skin names by its class id (any class but the program's own picture, track list and
// visualization): the kit's control host, made for that class inside the skin window at the
// item's rectangle and shaped by the item's region. The window's script connects the
// control's events (CTessarkPlaceholderEvents).
// Thread: the UI thread.

#include "ui/framework/kit/ControlHost.h"

class CTessarkPlaceholder;

class CComPlaceholderWnd final : public AxHost {
public:
    const char* GetTypeName() const override { return "CComPlaceholderWnd"; }

    // False when the class cannot be made or shown in place; nothing is left then.
    bool Create(const CTessarkPlaceholder& placeholder, HWND hParent);

    // The class of the hosted control.
    CLSID clsid{};
};

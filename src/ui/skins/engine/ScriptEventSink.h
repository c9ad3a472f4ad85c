#pragma once
// The events of the controls that a skin window's placeholders host. Connecting a control
// makes it a script object under the placeholder's name and connects a sink to its default
// event interface; each event then fires the skin event "Placeholder::Event" on the window
// with the event's arguments in the control's call order.
// Thread: the UI thread.

#include <vector>

#include "platform/com/ConnectionPoint.h"
#include "ui/skins/engine/ScriptSkinModel.h"

class CTessarkScriptHost;

class CTessarkPlaceholderEvents {
public:
    explicit CTessarkPlaceholderEvents(ISkinScriptWindow& window) : m_window(window) {}
    CTessarkPlaceholderEvents(const CTessarkPlaceholderEvents&) = delete;
    CTessarkPlaceholderEvents& operator=(const CTessarkPlaceholderEvents&) = delete;
    ~CTessarkPlaceholderEvents() { DisconnectPlaceholderEvents(); }

    // A control without IUnknown or IDispatch is reported and left without script access and
    // events; one without events only gets script access.
    void ConnectPlaceholderEvents(CTessarkScriptHost& host, const CWString& strName, IUnknown* pControl);
    void DisconnectPlaceholderEvents();
    size_t GetSinkCount() const { return m_aSinks.size(); }

private:
    struct SSink {
        CComPtr<IConnectionPoint> spPoint;
        DWORD dwCookie = 0;
        CComPtr<IDispatch> spSink;
    };

    ISkinScriptWindow& m_window;
    std::vector<SSink> m_aSinks;
};

#pragma once
// A window that shows the program's message boxes inside itself (the full-screen interface
// does while it is up). While a host is installed, the program's box presenter asks it first;
// a host that makes no box for a request leaves it to the desktop box.
// Thread: the UI thread.

#include <memory>

#include "system/modules/IToolsMessageBox.h"

class IDivantaMessageBox {
public:
    virtual ~IDivantaMessageBox() = default;
    virtual const SMessageBoxRequest& GetRequest() const = 0;
    // Shows the box modally; returns once it is answered (or its window is gone).
    virtual void Run() = 0;
    virtual SMessageBoxAnswer GetAnswer() const = 0;
};

class IDivantaMessageBoxHost {
public:
    virtual ~IDivantaMessageBoxHost() = default;
    // Null when the host cannot show this box now.
    virtual std::unique_ptr<IDivantaMessageBox> CreateMessageBox(const SMessageBoxRequest& request) = 0;
};

// Installs the host (null removes it); the host must outlive its installation.
void SetDivantaMessageBoxHost(IDivantaMessageBoxHost* pHost);
IDivantaMessageBoxHost* GetDivantaMessageBoxHost();

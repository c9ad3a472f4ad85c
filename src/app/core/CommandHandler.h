#pragma once
// CHVCommandHandler: the handler of a block of command codes, made by the factory and kept
// by the tools core. The router hands it the code unchanged (negative for a query).
// Thread: the UI thread.

#include <cstdint>

#include "app/core/Tool.h"
#include "platform/base/WinTypes.h"

class CHVCommandHandler : public CHVTool {
public:
    // 0 when the handler does not take the command; for a query the answer bits.
    virtual LRESULT HandleCommand(int nCode, intptr_t nParam) = 0;
    // The help handler's entry: the help command's number within its block (0 to 22).
    virtual LRESULT HandleHelpCommand(int nHelpCode)
    {
        (void)nHelpCode;
        return 0;
    }
};

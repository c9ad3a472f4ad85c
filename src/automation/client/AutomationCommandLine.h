#pragma once
// The statements of the "halvora-automation" command: a chain of members from the root,
// separated by ".", each with an optional argument list of literals (numbers, "texts" with
// \" and \\ escapes, true, false, null), and an optional "=value" that puts the last member:
//   Search("[Artist]=A").GetFile(0).Name
//   GetZNMixer().Volume=50
// Thread: any.

#include <string>
#include <vector>

#include "platform/com/Dispatch.h"

struct SAutomationStep {
    CWString strMember;
    std::vector<CVariant> aArgs;
    bool bCall = false; // written with parentheses
};

struct SAutomationStatement {
    std::vector<SAutomationStep> aSteps;
    bool bPut = false;
    CVariant value;
};

// False with the reason when the text is no statement.
bool ParseAutomationStatement(const std::string& strText, SAutomationStatement& statement, std::string& strError);
// Runs it from the root; the last member's result.
HRESULT RunAutomationStatement(IDispatch* pRoot, const SAutomationStatement& statement, CVariant& result);
// A result as the command prints it.
std::string FormatAutomationValue(const VARIANT& var);

#pragma once
// CHVTool: the base of every tool: the tools core deletes tools through it.
// Thread: the tool's own.

class CHVTool {
public:
    CHVTool() = default;
    virtual ~CHVTool() = default;
    CHVTool(const CHVTool&) = delete;
    CHVTool& operator=(const CHVTool&) = delete;
};

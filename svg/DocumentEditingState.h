#pragma once

// The tool and scene state that operations on a drawing read and set through it. Whoever
// edits the drawing keeps it (the canvas's editing session) and registers it on the
// drawing; the drawing only forwards to it.
class DocumentEditingState
{
public:
    virtual int currentTool() const = 0;
    // Stores a different tool id and announces it.
    virtual void setTool(int tool) = 0;
    virtual bool isDrawingTool() const = 0;
    virtual bool isSceneDirty() const = 0;
    virtual void setSceneDirty(bool dirty) = 0;

protected:
    ~DocumentEditingState() = default;
};

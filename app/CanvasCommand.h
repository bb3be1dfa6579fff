#pragma once

struct CanvasCommandContext;

// The editing commands that the main window's actions and slots run on the current canvas.
enum class CanvasCommandId {
    Undo, Redo, Copy, Paste, Delete, Clear,
    Group, Ungroup, AutoGroup, MergeShapes, RepairData, Lock, Unlock, BringToFront,
    AlignLeft, AlignTop, AlignRight, AlignBottom, AlignVerticalCenter, AlignHorizontalCenter,
    DistributeHorizontally, DistributeVertically, SameWidth, SameHeight, SameSize, MirrorBottom,
    MoveToLeftTop, MoveToLeftBottom, ResizeSelection, OffsetSelection, PartialExpand,
    Orientation, ShowPositionColor, ShowComment, ShowGrid, ShowRule,
    FillUrl, TearLine, Template, CancelRulers, PrintImages, InsertImage, ContinuePath, Nest,
    LineTool, RectTool, CircleTool, EllipseTool, PolylineTool, PolygonTool, PathTool, TextTool,
    ZoomInTool, ZoomOutTool, RulerTool, CustomShapeTool, MovePointTool, AddNodeTool, MirrorRightTool,
    SplitTool, CutCurveTool, DeletePointTool, DeleteFeatureTool, CheckOpenTool,
};

// One canvas command: what it needs before it runs, what it runs and what the
// canvas and window show afterwards.
struct CanvasCommand
{
    enum Need {
        // Any open drawing.
        NeedsCanvas,
        // Selected pieces; without, the user is told and nothing runs.
        NeedsSelection,
    };
    enum After {
        Nothing = 0,
        RepaintIfChanged = 1,
        Repaint = 2,
        // The window's actions follow the drawing's new state.
        RefreshActions = 4,
        // As above, with or without a canvas.
        AlwaysRefreshActions = 8,
    };

    CanvasCommandId id;
    const char *name;
    Need need;
    void (*run)(CanvasCommandContext &context);
    int after;

    static const CanvasCommand &of(CanvasCommandId id);
};

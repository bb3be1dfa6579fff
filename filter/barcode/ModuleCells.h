#pragma once
// The one cell routine of every 2-D builder: a square module cell becomes merged
// outlines, drill points, circle dots, a rectangular spiral or small squares.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "filter/core/GPoint.h"

class GBarcode;
class GGroup;
class GLine;
class SPointList;

// What one marked cell becomes.
enum ModuleFillMode : uint32_t { Outline = 0, TimedDots = 1, CircleDots = 2, Spiral = 3, SmallSquares = 4 };
// Where a cell's spiral starts.
enum SpiralStartCorner : uint32_t { BottomLeft = 0, TopLeft = 1, BottomRight = 2, TopRight = 3 };

// A module matrix: width x height bytes, row-major from the top row, 1 dark, 0 light.
struct ModuleMatrix {
    const uint8_t* modules;
    uint64_t width;
    uint64_t height;
};

struct CellParams {
    uint32_t form;      // a ModuleFillMode
    uint32_t corner;    // spiral start corner 0..3
    uint32_t pitch;     // spiral pitch
    uint32_t delay;     // drill time
    uint32_t radius;    // circle radius before division by the dots per side
    uint32_t square;    // square side before division by the dots per side
    int32_t perSide;    // dots per cell side
    bool qr;            // spirals from the QR Code fields
};

class ModuleCells {
public:
    ModuleCells(GBarcode& owner, GGroup* out, const CellParams& p);
    ~ModuleCells();
    // The cell with the given left and top edge (side NarrowWidth).
    void Cell(double left, double top);
    // Chains the outline edges and appends the outline group (outline form only).
    void Finish();

    // Centres of the dots of one cell, row by row from the top.
    static void ModuleDotCentres(double left, double bottom, double right, double top, int32_t m, std::vector<GPoint>& out);
    // The rectangular spiral of one cell; empty for a start corner outside 0..3.
    static std::vector<GPoint> SpiralPoints(double left, double top, double side, double pitch, uint32_t corner);
    // Points one build may make (4 million unless set).
    static void SetPointBudget(long points);

private:
    struct Edge {
        GPoint a, b;
        bool alive;
    };
    using Key = uint64_t;
    static Key KeyOf(const GPoint& p);
    void AddEdge(const GPoint& a, const GPoint& b);
    // First live edge (in list order) with an end at p, or -1.
    long FirstEdgeAt(const GPoint& p) const;
    void Append(GGroup* g, GLine* line) const;

    // Points a build may still make; fine pitches or many dots on a large symbol
    // stop there (LastError 18) instead of filling memory.
    bool Spend(long points);
    long budget_;

    GBarcode& owner_;
    GGroup* out_;
    CellParams p_;
    double s_;
    GGroup* outline_ = nullptr;
    std::vector<Edge> edges_;
    // Edges met at a corner point, live or cancelled; a corner meets few edges.
    struct Corner {
        long edge[8];
        int count = 0;
    };
    void Note(Key key, long edge);
    // Open-addressing index of corner points: slot -> position in cornerList_.
    Corner* FindCorner(Key key) const;
    Corner& CornerOf(Key key);
    void Grow();
    struct Slot {
        Key key;
        long corner;   // -1: empty
    };
    std::vector<Slot> slots_;
    std::vector<Corner> cornerList_;
    std::unordered_map<Key, std::vector<long>> overflow_;
};

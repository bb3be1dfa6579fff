#pragma once
// The one cell routine of every 2-D builder: a square module cell becomes merged
// outlines, drill points, circle dots, a rectangular spiral or small squares.
#include <cstdint>
#include <memory>
#include <vector>

#include "filter/barcode/ModuleFillMode.h"
#include "filter/core/GPoint.h"

class GBarcode;
class GGroup;
class SPointList;

// Where a cell's spiral starts.
enum SpiralStartCorner : uint32_t { BottomLeft = 0, TopLeft = 1, BottomRight = 2, TopRight = 3 };

// A module matrix: width x height bytes, row-major from the top row, 1 dark, 0 light.
struct ModuleMatrix {
    const uint8_t* modules;
    uint64_t width;
    uint64_t height;
};

struct CellParams {
    ModuleFillMode form;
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
    // Cells lie on a grid of cols x rows cells, with one ring around it for the
    // reversed polarity: columns and rows -1 .. cols and -1 .. rows.
    ModuleCells(GBarcode& owner, GGroup* out, const CellParams& p, int64_t cols, int64_t rows);
    ~ModuleCells();
    // The cell with the given left and top edge (side NarrowWidth) at grid column
    // col and row row (rows counted downward).
    void Cell(double left, double top, int64_t col, int64_t row);
    // Chains the outline edges and appends the outline group (outline form only).
    void Finish();

    // Centres of the dots of one cell, row by row from the top.
    static void ModuleDotCentres(double left, double bottom, double right, double top, int32_t m, std::vector<GPoint>& out);
    // The rectangular spiral of one cell; empty for a start corner outside 0..3.
    static std::vector<GPoint> SpiralPoints(double X, double Y, double s, double d, uint32_t corner);
    // Points one build may make (4 million unless set).
    static void SetPointBudget(long points);

private:
    // An outline cell: its left and top edge and its corner (0, 0) on the grid of
    // corners, which starts one ring outside the symbol.
    struct OutlineCell {
        double left, top;
        uint32_t x, y;
    };
    // A cell side, drawn clockwise from the cell's top left corner: side 0 top,
    // 1 right, 2 bottom, 3 left.
    struct Edge {
        uint32_t cell;
        uint8_t side;
        bool alive;
    };
    // Corner points of an edge's start (end = false) or end on the grid and as drawn.
    void EdgeEnd(const Edge& e, bool end, uint32_t& x, uint32_t& y) const;
    GPoint EdgePoint(const Edge& e, bool end) const;
    // The slot of the unit side from corner (x, y) rightward (horizontal) or downward.
    int32_t& SideSlot(uint32_t x, uint32_t y, bool horizontal);
    int32_t& EdgeSlot(const Edge& e);
    void AddEdge(uint32_t cell, uint8_t side);
    // First live edge (in list order) with an end at corner (x, y), or -1.
    int32_t FirstEdgeAt(uint32_t x, uint32_t y);

    // Points a build may still make; fine pitches or many dots on a large symbol
    // stop there (LastError 18) instead of filling memory.
    bool Spend(long points);
    long m_budget;

    GBarcode& m_owner;
    GGroup* m_out;
    CellParams m_p;
    double m_s;
    std::unique_ptr<GGroup> m_outline;
    // Corners of the grid per row; every corner holds the live edge index (or -1)
    // of the unit side to its right and of the one below it: at most one edge is
    // live on a side, since a second one cancels it.
    int64_t m_cornerCols = 0, m_cornerRows = 0;
    std::vector<int32_t> m_sides;
    std::vector<OutlineCell> m_cells;
    std::vector<Edge> m_edges;
};

#pragma once

class CSVGElement;

// Told which parts of a drawing must be painted again, while a canvas follows them.
class PaintChangeListener
{
public:
    // A top-level shape changed.
    virtual void notePaintedShape(const CSVGElement *topLevel) = 0;
    // Something outside the top-level shapes changed (definitions, styles): any shape may.
    virtual void notePaintEverything() = 0;
    // The element is being deleted: its address may come back for another.
    virtual void forgetPaintedShape(const CSVGElement *element) = 0;

protected:
    ~PaintChangeListener() = default;
};

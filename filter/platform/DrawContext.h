#pragma once
// The device context that object drawing, previews, handles and labels paint on.
// GDI conventions hold: y grows downwards, rectangles exclude right and bottom,
// lineTo does not paint its end point. Selecting a pen, brush or font returns what
// was selected before, so callers restore it the way they would with SelectObject.
#include <cstddef>
#include <string_view>

#include "DrawTypes.h"
#include "FontTypes.h"

namespace drawfilter::platform {

class DibImage;
struct DibView;

class DrawContext {
public:
    virtual ~DrawContext();

    // --- state -------------------------------------------------------------
    virtual Pen selectPen(const Pen& pen) = 0;
    virtual Pen currentPen() const = 0;
    virtual Brush selectBrush(const Brush& brush) = 0;
    virtual Brush currentBrush() const = 0;
    // False when no font answers the request; the current font then stays.
    virtual bool selectFont(const FontRequest& font, FontRequest* previous) = 0;
    virtual FontRequest currentFont() const = 0;
    virtual ColorRef setTextColor(ColorRef color) = 0;
    virtual ColorRef setBackgroundColor(ColorRef color) = 0;
    virtual ColorRef backgroundColor() const = 0;
    virtual BackgroundMode setBackgroundMode(BackgroundMode mode) = 0;
    virtual TextAlign setTextAlign(TextAlign align) = 0;

    // --- geometry ----------------------------------------------------------
    // Drawing never reaches outside these bounds (the surface cut by the clip rectangle).
    virtual DevRect clipBounds() const = 0;
    virtual void setClipRect(const DevRect* rect) = 0;  // null removes the clip rectangle
    virtual void setMapping(const Mapping& mapping) = 0;
    virtual Mapping mapping() const = 0;
    // LPtoDP through the mapping.
    DevPoint logicalToDevice(DevPoint p) const;

    // --- drawing -----------------------------------------------------------
    virtual DevPoint moveTo(int32_t x, int32_t y) = 0;  // returns the previous position
    virtual void lineTo(int32_t x, int32_t y) = 0;
    virtual DevPoint currentPosition() const = 0;
    // Connected segments, each end point painted except the last.
    virtual void polyline(const DevPoint* points, std::size_t count) = 0;
    virtual void rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;
    virtual void ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;
    // Counter-clockwise (as seen on the screen) from the start radial to the end radial.
    virtual void arc(int32_t left, int32_t top, int32_t right, int32_t bottom,
                     int32_t startX, int32_t startY, int32_t endX, int32_t endY) = 0;
    virtual void setPixel(int32_t x, int32_t y, ColorRef color) = 0;
    virtual void fillRect(const DevRect& rect, ColorRef color) = 0;
    // CreatePolygonRgn + FillRgn with a solid brush.
    virtual void fillPolygon(const DevPoint* points, std::size_t count, FillMode mode,
                             ColorRef color) = 0;
    virtual void textOut(int32_t x, int32_t y, std::u16string_view text) = 0;
    virtual TextMetrics textMetrics() const = 0;
    virtual DevSize textExtent(std::u16string_view text) const = 0;
    // StretchBlt/StretchDIBits with source copy; a negative destination width or
    // height mirrors the image.
    virtual void stretchImage(int32_t dstX, int32_t dstY, int32_t dstW, int32_t dstH,
                              const DibImage& src, int32_t srcX, int32_t srcY,
                              int32_t srcW, int32_t srcH) = 0;
    // StretchDIBits of a whole packed DIB onto the destination, nearest pixel, source copy.
    virtual void stretchDib(int32_t dstX, int32_t dstY, int32_t dstW, int32_t dstH, const DibView& dib);
    // TransparentBlt: the w x h block at the top left of src, without the pixels of one colour.
    virtual void transparentCopy(int32_t dstX, int32_t dstY, int32_t w, int32_t h, const DibImage& src,
                                 ColorRef transparent);
    // The pixels behind the context, when it has any (memory contexts).
    virtual const DibImage* surface() const = 0;
};

}  // namespace drawfilter::platform

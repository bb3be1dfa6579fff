#pragma once

#include "SaPlotter.h"

// A Tuoli cutter: as SaPlotter, with the job wrapped in the cutter's input
// format (a header, each byte shifted by a 16-entry table, a trailing byte).
class TuoliPlotter : public SaPlotter
{
public:
    explicit TuoliPlotter(const QByteArray &data);

    static QByteArray wrap(const QByteArray &job);
    static QByteArray unwrap(const QByteArray &wrapped);
};

/*
 * Turns a job into the cutter's input format and back. The constructor gives the plain job to the
 * base class and then replaces the data to send with the wrapped form, 13 bytes longer.
 */
#include "TuoliPlotter.h"

namespace {
const char kHeader[] = "TLHPGL-V1.0;"; // 12 characters
const unsigned char kShift[16] = {7, 3, 11, 5, 13, 2, 17, 19, 1, 23, 29, 31, 37, 41, 43, 47};
const char kTrailer = '\x1a';
static_assert(sizeof kHeader == 13, "the header is 12 characters");
} // namespace

TuoliPlotter::TuoliPlotter(const QByteArray &job)
    : SaPlotter(job)
{
    // The chunk size was fixed from the unwrapped job.
    data = wrap(job);
}

QByteArray TuoliPlotter::wrap(const QByteArray &job)
{
    QByteArray wrapped(kHeader);
    wrapped.reserve(job.size() + 13);
    // The table index counts from the first job byte, not from the header, and starts over after
    // 16 bytes. Sums wrap at 256: 250 + 7 is stored as 1, and unwrap turns 1 - 7 back into 250.
    for (int i = 0; i < job.size(); ++i)
        wrapped.append(char(uchar(job.at(i)) + kShift[i % 16]));
    wrapped.append(kTrailer);
    return wrapped;
}

QByteArray TuoliPlotter::unwrap(const QByteArray &wrapped)
{
    // The shortest valid input is 13 bytes, header and trailer around an empty job. That gives an
    // empty result, just as malformed input does.
    if (wrapped.size() < 13 || !wrapped.startsWith(kHeader) || wrapped.back() != kTrailer)
        return {};
    QByteArray job = wrapped.mid(12, wrapped.size() - 13);
    for (int i = 0; i < job.size(); ++i)
        job[i] = char(uchar(job.at(i)) - kShift[i % 16]);
    return job;
}

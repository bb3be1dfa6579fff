#pragma once

#include <polyclipping/clipper.hpp>

namespace nesting {

// When a thread that shortens a layout of its own takes up the shortest
// layout another shortening thread found. Following at once makes every
// thread search around one layout with different seeds; keeping its own keeps
// the threads' layouts apart. It follows when its own has fallen behind by
// more than a share of the length, or when its own search is stuck (its
// least step failed a number of times since it last moved).
// Where shorter layouts are rare (a handful a thread in the budget), apart
// they add up to little; following at once (closely()) puts every thread's
// success on the one layout.
class LeadFollowing
{
public:
    // margin: the share of the shortest length a thread may lag behind;
    // patience: the failures of its least step it takes before it follows.
    LeadFollowing(double margin, int patience);
    // Any shorter layout, at once.
    static LeadFollowing closely() { return LeadFollowing(0.0, 0); }

    // Its own layout got shorter, or it took up another.
    void moved();
    // Its least step failed.
    void stuck();

    // Whether to take up a layout of length best in place of its own of
    // length own (never a longer one).
    bool follows(ClipperLib::cInt own, ClipperLib::cInt best) const;
    // Whether a search for a layout of length target is moot: were it to
    // succeed, the thread would take up the best (of length best) instead.
    bool overtaken(ClipperLib::cInt target, ClipperLib::cInt best) const;

private:
    double margin;
    int patience;
    int failures = 0;
};

} // namespace nesting

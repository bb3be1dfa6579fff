// The document's id table against a plain map kept beside it, through many
// entries, renames onto ids others hold, and deletions: the table's probing and
// the entries pulled back after a removal must never lose or invent an element.
#include "svg/CSVGDocument.h"

#include <QHash>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Expected {
    QHash<QString, CSVGElement *> byId;
    QHash<CSVGElement *, QString> registered;

    void setId(CSVGElement *element, const QString &id)
    {
        const QString old = registered.value(element);
        if (!old.isEmpty() && old != id) {
            if (byId.value(old) == element)
                byId.remove(old);
            registered.remove(element);
        }
        if (id.isEmpty())
            return;
        if (CSVGElement *before = byId.value(id); before && before != element)
            registered.remove(before);
        byId.insert(id, element);
        registered.insert(element, id);
    }
    void remove(CSVGElement *element)
    {
        const QString old = registered.take(element);
        if (!old.isEmpty() && byId.value(old) == element)
            byId.remove(old);
    }
};

} // namespace

TEST(IdTable, FollowsRenamesTakeoversAndDeletions)
{
    CSVGDocument doc;
    CSVGElement *root = doc.rootElement();
    ASSERT_TRUE(root);
    Expected expected;
    std::vector<CSVGElement *> live;
    QRandomGenerator random(17);
    // Few distinct ids against many elements: ids are taken over often, and the
    // table grows and shrinks through every size.
    const auto someId = [&random] { return QStringLiteral("s%1").arg(random.bounded(4000)); };
    for (int step = 0; step < 40000; ++step) {
        const int what = live.empty() ? 0 : random.bounded(10);
        if (what < 5) {
            CSVGElement *e = doc.createElement(QStringLiteral("rect"));
            root->appendChild(e, false);
            expected.setId(e, e->getId());
            const QString id = someId();
            e->setAttribute(QStringLiteral("id"), id, false);
            expected.setId(e, id);
            live.push_back(e);
        } else if (what < 8) {
            CSVGElement *e = live[random.bounded(int(live.size()))];
            const QString id = random.bounded(8) == 0 ? QString() : someId();
            e->setAttribute(QStringLiteral("id"), id, false);
            expected.setId(e, id);
        } else {
            const int at = random.bounded(int(live.size()));
            CSVGElement *e = live[at];
            live.erase(live.begin() + at);
            expected.remove(e);
            root->removeChild(e, false);
            delete e;
        }
        if (step % 997 == 0 || step == 39999) {
            for (int i = 0; i < 4000; ++i) {
                const QString id = QStringLiteral("s%1").arg(i);
                ASSERT_EQ(doc.getElementById(id), expected.byId.value(id)) << "step " << step << " id " << id.toStdString();
            }
        }
    }
    // Every id ever held stays used.
    for (auto it = expected.byId.cbegin(); it != expected.byId.cend(); ++it)
        EXPECT_TRUE(doc.ids().isUsed(it.key()));
}

// The table stamps the elements it holds, so the scene can ask an element
// whether it holds its id without a probe: the answer must be the lookup's,
// through takeovers, renames, deletions, elements taken out of the tree but
// still entered, and a drawing emptied while such elements live on.
TEST(IdTable, KnowsFromTheElementWhetherItHoldsIt)
{
    CSVGDocument doc;
    CSVGElement *root = doc.rootElement();
    ASSERT_TRUE(root);
    std::vector<CSVGElement *> live;
    std::vector<CSVGElement *> detached;
    QRandomGenerator random(29);
    const auto someId = [&random] { return QStringLiteral("s%1").arg(random.bounded(300)); };
    const auto agrees = [&doc](CSVGElement *e, const QString &id) {
        return doc.ids().holdsUnder(e, id) == (!id.isEmpty() && doc.getElementById(id) == e);
    };
    for (int step = 0; step < 6000; ++step) {
        const int what = live.empty() ? 0 : random.bounded(10);
        if (what < 4) {
            CSVGElement *e = doc.createElement(QStringLiteral("rect"));
            root->appendChild(e, false);
            if (random.bounded(2))
                e->setAttribute(QStringLiteral("id"), someId(), false);
            live.push_back(e);
        } else if (what < 7) {
            CSVGElement *e = live[random.bounded(int(live.size()))];
            e->setAttribute(QStringLiteral("id"), random.bounded(8) == 0 ? QString() : someId(), false);
        } else if (what < 9) {
            const int at = random.bounded(int(live.size()));
            CSVGElement *e = live[at];
            live.erase(live.begin() + at);
            root->removeChild(e, false);
            delete e;
        } else {
            // Out of the tree, still entered under its id.
            const int at = random.bounded(int(live.size()));
            CSVGElement *e = live[at];
            live.erase(live.begin() + at);
            root->detachChild(e);
            detached.push_back(e);
        }
        if (step % 250 == 0) {
            for (const std::vector<CSVGElement *> *list : {&live, &detached}) {
                for (CSVGElement *e : *list) {
                    ASSERT_TRUE(agrees(e, e->getId())) << "step " << step << " id " << e->getId().toStdString();
                    ASSERT_TRUE(agrees(e, someId())) << "step " << step;
                }
            }
        }
    }
    ASSERT_FALSE(detached.empty());
    int held = 0;
    for (CSVGElement *e : detached)
        held += doc.ids().holdsUnder(e, e->getId()) ? 1 : 0;
    EXPECT_GT(held, 0);

    // Another drawing's table holds none of them, though it holds their ids.
    CSVGDocument other;
    for (CSVGElement *e : detached) {
        if (e->getId().isEmpty())
            continue;
        CSVGElement *twin = other.createElement(QStringLiteral("rect"));
        other.rootElement()->appendChild(twin, false);
        twin->setAttribute(QStringLiteral("id"), e->getId(), false);
        EXPECT_FALSE(other.ids().holdsUnder(e, e->getId()));
        EXPECT_TRUE(other.ids().holdsUnder(twin, e->getId()));
    }

    // Emptied, the drawing holds none of those that outlived it.
    doc.clear();
    for (CSVGElement *e : detached) {
        EXPECT_FALSE(doc.ids().holdsUnder(e, e->getId()));
        EXPECT_EQ(doc.getElementById(e->getId()), nullptr);
    }
    for (CSVGElement *e : detached)
        delete e;
}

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
        EXPECT_TRUE(doc.isIdUsed(it.key()));
}

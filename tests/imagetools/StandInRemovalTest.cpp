/*
 * Starts a backend process, logs in with its demo token and sends a noisy logo through the
 * dialog's load, removal and tracing steps. The traced outlines are then compared with the
 * noise-free truth picture, pixel by pixel away from the edges.
 */
#include "PerspectiveTestSupport.h"

#include "servers/RemovalSupport.h"

// The vector engine's dialog against the real stand-in: the background goes,
// the counter becomes a hole, the outlines are the logo's.
TEST(StandInRemovalTest, AutoModeTracesTheLogoWithoutItsBackground)
{
    QTemporaryDir folder;
    BackendProcess server(folder.path());
    ASSERT_TRUE(server.start());
    EditTestEnvironment::prompter.messages.clear();
    CSVGContext::instance().setLoginToken(QString::fromUtf8(demoToken(server)));
    // The settings must name the server's port before Start is clicked; 30 seconds replace the
    // helper's default of 5.
    useRemovalService(QStringLiteral("127.0.0.1:%1").arg(server.port()), 30);
    QImage truth;
    const QString file = folder.filePath(QStringLiteral("logo.png"));
    ASSERT_TRUE(noisyLogo(&truth).save(file));

    ImagePerspectiveDialog dialog(true);
    ASSERT_TRUE(dialog.loadImage(file));
    DialogForm form(dialog);
    ASSERT_TRUE(form.removeBG->isChecked());
    form.start->click();
    // The shared token is cleared before the assertions, since a failing ASSERT would leave the
    // test with it still set.
    CSVGContext::instance().setLoginToken(QString());
    EXPECT_TRUE(EditTestEnvironment::prompter.messages.isEmpty()) << EditTestEnvironment::prompter.messages.join(' ').toStdString();
    ASSERT_TRUE(form.ok->isEnabled());
    const QList<Vennor::Polygon> polygons = dialog.tracedPolygons();
    ASSERT_EQ(polygons.size(), 2);
    int holes = 0;
    QPainterPath all;
    // With the odd-even rule a hole's path inside its outer path counts as outside, so contains()
    // is false there.
    all.setFillRule(Qt::OddEvenFill);
    for (const Vennor::Polygon &p : polygons) {
        holes += p.children().size();
        all.addPath(p.path());
        for (const Vennor::Polygon &hole : p.children())
            all.addPath(hole.path());
    }
    EXPECT_EQ(holes, 1);
    // In millimetres at 4 pixels each; pixel centres tested.
    EXPECT_EQ(wrongAwayFromEdges(truth, [&all](int x, int y) {
                  return int(all.contains(QPointF((x + 0.5) / 4, (y + 0.5) / 4)));
              }),
              0);
}

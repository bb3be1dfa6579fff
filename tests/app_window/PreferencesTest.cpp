/*
 * Drives the preferences dialog through its own widgets and checks where the values end up: in the
 * settings store, in the shared CSVGContext and in the two callbacks given to the dialog's
 * constructor. The fixture empties the store and the context's user settings around each test, so
 * a test must seed its values before it builds a dialog, which reads them while it is being built.
 * Pressing OK then writes the fields back and hands the user settings on.
 */
#include "WindowTestSupport.h"

#include "app/DialogSettings.h"
#include "svg/context/CSVGContext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

namespace {

class PreferencesFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A context lookup can be answered from the store or from the user settings, so both are
        // emptied; a value left in either would pass for a default.
        CSVGContext::openSettings()->clear();
        CSVGContext::instance().setUserSettings(QJsonObject());
    }
    void TearDown() override
    {
        CSVGContext::openSettings()->clear();
        CSVGContext::instance().setUserSettings(QJsonObject());
    }
    std::unique_ptr<DialogSettings> make()
    {
        // 214 is an arbitrary id that has to come back as the first half of each pushed pair. Both
        // callbacks capture the fixture, so a dialog must not outlive it.
        return std::make_unique<DialogSettings>(
            214, [this](int id, const QJsonObject &settings) { pushed << qMakePair(id, settings); },
            [this](const QString &language) { languages << language; });
    }
    // Reads the store directly, past the context's lookup, which could answer from the user
    // settings instead.
    static QVariant stored(const char *key) { return CSVGContext::openSettings()->value(QLatin1String(key)); }
    static void ok(DialogSettings *dialog)
    {
        dialog->findChild<QDialogButtonBox *>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    }

    QList<QPair<int, QJsonObject>> pushed;
    QStringList languages;
};

TEST_F(PreferencesFixture, OkWithNothingStoredWritesTheDefaults)
{
    auto dialog = make();
    ok(dialog.get());
    ASSERT_EQ(pushed.size(), 1);
    EXPECT_EQ(pushed[0].first, 214);
    EXPECT_EQ(pushed[0].second.value("AutoSaveInterval").toInt(), 60);
    EXPECT_EQ(pushed[0].second.value("PlotResolutionX").toInt(), 1016); // the defaults' other keys go too
    EXPECT_EQ(CSVGContext::instance().userSettings(), pushed[0].second);
    const struct
    {
        const char *key;
        // Compared as text below, so the type the store hands back does not matter: 1016.0 gives
        // "1016" and false gives "false".
        QVariant value;
    } hpgl[] = {{"PlotResolutionX", 1016.0}, {"PlotResolutionY", 1016.0}, {"PlotPenNum", 1},  {"PlotForce", 0},
                {"PlotSpeed", 0},          {"PlotRotation", 0},        {"PlotMirrorX", false}, {"PlotMirrorY", false},
                {"PlotOvercut", 2.5},      {"toolOffset", 0.0},        {"PlotPrecut", false}, {"PlotFlat", 1.2},
                {"PlotAutoAlign", false}};
    for (const auto &row : hpgl)
        EXPECT_EQ(stored((std::string("hpgl/") + row.key).c_str()).toString(), row.value.toString()) << row.key;
    // A missing key would read as 0 here, so -1 also shows that the key was written.
    EXPECT_EQ(stored("dialogsettings/index").toInt(), -1);
    EXPECT_TRUE(stored("dialogsettings/geometry").isValid());
}

TEST_F(PreferencesFixture, FieldsSetThroughTheirWidgetsWinOnTheNextLookup)
{
    // PlotOvercut is seeded with 2 so that the typed 3.5 has something to win over.
    // LeftToolBarWidth is not touched by the test and must survive OK.
    CSVGContext::instance().setUserSettings(QJsonObject{{"PlotOvercut", 2}, {"LeftToolBarWidth", 200}});
    auto dialog = make();
    auto *overcut = dialog->findChild<QDoubleSpinBox *>("doubleSpinBox_outer");
    // Without the selection the typed keys would be inserted into the number already shown instead
    // of replacing it.
    overcut->selectAll();
    QTest::keyClicks(overcut, "3.5");
    auto *autosave = dialog->findChild<QSpinBox *>("spinBoxAutoSave");
    autosave->selectAll();
    QTest::keyClicks(autosave, "15");
    // The click goes near the left edge because a check box reacts only on its indicator and
    // label, and the middle of a wide one can be empty.
    QTest::mouseClick(dialog->findChild<QCheckBox *>("cbMirrorY"), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    ok(dialog.get());
    EXPECT_DOUBLE_EQ(CSVGContext::instance().value("PlotOvercut").toDouble(), 3.5); // "hpgl" wins
    EXPECT_EQ(CSVGContext::instance().value("AutoSaveInterval").toInt(), 15);
    EXPECT_EQ(CSVGContext::instance().value("LeftToolBarWidth").toInt(), 200);
    EXPECT_TRUE(stored("hpgl/PlotMirrorY").toBool());
    ASSERT_EQ(pushed.size(), 1);
    EXPECT_EQ(pushed[0].second.value("AutoSaveInterval").toInt(), 15);
}

TEST_F(PreferencesFixture, EdgeCases)
{
    {
        // The block lets go of the settings handle before the dialog reads the store. The two
        // resolutions differ, so mixing up X and Y would show.
        const auto s = CSVGContext::openSettings();
        s->setValue("hpgl/PlotResolutionX", 1200);
        s->setValue("hpgl/PlotResolutionY", 600);
        s->setValue("serial/baud", 38400);
        s->setValue("device/cutoutboxes", false);
        s->setValue("storage/secret_key", "do-not-log");
    }
    auto dialog = make();
    EXPECT_EQ(dialog->findChild<QComboBox *>("comboBox_baud")->currentText(), "38400");
    dialog->findChild<QComboBox *>("comboBox_deviceWidthType")->setCurrentIndex(1);
    EXPECT_EQ(dialog->findChild<QLabel *>("label_deviceWidth")->text(), "Centimeters");
    dialog->findChild<QComboBox *>("selectLanguage")->setCurrentIndex(5);
    // The language is reported as soon as it is selected, before OK, and once.
    EXPECT_EQ(languages, QStringList{"en"});
    QSignalSpy toggles(dialog.get(), &DialogSettings::toggleCutoutBoxes);
    ok(dialog.get());
    // The stored false was left as it was, so OK has no change to announce.
    EXPECT_TRUE(toggles.isEmpty());
    EXPECT_EQ(stored("hpgl/PlotResolutionX").toInt(), 1200);
    EXPECT_EQ(stored("hpgl/PlotResolutionY").toInt(), 600);

    // 12345 is not offered by the box, which then shows 9600.
    CSVGContext::openSettings()->setValue("serial/baud", 12345);
    auto second = make();
    EXPECT_EQ(second->findChild<QComboBox *>("comboBox_baud")->currentText(), "9600");
    QTest::mouseClick(second->findChild<QCheckBox *>("checkBox_enableCutoutBoxes"), Qt::LeftButton, Qt::NoModifier,
                      QPoint(5, 5));
    // The spy starts after the click on the check box, so the one signal it counts comes from OK.
    QSignalSpy toggled(second.get(), &DialogSettings::toggleCutoutBoxes);
    ok(second.get());
    ASSERT_EQ(toggled.size(), 1);
    EXPECT_TRUE(toggled[0][0].toBool());

    EXPECT_TRUE(DialogSettings::isSecretKey("storage/secret_key"));
    EXPECT_TRUE(DialogSettings::isSecretKey("cipher/key"));
    EXPECT_FALSE(DialogSettings::isSecretKey("hpgl/PlotOvercut"));
    // A message handler is a plain function pointer, so the lambda cannot capture and needs a
    // static list. It is cleared because it would keep its lines if the test ran again in the same
    // process.
    static QStringList logged;
    logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) {
        logged << m;
    });
    auto third = make();
    third->findChild<QPushButton *>("pushButton_settingsPrint")->click();
    // The former handler goes back before the checks, so their own output is not swallowed.
    qInstallMessageHandler(previous);
    EXPECT_TRUE(logged.join("\n").contains("hpgl/PlotResolutionX:\t1200")) << logged.join("\n").toStdString();
    EXPECT_FALSE(logged.join("\n").contains("do-not-log"));
    third->findChild<QPushButton *>("pushButton_settingsClear")->click();
    EXPECT_EQ(CSVGContext::openSettings()->allKeys(), QStringList{"dialogsettings/geometry"});
}

} // namespace

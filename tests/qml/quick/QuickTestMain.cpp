// Qt Quick Test runner for the kit's pager and table: the front end's
// resources and the translation service are in place before the tests load.
#include "cloud/Trans.h"
#include "qml/FrontEndResources.h"
#include "qml/ThumbnailProvider.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

class KitSetup : public QObject
{
    Q_OBJECT
public slots:
    void applicationAvailable() { initFrontEndResources(); }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        m_trans.attach(engine->rootContext(), QString());
        engine->addImageProvider(QStringLiteral("thumbnail"), new ThumbnailProvider);
    }

private:
    Trans m_trans;
};

QUICK_TEST_MAIN_WITH_SETUP(kit, KitSetup)

#include "QuickTestMain.moc"

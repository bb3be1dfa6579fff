/*
 * Hands the application's objects and values to the QML pages as context properties, and gives the
 * page engine its thumbnail loader. Fill the fields before publish() runs: the values are copied
 * into the context at that moment, so a later change of a field does not reach the pages.
 */
#include "qml/FrontEndContext.h"

#include "cloud/LoginTokenStore.h"
#include "qml/ThumbnailProvider.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickView>

void FrontEndContext::publish(QQmlContext *context) const
{
    context->setContextProperty(QStringLiteral("mw"), mainWindow);
    context->setContextProperty(QStringLiteral("view"), view);
    context->setContextProperty(QStringLiteral("$appVersion"), appVersion);
    // The log-in page hands the token here; it never goes to the settings file.
    context->setContextProperty(QStringLiteral("tokenStore"), &LoginTokenStore::instance());
    context->setContextProperty(QStringLiteral("$usertype"), userType);
    context->setContextProperty(QStringLiteral("$api"), apiBaseUrl);
    context->setContextProperty(QStringLiteral("$publicApi"), publicApiUrl);
    context->setContextProperty(QStringLiteral("$mac"), macAddresses);
    context->setContextProperty(QStringLiteral("$admin_id"), adminId);
    context->setContextProperty(QStringLiteral("$backPath"), QStringLiteral("qrc:/images/bg.jpg"));
    context->setContextProperty(QStringLiteral("databtn"), dataCenterButton);
    context->setContextProperty(QStringLiteral("databtn1"), designCenterButton);
    context->setContextProperty(QStringLiteral("fileupload"), fileUpload);
    context->setContextProperty(QStringLiteral("$tools"), tools);
    // Image providers belong to the engine, not to the context, so a second publish() on the same
    // engine keeps the existing one. The engine takes ownership of the new provider.
    QQmlEngine *engine = context->engine();
    if (engine && !engine->imageProvider(QStringLiteral("thumbnail")))
        engine->addImageProvider(QStringLiteral("thumbnail"), new ThumbnailProvider);
}

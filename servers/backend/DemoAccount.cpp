/*
 * Changes the "demo" account's stored data: its storage area number and its list of machines. Both
 * functions need the account that BackendStore::seed() makes, and fail without it.
 */
#include "servers/backend/DemoAccount.h"

#include "servers/backend/BackendStore.h"
#include "servers/backend/CuttingStore.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace DemoAccount {

bool setStorageArea(BackendStore &store, int area)
{
    const std::optional<BackendStore::User> demo = store.userByAccount(QStringLiteral("demo"));
    if (!demo || area < 1 || area > 5)
        return false;
    // Starts from the stored info because setUserInfo() overwrites the whole object.
    QJsonObject info = demo->info;
    info.insert(QStringLiteral("media_area"), area);
    return store.setUserInfo(demo->id, info);
}

bool addMachine(BackendStore &store, const QString &recordPath, QString *error)
{
    QFile file(recordPath);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1").arg(recordPath);
        return false;
    }
    QJsonParseError parse;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parse);
    // The name can be read before the error check: a failed parse gives an empty object and so an
    // empty name.
    const QString name = document.object().value(QStringLiteral("name")).toString();
    if (parse.error != QJsonParseError::NoError || !document.isObject() || name.isEmpty()) {
        *error = QStringLiteral("%1 holds no machine record with a name").arg(recordPath);
        return false;
    }
    const std::optional<BackendStore::User> demo = store.userByAccount(QStringLiteral("demo"));
    CuttingStore cuts(store.database());
    // prepare() makes the tables if the routes have not yet done so in this file.
    if (!demo || !cuts.prepare()) {
        *error = QStringLiteral("no demo account");
        return false;
    }
    // A machine of the same name counts as already added: success, with the stored record left as
    // it is even if the new one differs.
    for (const QJsonValue &machine : cuts.machines(demo->id)) {
        if (machine.toObject().value(QStringLiteral("name")).toString() == name)
            return true;
    }
    if (!cuts.addMachine(demo->id, document.object())) {
        *error = QStringLiteral("the machine record could not be stored");
        return false;
    }
    return true;
}

} // namespace DemoAccount

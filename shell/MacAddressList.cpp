/*
 * Builds the address text from a list of adapters, filtering by flag, name and address length; the
 * overload without arguments fills that list from the system's interfaces.
 */
#include "shell/MacAddressList.h"

#include <QNetworkInterface>
#include <QStringList>

QString macAddressList(const QList<NetworkAdapter> &adapters)
{
    static const QStringList skipped = {QStringLiteral("VMware"),   QStringLiteral("Tunnel"), QStringLiteral("Tunneling"),
                                        QStringLiteral("Loopback"), QStringLiteral("Pseudo"), QStringLiteral("isatap")};
    QString identifier;
    QString list;
    for (const NetworkAdapter &adapter : adapters) {
        // Linux names its loopback "lo"; the flag says what the name says elsewhere.
        if (adapter.loopback)
            continue;
        bool skip = false;
        // Matches anywhere in the name in either case, so "vmware adapter 1" is skipped.
        for (const QString &word : skipped)
            skip = skip || adapter.name.contains(word, Qt::CaseInsensitive);
        if (skip)
            continue;
        const QString address = adapter.hardwareAddress.toUpper();
        // Six two-digit bytes and five separators make 17 characters; adapters with an empty or
        // longer address drop out.
        if (address.size() != 17)
            continue;
        list += address + QLatin1Char(',');
        // Overwritten on each pass, so the last adapter kept wins.
        identifier = address;
    }
    // Removes the last comma; an empty list stays empty.
    list.chop(1);
    return identifier + QLatin1Char(';') + list;
}

QString macAddressList()
{
    QList<NetworkAdapter> adapters;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &interface : interfaces)
        adapters.append({interface.humanReadableName(), interface.hardwareAddress(),
                         interface.flags().testFlag(QNetworkInterface::IsLoopBack)});
    return macAddressList(adapters);
}

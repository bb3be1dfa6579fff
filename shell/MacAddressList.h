#pragma once

#include <QList>
#include <QString>

// One network adapter as the identifier list sees it.
struct NetworkAdapter
{
    QString name;
    QString hardwareAddress;
    bool loopback = false;
};

// "identifier;addr1,addr2": the last physical adapter's address, then all of
// them. Virtual, tunnel and loopback adapters are left out; ";" without any.
QString macAddressList(const QList<NetworkAdapter> &adapters);
QString macAddressList();

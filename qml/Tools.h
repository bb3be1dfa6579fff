#pragma once

#include <QObject>

// Published to the pages as "$tools": the computer's public IP address.
class Tools : public QObject
{
    Q_OBJECT
public:
    // The lookup service's address is a setting; "/ip" is appended.
    static const char *const LookupUrlKey;
    static const char *const DefaultLookupUrl;

    explicit Tools(QObject *parent = nullptr, int timeoutMs = 15000);

    // Blocks its caller (the GUI's events keep flowing) until the service
    // answers or the time-out ends; the address, or "Error: " and the reason.
    Q_INVOKABLE QString getHostIP();

private:
    int m_timeoutMs;
};

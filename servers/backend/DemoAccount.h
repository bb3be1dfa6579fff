#pragma once

#include <QString>

class BackendStore;

// Fits the demo account for a run session on the stand-ins.
namespace DemoAccount {

// The storage area (1 to 5) its designs go to, kept in its record.
bool setStorageArea(BackendStore &store, int area);

// Adds the machine record of a JSON file unless the account has a machine of
// that name already, so a restart adds no copy. False, with the reason in
// error, on an unreadable file or a record without a name.
bool addMachine(BackendStore &store, const QString &recordPath, QString *error);

} // namespace DemoAccount

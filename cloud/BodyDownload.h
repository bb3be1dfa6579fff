#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QObject;

// Fetches the bytes at an http(s) address as they are (the request builder's
// reply text is read line by line, which changes drawings). Bounded in time
// and size; the callbacks run on the GUI thread and are dropped when context
// goes first. Other schemes fail at once without a request.
void downloadBody(QObject *context, const QString &url, std::function<void(const QByteArray &)> done,
                  std::function<void(const QString &)> failed);

constexpr int kDownloadTimeoutMs = 30000;
constexpr qint64 kDownloadLimit = 64 * 1024 * 1024;

#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QObject;

// Fetches the bytes at an http(s) address as they are (the request builder's
// reply text is read line by line, which changes drawings). Bounded in size,
// and in time: a transfer that makes no progress for the storage time-out
// (ObjectStorage::transferTimeout) fails with a message naming the server
// that did not answer. The callbacks run on the GUI thread and are dropped
// when context goes first; progress, when given, gets the bytes received and
// the total (-1 when unknown). Other schemes fail at once without a request.
void downloadBody(QObject *context, const QString &url, std::function<void(const QByteArray &)> done,
                  std::function<void(const QString &)> failed,
                  std::function<void(qint64, qint64)> progress = nullptr);

constexpr qint64 kDownloadLimit = 64 * 1024 * 1024;

#pragma once

#include <QByteArray>
#include <QColor>
#include <QJsonObject>
#include <QObject>
#include <QString>

// Worker that turns one SVG file into the HPGL job text: builds the option
// arguments from the settings store and the machine record, parses them,
// encodes and frames the job. The whole-drawing road moves it to a thread of
// its own and starts process(); the segment road calls convert() directly.
class ExtLoadFile : public QObject
{
    Q_OBJECT
public:
    ExtLoadFile(const QString &path, const QJsonObject &device);

    // The job text of the SVG file, also handed out through hpglData.
    // Failures of the encoder (a drawing without paths) propagate as
    // std::runtime_error with a GBK text; see errorText().
    QString convert(const QString &svgPath, const QJsonObject &record);

    // A failure's text for the status line: the encoder's messages are GBK.
    static QString errorText(const char *what);

    QString path() const { return m_path; }
    QJsonObject device() const { return m_device; }

signals:
    void finished();
    void statusUpdate(QString text, QColor textColor);
    void hpglData(QByteArray data);

public slots:
    // Converts the worker's file. Every ending emits finished(); no failure
    // leaves the slot.
    void process();

private:
    // convert() up to the decoding: the job bytes, already handed out.
    QByteArray convertToBytes(const QString &svgPath, const QJsonObject &record);
    QString m_path;
    QJsonObject m_device;
};

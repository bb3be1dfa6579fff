#pragma once

#include "HpglOptions.h"

#include <QByteArray>
#include <QColor>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <functional>

class CSVGDocument;

// Worker that turns one drawing into the HPGL job text: the options from the
// settings store and the machine record, the drawing's outlines encoded and
// the job framed. The plot job moves it to a thread of its own with the
// drawing in memory and starts process(); convert() takes an SVG file.
class ExtLoadFile : public QObject
{
    Q_OBJECT
public:
    ExtLoadFile(const QString &path, const QJsonObject &device);
    // A worker for a drawing in memory, which must outlive the run and is
    // touched by nothing else meanwhile.
    ExtLoadFile(CSVGDocument *document, const HpglOptions &options);

    // The job text of the SVG file, also handed out through hpglData.
    // Failures of the encoder (a drawing without paths) propagate as
    // std::runtime_error with a GBK text; see errorText().
    QString convert(const QString &svgPath, const QJsonObject &record);

    // The job bytes as convert() returns them: UTF-8 up to a zero byte.
    static QString jobText(const QByteArray &job);

    // A failure's text for the status line: the encoder's messages are GBK.
    static QString errorText(const char *what);

    QString path() const { return m_path; }
    QJsonObject device() const { return m_device; }

signals:
    void finished();
    void statusUpdate(QString text, QColor textColor);
    void hpglData(QByteArray data);

public slots:
    // Converts the worker's drawing (or file). Every ending emits finished();
    // no failure leaves the slot.
    void process();

private:
    // convert() up to the decoding: the job bytes, already handed out.
    QByteArray convertToBytes(const QString &svgPath, const QJsonObject &record);
    void processDocument();
    // Runs a conversion that hands its bytes out itself, and reports.
    void runConversion(const std::function<QByteArray()> &conversion);
    QString m_path;
    QJsonObject m_device;
    CSVGDocument *m_document = nullptr;
    HpglOptions m_options;
};

#include "ExtLoadFile.h"

#include "DeviceRecord.h"
#include "HpglOutput.h"


#include <QDebug>
#include <QTextCodec>

#include <cstring>
#include <exception>

ExtLoadFile::ExtLoadFile(const QString &path, const QJsonObject &device)
    : m_path(path)
    , m_device(device)
{
}

ExtLoadFile::ExtLoadFile(CSVGDocument *document, const HpglOptions &options)
    : m_document(document)
    , m_options(options)
{
}

QString ExtLoadFile::convert(const QString &svgPath, const QJsonObject &record)
{
    return jobText(convertToBytes(svgPath, record));
}

QString ExtLoadFile::jobText(const QByteArray &job)
{
    // Up to a zero byte, as QString::fromUtf8(QByteArray) reads, but found with one
    // library scan instead of a byte-by-byte loop over megabytes.
    const void *nul = std::memchr(job.constData(), '\0', static_cast<size_t>(job.size()));
    const int length = nul ? static_cast<int>(static_cast<const char *>(nul) - job.constData()) : job.size();
    return QString::fromUtf8(job.constData(), length);
}

QByteArray ExtLoadFile::convertToBytes(const QString &svgPath, const QJsonObject &record)
{
    HpglOutput output;
    output.setOptions(HpglOutput::optionsFor(record));
    const QByteArray job = output.encode(svgPath);
    emit hpglData(job);
    return job;
}

QString ExtLoadFile::errorText(const char *what)
{
    const QByteArray bytes(what ? what : "");
    if (QTextCodec *gbk = QTextCodec::codecForName("GBK"))
        return gbk->toUnicode(bytes);
    return QString::fromLocal8Bit(bytes);
}

void ExtLoadFile::process()
{
    if (m_document) {
        processDocument();
        return;
    }
    if (m_path.isEmpty()) {
        qDebug() << "File path is empty.";
        emit finished();
        return;
    }
    if (!m_path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        qDebug() << "File type not recognized D:";
        emit statusUpdate(tr("File type not recognized."), QColor(Qt::darkRed));
        emit finished();
        return;
    }

    // Only whether the text is empty matters here: the bytes tell without a
    // UTF-16 copy of the whole job. Decoded text is empty exactly when the
    // bytes are, or begin with a zero byte.
    runConversion([this] { return convertToBytes(m_path, m_device); });
}

void ExtLoadFile::processDocument()
{
    runConversion([this] {
        HpglOutput output;
        output.setOptions(m_options);
        const QByteArray job = output.encode(*m_document);
        emit hpglData(job);
        return job;
    });
}

void ExtLoadFile::runConversion(const std::function<QByteArray()> &conversion)
{
    bool empty = true;
    try {
        const QByteArray job = conversion();
        empty = job.isEmpty() || job.at(0) == '\0';
    } catch (const std::exception &e) {
        // A drawing without paths, or any other failure of the conversion:
        // the receiver gets the reason and is not left waiting.
        const QString reason = errorText(e.what());
        qWarning() << "Conversion failed:" << reason;
        emit statusUpdate(reason, QColor(Qt::darkRed));
        emit finished();
        return;
    } catch (...) {
        qWarning() << "Conversion failed";
        emit statusUpdate(tr("Conversion failed."), QColor(Qt::darkRed));
        emit finished();
        return;
    }

    if (!empty) {
        emit statusUpdate(tr("Finished parsing file."), QColor(Qt::black));
    } else {
        qDebug() << "Input text buffer is empty.";
        emit statusUpdate(tr("Input buffer empty."), QColor(Qt::darkRed));
    }
    emit finished();
}

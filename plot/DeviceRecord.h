#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// One cutter of the user's account: the back end's JSON object, completed by
// the plot dialog (device match) and the plot job (window-cutting options).
// Every reader takes its key by name; a missing key or a value of another
// JSON type than expected reads as 0, false or the empty text. The four
// conversion overrides instead report "absent" so the stored setting stays.
class DeviceRecord
{
public:
    DeviceRecord() = default;
    DeviceRecord(const QJsonObject &object); // implicit: records travel as plain JSON

    const QJsonObject &json() const { return m_object; }
    QJsonObject &json() { return m_object; }
    operator QJsonObject() const { return m_object; }

    // Typed readers by key with the record's defaults.
    QString text(const QString &key) const;
    int integer(const QString &key) const;
    double number(const QString &key) const;
    bool flag(const QString &key) const;

    // Keys the back end gives.
    QString name() const { return text(QStringLiteral("name")); }
    QString model() const { return text(QStringLiteral("model")); }
    int id() const { return integer(QStringLiteral("id")); }
    int type() const { return integer(QStringLiteral("type")); }
    int section() const { return integer(QStringLiteral("section")); }
    QString firstLetter() const { return text(QStringLiteral("firstletter")); }
    QString pidVidCon() const { return text(QStringLiteral("pidvidcon")); }
    QByteArray startCode() const { return text(QStringLiteral("start_code")).toUtf8(); }
    QByteArray endCode() const { return text(QStringLiteral("end_code")).toUtf8(); }
    QString vid() const { return text(QStringLiteral("vid")); }
    QString baudrate() const { return text(QStringLiteral("baudrate")); }
    QString parity() const { return text(QStringLiteral("parity")); }
    QString databit() const { return text(QStringLiteral("databit")); }
    QString stopbit() const { return text(QStringLiteral("stopbit")); }
    QString flowControl() const { return text(QStringLiteral("flowControl")); }
    QString factory() const { return text(QStringLiteral("factory")); }

    // Conversion overrides: empty when the stored setting stays in force.
    std::optional<double> overcut() const { return numericOverride(QStringLiteral("overcut")); }
    std::optional<bool> isPrecut() const;
    std::optional<double> offsetCorrect() const { return numericOverride(QStringLiteral("offsetcorrect")); }
    std::optional<double> curveFlat() const { return numericOverride(QStringLiteral("curveflat")); }

    // Keys added by the plot dialog.
    bool isSerialDevice() const { return flag(QStringLiteral("is_serial_device")); }
    bool isUsbDevice() const { return flag(QStringLiteral("is_usb_device")); }
    QString pid() const { return text(QStringLiteral("pid")); }

    // Keys added by the plot job.
    QString windowCutting() const { return text(QStringLiteral("windowcutting")); }
    double cuttingLength() const { return number(QStringLiteral("CuttingLength")); }
    double cuttingGap() const { return number(QStringLiteral("CuttingGap")); }

private:
    std::optional<double> numericOverride(const QString &key) const;

    QJsonObject m_object;
};

#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class DeviceRecord;
class QCommandLineParser;

// The settings of one SVG-to-HPGL conversion. Every conversion fills its own
// record from the settings and the machine record; the process-wide record
// only mirrors the last one and seeds values loaded once at start-up.
struct HpglOptions
{
    double resolutionX = 1016.0;
    double resolutionY = 1016.0;
    qint32 pen = 1;
    qint32 force = 24;
    qint32 speed = 20;
    qint32 orientation = 90;
    bool mirrorX = false;
    bool mirrorY = false;
    bool center = false;
    double flat = 1.2;
    double overcut = 1.0;
    double toolOffset = 0.25;
    bool precut = true;
    bool autoAlign = true;
    bool windowcutting = false;
    // Kept as a double: the plot form offers the run length with decimals.
    double CuttingLength = 20.0;
    double CuttingGap = 0.2;

    // Reads a settings key; the worker passes the settings store here.
    using SettingLookup = std::function<QVariant(const QString &key)>;

    // The options of one conversion: the settings store's values, replaced
    // by the machine record's overrides. The values an argument list of
    // buildArguments gives once parsed: the resolution along the first axis,
    // the pen and the centring keep their defaults (the list's first item is
    // taken for the program name and the other two are never in it), force
    // and speed are 0, and window cutting is on only for the record's text
    // "true".
    static HpglOptions fromSettings(const SettingLookup &setting, const DeviceRecord &record);

    // The same options as a command-line argument list, for callers that
    // parse one; no conversion builds it. Its first item is taken by the
    // parser as the program name, so "PlotResolutionX" never reaches the
    // options.
    static QStringList buildArguments(const SettingLookup &setting, const DeviceRecord &record,
                                      const QString &svgPath);

    // Registers the option table on the parser, in table order.
    static void registerOptions(QCommandLineParser &parser);
    // Reads all fields from a parser that has processed its list.
    static HpglOptions fromParser(const QCommandLineParser &parser);
    // Registers, parses and reads in one step with a parser of its own.
    static HpglOptions parse(const QStringList &arguments);

    // Process-wide record: a copy is taken, never a reference, so parallel
    // conversions cannot disturb each other.
    static HpglOptions shared();
    static void setShared(const HpglOptions &options);

    // Start-up: the window-cutting run and gap of the process-wide record
    // come from the settings "CuttingLength" and "CuttingGap". The run is
    // read as a double, like every parse reads it.
    static void loadStartupValues(const SettingLookup &setting);

    // Shortest text that reads back to the same double, without locale.
    static QString formatNumber(double value);
};

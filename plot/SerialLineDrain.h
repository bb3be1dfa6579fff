#pragma once

#include <QElapsedTimer>
#include <QSerialPort>

class AbstractPlotter;

// Waits until the port has sent all it holds, processing events so that a
// cancel gets in. False on a port error, a cancel or after timeoutMs.
bool drainSerialPort(QSerialPort &port, const AbstractPlotter &driver, int timeoutMs);

// How long a serial write may wait for the line before it is a failure.
constexpr int kSerialWriteTimeoutMs = 30000;

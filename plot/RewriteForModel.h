#pragma once

#include <QByteArray>

class DeviceRecord;

// Rewrites the encoder's job text in place into the dialect of the machine
// model given by the record's "id". The plot job skips it for model 40.
void rewriteForModel(QByteArray &job, const DeviceRecord &record);

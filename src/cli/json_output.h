// The JSON forms of `show --json` and `status --json`; their keys are documented in README.md
// and stay stable for scripts.
#pragma once

#include <QJsonObject>
#include <QStringList>

#include "device/device_link.h"
#include "profile/profile_record.h"
#include "profile/str_ini.h"

namespace rx::ctl {

QJsonObject profileJson(const ProfileRecord& record, const ButtonCaptions& captions, int sensorType,
                        const QStringList& macroNames);

// connected false: the other keys are left out.
QJsonObject statusJson(bool connected, bool scrambled, const SensorBlock& block);

// On standard output, indented.
void printJson(const QJsonObject& object);

}  // namespace rx::ctl

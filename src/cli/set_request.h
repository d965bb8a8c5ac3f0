// `rx240ctl set`: one change to the profile, made with the same rules as the configurator's
// pages. Parsing and editing only; loading, locking and saving stay with the command.
#pragma once

#include <QStringList>
#include <optional>
#include <string>
#include <vector>

#include "profile/profile_record.h"
#include "profile/str_ini.h"
#include "profile/ui_texts.h"

namespace rx::ctl {

struct SetRequest {
    std::vector<std::string> words;  // what to set and the values, options taken out
    std::optional<std::string> mode, speed, times, repeat, level, sensor;
    bool apply = false;  // also send the whole profile to the mouse
};

// The arguments after "set". On a mistake, error says what is accepted.
std::optional<SetRequest> parseSet(const std::vector<std::string>& args, std::string& error);

// What the edit needs to know beyond the record.
bool needsSensorType(const SetRequest& request);
bool needsMacroNames(const SetRequest& request);
// --sensor's value (0 without it); nullopt and error when it is not a sensor type.
std::optional<int> sensorOption(const SetRequest& request, std::string& error);

struct SetTarget {
    ProfileRecord& record;
    ButtonCaptions& captions;
    const UiTexts& texts;
    int sensorType = 0;
    QStringList macroNames;  // the first twelve sections of record.ini
};

// Makes the change. Empty on success; otherwise one line saying why, and nothing changed.
std::string applySet(const SetRequest& request, SetTarget& target);

}  // namespace rx::ctl

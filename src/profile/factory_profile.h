// The config.bin that ships with the program.
#pragma once

#include <QByteArray>

#include "profile/profile_record.h"

namespace rx {

// The record of a fresh installation: the Default button assignments with "Key Off" on the
// slots beyond them, 1000 Hz, four enabled DPI stages, eight enabled loop colours, the standard
// lighting effect and Windows' own pointer defaults.
ProfileRecord factoryProfileRecord();

// factoryProfileRecord() as config.bin bytes with the first-run flag 0, so the button captions
// are reset at the first start.
QByteArray factoryConfigBin();

}  // namespace rx

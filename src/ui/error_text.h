// The core's errors in the interface's language. The core and zemtar-headless keep their English
// messages (scripts read them); the window finds the translation by the error's code.
#pragma once

#include <QString>

#include "core/base/io_error.h"

namespace zemtar {

// The message of e (its path not included), translated: "Snapshot is incomplete" in English.
QString error_text(const IoError& e);

}  // namespace zemtar

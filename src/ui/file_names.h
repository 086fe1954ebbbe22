// File names as the system gives them: bytes, not always valid UTF-8. Qt's own conversion
// replaces what is not UTF-8 and so loses the file; these keep every byte.
#pragma once

#include <QByteArray>
#include <QString>
#include <string>

namespace zemtar {

// UTF-8 decoded; each byte that is not part of valid UTF-8 becomes the lone surrogate
// U+DC80 + (byte - 0x80), which encode_file_name turns back into that byte.
QString decode_file_name(const QByteArray& bytes);

// The bytes again. A name that went through Qt's conversion (from a file dialog or the
// settings) has U+FFFD for each byte it lost: when no file has the name as it stands, each
// such part of it is matched against its folder's entries, and the one entry that reads alike
// gives the bytes.
std::string encode_file_name(const QString& name);

// For captions and menus: what cannot be shown reads U+FFFD.
QString display_file_name(const QString& name);

// Whether something is there by that name.
bool file_name_exists(const QString& name);

// The first local file of a text/uri-list (a drop), with the bytes its URL gives.
QString first_local_file_of_uri_list(const QByteArray& uri_list);

}  // namespace zemtar

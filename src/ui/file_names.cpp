/*
 * Turns file names from bytes into QString and back, hiding each byte that is not valid UTF-8 in a
 * lone surrogate on the way in. A name holding U+FFFD has lost bytes before it came here, so
 * encode_file_name then looks in the folders for them, and its answer depends on what is on the
 * disk at that moment. The existence check and the drop parser rest on these two conversions,
 * while the display form goes one way only.
 */
#include "file_names.h"

#include <dirent.h>
#include <sys/stat.h>

#include <QFile>
#include <QStringList>
#include <optional>

namespace zemtar {

namespace {

constexpr char16_t kEscapeBase = 0xDC00;

// The length of the valid UTF-8 sequence at p, or 0.
int utf8_length(const unsigned char* p, size_t left) {
  // p[0] is read before left is looked at, so the caller must have at least one byte left.
  const unsigned c = p[0];
  int n = 0;
  unsigned min = 0;
  if (c < 0x80) return 1;
  if (c >= 0xC2 && c <= 0xDF)
    n = 2, min = 0x80;
  else if (c >= 0xE0 && c <= 0xEF)
    n = 3, min = 0x800;
  else if (c >= 0xF0 && c <= 0xF4)
    n = 4, min = 0x10000;
  else
    return 0;
  if (left < static_cast<size_t>(n)) return 0;
  // The mask drops the length bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07 for
  // four. E2 82 AC gives 2, then 0x82, then 0x20AC.
  unsigned v = c & (0x7F >> n);
  for (int i = 1; i < n; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    v = (v << 6) | (p[i] & 0x3F);
  }
  // An overlong form such as E0 80 80 (value 0, below 0x800) and an encoded surrogate such as ED
  // A0 80 are refused.
  if (v < min || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0;
  return n;
}

std::string plain_encode(const QString& name) {
  std::string out;
  QString run;
  auto flush = [&] {
    out += run.toUtf8().toStdString();
    run.clear();
  };
  for (const QChar c : name) {
    const char16_t u = c.unicode();
    if (u >= kEscapeBase + 0x80 && u <= kEscapeBase + 0xFF) {
      // The text gathered so far must go out before the raw byte, or the order would change.
      flush();
      out += static_cast<char>(u - kEscapeBase);
    } else {
      run += c;
    }
  }
  flush();
  return out;
}

bool exists(const std::string& path) {
  // lstat does not follow links, so a dangling link counts as there. Any failure, a folder without
  // access included, reads as not there.
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// The entry of folder that Qt would have shown as part, if there is exactly one.
std::optional<std::string> entry_like(const std::string& folder, const QString& part) {
  DIR* d = ::opendir(folder.empty() ? "/" : folder.c_str());
  if (!d) return std::nullopt;
  std::optional<std::string> found;
  // The scan goes on after a hit, because two names with different lost bytes can read alike, and
  // picking one could open the wrong file.
  int matches = 0;
  while (const dirent* e = ::readdir(d)) {
    if (QFile::decodeName(QByteArray(e->d_name)) == part) {
      found = e->d_name;
      ++matches;
    }
  }
  ::closedir(d);
  if (matches != 1) return std::nullopt;
  return found;
}

}  // namespace

QString decode_file_name(const QByteArray& bytes) {
  QString out;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
  const size_t size = static_cast<size_t>(bytes.size());
  size_t i = 0;
  while (i < size) {
    size_t j = i;
    int n = 0;
    while (j < size && (n = utf8_length(p + j, size - j)) > 0) j += static_cast<size_t>(n);
    out += QString::fromUtf8(bytes.constData() + i, static_cast<qsizetype>(j - i));
    // The valid stretch stopped at a bad byte: 61 FF 62 becomes a, U+DCFF, b.
    if (j < size) {
      out += QChar(static_cast<char16_t>(kEscapeBase + p[j]));
      ++j;
    }
    i = j;
  }
  return out;
}

std::string encode_file_name(const QString& name) {
  const std::string plain = plain_encode(name);
  // U+FFFD can also be a real character of a name, so the name as it stands is tried first.
  if (!name.contains(QChar(0xFFFD)) || exists(plain)) return plain;
  // Part by part, as a dialog or the settings had it.
  const QStringList parts = name.split(QLatin1Char('/'));
  std::string path;
  for (qsizetype k = 0; k < parts.size(); ++k) {
    const QString& part = parts[k];
    std::string bytes = plain_encode(part);
    if (part.contains(QChar(0xFFFD)) && !exists(path + (k ? "/" : "") + bytes)) {
      // An absolute name starts with an empty part, so path is still empty at its second part and
      // entry_like opens the root. A relative name starts in the current folder.
      const auto entry = entry_like(k == 0 ? "." : path, part);
      if (!entry) return plain;
      bytes = *entry;
    }
    path += (k ? "/" : "") + bytes;
  }
  return path;
}

QString display_file_name(const QString& name) {
  return QString::fromUtf8(plain_encode(name));
}

bool file_name_exists(const QString& name) {
  return exists(encode_file_name(name));
}

QString first_local_file_of_uri_list(const QByteArray& uri_list) {
  for (const QByteArray& raw : uri_list.split('\n')) {
    const QByteArray line = raw.trimmed();
    if (line.isEmpty() || line.startsWith('#')) continue;
    if (!line.startsWith("file://")) return {};
    QByteArray rest = line.mid(7);
    // file:///path or file://localhost/path; another host's file is not ours.
    if (rest.startsWith("localhost/")) rest = rest.mid(9);
    if (!rest.startsWith('/')) return {};
    return decode_file_name(QByteArray::fromPercentEncoding(rest));
  }
  return {};
}

}  // namespace zemtar

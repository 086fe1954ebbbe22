/*
 * Builds a report of a run's results as one string, in JUnit XML or TAP, and leaves the writing to
 * the caller. Both formats read the same RunResults and change nothing in it. Text from outside is
 * cleaned first and then escaped as its format needs: as XML, or folded to one line for TAP, where
 * a line break would end the record.
 */
#include "reports.h"

#include <cstdio>

namespace zemtar::headless {

namespace {

// Names and messages come from the command line and from file names: bytes that are no UTF-8
// or no character of XML become '?', so that every reader takes the report.
std::string clean_text(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The lead byte's top bits give the length: 0xC3 >> 5 is 6, so two bytes; 0xE2 >> 4 is 14, so
    // three. A stray continuation byte such as 0x80 fits none and gets 0.
    const size_t length = c < 0x80         ? 1
                          : (c >> 5) == 6  ? 2
                          : (c >> 4) == 14 ? 3
                          : (c >> 3) == 30 ? 4
                                           : 0;
    // Tested before the loop below reads ahead, so a sequence cut short by the end of the text is
    // not read past it.
    bool good = length != 0 && i + length <= text.size();
    for (size_t k = 1; good && k < length; ++k)
      good = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
    if (good && length == 1 && c < 0x20 && c != '\t' && c != '\n' && c != '\r') good = false;
    if (!good) {
      out += '?';
      // One byte is skipped, not the length the lead byte promised: C3 41 gives "?A" and keeps the
      // A.
      ++i;
      continue;
    }
    out.append(text, i, length);
    i += length;
  }
  return out;
}

// Line breaks and tabs become character references because an XML parser turns raw ones in an
// attribute into blanks. Going byte by byte cannot split a character, as the bytes of a longer
// sequence are all 0x80 or above.
std::string xml(const std::string& text) {
  std::string out;
  for (char c : clean_text(text)) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      case '\n': out += "&#10;"; break;
      case '\r': out += "&#13;"; break;
      case '\t': out += "&#9;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string seconds(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", s);
  return text;
}

struct Counts {
  size_t failures = 0;
  size_t errors = 0;
};

Counts count(const std::vector<Outcome>& outcomes) {
  Counts c;
  for (const Outcome& o : outcomes) {
    // The comparison adds 0 or 1; a passed outcome adds to neither count.
    c.failures += o.result == Outcome::Result::kFailed;
    c.errors += o.result == Outcome::Result::kError;
  }
  return c;
}

// One line, for a TAP description or a YAML string.
std::string one_line(const std::string& text) {
  std::string out = clean_text(text);
  for (char& c : out)
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  return out;
}

}  // namespace

std::string junit_report(const RunResults& r) {
  const Counts n = count(r.outcomes);
  // Used for both the outer and the inner element, since the report holds a single suite.
  const std::string totals = " tests=\"" + std::to_string(r.outcomes.size()) + "\" failures=\"" +
                             std::to_string(n.failures) + "\" errors=\"" +
                             std::to_string(n.errors) + "\" time=\"" + seconds(r.seconds) + "\"";
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<testsuites name=\"zemtar-headless\"" + totals + ">\n";
  out += "  <testsuite name=\"" + xml(r.suite) + "\"" + totals + ">\n";
  for (const Outcome& o : r.outcomes) {
    out += "    <testcase name=\"" + xml(o.name) + "\" classname=\"" + xml(r.suite) + "\" time=\"" +
           seconds(o.seconds) + "\"";
    if (o.result == Outcome::Result::kPassed) {
      out += "/>\n";
      continue;
    }
    const char* tag = o.result == Outcome::Result::kFailed ? "failure" : "error";
    out += ">\n      <" + std::string(tag) + " message=\"" + xml(o.message) + "\"/>\n";
    out += "    </testcase>\n";
  }
  if (!r.errors.empty()) {
    out += "    <system-err>";
    // The '\n' goes through xml() too, so it is written as "&#10;" and read back as a line break.
    for (const std::string& e : r.errors) out += xml("Zemtar: " + e + ".\n");
    out += "</system-err>\n";
  }
  out += "  </testsuite>\n</testsuites>\n";
  return out;
}

std::string tap_report(const RunResults& r) {
  std::string out = "TAP version 13\n# " + one_line(r.suite) + "\n";
  // The plan comes first and must match the numbers below, which start at 1; no outcomes give
  // "1..0".
  out += "1.." + std::to_string(r.outcomes.size()) + "\n";
  size_t number = 0;
  for (const Outcome& o : r.outcomes) {
    std::string name;
    // A '#' would start a directive.
    for (char c : one_line(o.name)) name += c == '#' ? std::string("\\#") : std::string(1, c);
    out += (o.result == Outcome::Result::kPassed ? "ok " : "not ok ") + std::to_string(++number) +
           " - " + name + "\n";
    if (o.result == Outcome::Result::kPassed) continue;
    std::string message;
    for (char c : one_line(o.message)) {
      if (c == '"' || c == '\\') message += '\\';
      message += c;
    }
    out += "  ---\n  message: \"" + message +
           "\"\n  severity: " + (o.result == Outcome::Result::kFailed ? "fail" : "error") +
           "\n  ...\n";
  }
  // Written as comments, so they don't count against the plan.
  for (const std::string& e : r.errors) out += "# Zemtar: " + one_line(e) + ".\n";
  out += "# time " + seconds(r.seconds) + " s\n";
  return out;
}

}  // namespace zemtar::headless

// A long recording opened in the window, for scripts/measure_opening.sh: the window runs the
// firmware, and after a second File › Open takes FILE; every tick of the frame timer is stamped
// from then until it plays (or is refused) and half a second on. Prints how long the Open call
// held the window, how long the opening took, and the longest gap between two ticks.
// Usage: zemtar_open_measure FILE
#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "core/base/io_error.h"
#include "ui/main_form.h"

namespace {

double now_ms() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Zemtar"));
  if (argc != 2) {
    std::fprintf(stderr, "usage: zemtar_open_measure FILE\n");
    return 2;
  }
  const QString file = QString::fromLocal8Bit(argv[1]);
  zemtar::TMainForm form;
  form.show();
  std::vector<double> ticks;
  double opened_at = 0, ended_at = 0, call_ms = 0;
  bool measuring = false, refused = false;
  QObject::connect(form.TimerMain, &QTimer::timeout, &form, [&] {
    if (!measuring) return;
    ticks.push_back(now_ms());
    if (!ended_at && form.emulator().time().playing()) ended_at = ticks.back();
  });
  QTimer::singleShot(1000, &form, [&] {
    measuring = true;
    ticks.push_back(now_ms());
    opened_at = ticks.back();
    try {
      form.load_user_file(file, zemtar::TMainForm::LoadHow::kOpen);
    } catch (const zemtar::IoError& e) {
      refused = true;
      ended_at = now_ms();
      std::printf("refused %s\n", e.what());
    }
    call_ms = now_ms() - opened_at;
  });
  QTimer check;
  QObject::connect(&check, &QTimer::timeout, &form, [&] {
    if (!measuring) return;
    const bool over =
        ended_at || (!form.emulator().time().playing() && now_ms() - opened_at > 120000);
    if (!over || now_ms() - std::max(ended_at, opened_at) < 500) return;
    double gap = 0;
    for (size_t i = 1; i < ticks.size(); ++i) gap = std::max(gap, ticks[i] - ticks[i - 1]);
    std::printf("open_call_ms %.1f open_ms %.1f longest_gap_ms %.1f ticks %zu%s\n", call_ms,
                (ended_at ? ended_at : now_ms()) - opened_at, gap, ticks.size(),
                refused ? " refused" : "");
    std::fflush(stdout);
    form.close();
  });
  check.start(50);
  return app.exec();
}

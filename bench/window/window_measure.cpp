// The window at Unlimited speed, for scripts/measure_window.sh: runs the main window on a tape
// for a number of seconds, tells where the File menu's title is, stamps the real time every
// time that menu opens (and closes it again), and at the end prints the frames it ran.
// Usage: zemtar_window_measure SECONDS TAPE [SPEED]   (percent; 0, the default, is Unlimited)
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <cstdio>
#include <ctime>

#include "ui/main_form.h"

namespace {

long long realtime_ns() {
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  return t.tv_sec * 1000000000LL + t.tv_nsec;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Zemtar"));
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: zemtar_window_measure SECONDS TAPE [SPEED]\n");
    return 2;
  }
  const int seconds = std::atoi(argv[1]);
  zemtar::TMainForm form;
  form.open_after_start(QString::fromLocal8Bit(argv[2]));
  form.show();
  form.set_speed(argc == 4 ? std::atoi(argv[3]) : 0);

  uint64_t frames_at_start = 0;
  long long ns_at_start = 0;
  // Once the machine runs: where to click, and the count starts.
  QTimer::singleShot(1000, &form, [&] {
    const QRect title = form.MainMenu1->actionGeometry(form.N1->menuAction());
    const QPoint at = form.MainMenu1->mapToGlobal(title.center());
    frames_at_start = form.frames_run();
    ns_at_start = realtime_ns();
    std::printf("menu_title %d %d\n", at.x(), at.y());
    std::fflush(stdout);
  });
  QObject::connect(form.N1, &QMenu::aboutToShow, &form, [&] {
    std::printf("shown %lld\n", realtime_ns());
    std::fflush(stdout);
    QTimer::singleShot(100, form.N1, [&] { form.N1->close(); });
  });
  QTimer::singleShot(1000 + seconds * 1000, &form, [&] {
    const double s = (realtime_ns() - ns_at_start) / 1e9;
    const uint64_t frames = form.frames_run() - frames_at_start;
    std::printf("frames %llu seconds %.3f per_second %.0f real_time_x %.1f\n",
                static_cast<unsigned long long>(frames), s, frames / s, frames / s / 50.0);
    std::fflush(stdout);
    form.close();
  });
  return app.exec();
}

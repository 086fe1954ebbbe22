// zemtar-headless: the machine with no window, driven by its command line.
#include <cerrno>
#include <csignal>
#include <cstdio>

#include "options.h"
#include "output.h"
#include "runner.h"

int main(int argc, char** argv) {
  using zemtar::headless::CommandLine;
  // A file-size limit fails the write with "File too large" instead of ending the program.
  std::signal(SIGXFSZ, SIG_IGN);
  const CommandLine line = zemtar::headless::parse_command_line(argc, argv);
  switch (line.action) {
    case CommandLine::Action::kUsageError: {
      const std::string help = zemtar::headless::usage();
      std::fprintf(stderr, "zemtar-headless: %s\n%s", line.error.c_str(), help.c_str());
      return 2;
    }
    case CommandLine::Action::kHelp:
    case CommandLine::Action::kVersion: {
      const std::string text = line.action == CommandLine::Action::kHelp
                                   ? zemtar::headless::usage()
                                   : zemtar::headless::version_text();
      if (std::fputs(text.c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "Zemtar: %s.\n",
                     zemtar::headless::stdout_error(errno).message_with_path().c_str());
        return 1;
      }
      return 0;
    }
    case CommandLine::Action::kFileError:
      // A script that cannot be read: nothing has run.
      std::fprintf(stderr, "Zemtar: %s.\n", line.error.c_str());
      return 1;
    case CommandLine::Action::kRun: break;
  }
  zemtar::headless::Runner runner;
  return runner.run(line);
}

// The program without its screen, for scripts and cron: a task file exported to CSV, JSON,
// iCalendar, text or PDF, and tasks imported from CSV, JSON or Taskwarrior into a new task file.
//   quillon --export csv|json|ics|txt|pdf [--output FILE] [--sort KEYS] [--filter FILE.QLF]
//           [--level N] TASKFILE
//   quillon --import csv|json|taskwarrior FILE [--output NEW.QLN]
#pragma once

namespace app {

// True when the command line asks for --export or --import.
bool isBatch(int argc, char** argv);
// Runs it: 0 when done, 2 with a message on standard error naming the file and the problem.
// Nothing is left behind by a run that fails: outputs are written whole or not at all.
int runBatch(int argc, char** argv);

}  // namespace app

// The program without its screen, for scripts and cron: a task file exported to CSV, JSON,
// iCalendar, text or PDF, and tasks imported from CSV, JSON or Taskwarrior into a new task file.
//   quillon --export csv|json|ics|txt|pdf [--output FILE] [--sort KEYS] [--filter FILE.QLF]
//           [--level N] TASKFILE
//   quillon --import csv|json|taskwarrior FILE [--output NEW.QLN]
#pragma once

#include "sync/sync.h"
#include "vocabulary/dates.h"

namespace app {

// True when the command line asks for --export or --import.
bool isBatch(int argc, char** argv);
// True when the command line asks for --export pdf, which runs better in small pages.
bool drawsPages(int argc, char** argv);
// Runs it: 0 when done, 2 with a message on standard error naming the file and the problem.
// Nothing is left behind by a run that fails: outputs are written whole or not at all.
int runBatch(int argc, char** argv);

// --sync and --import ics need libical and libcurl, which only quillon-calendar
// links: its main installs the sync here (and the iCalendar calls, files/icscalls.h). Without
// it, runBatch hands those runs to the quillon-calendar beside the program's own file, with the
// same arguments.
using SyncCall = caldav::SyncReport (*)(const caldav::SyncOptions& options, const Date& today);
void setSyncCall(SyncCall call);

}  // namespace app

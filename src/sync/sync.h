// Two-way sync of a task file with a CalDAV calendar collection.
//
// The task file stays as it is; what the sync knows lives beside it in NAME.QLN.sync: the URL,
// the server's sync token, and for each task its UID, where it is on the server, the ETag of
// the version both sides last agreed on, its master's UID, its place in the list and the
// values it had then. A task file saved by the program holds no identity of its own, so at the
// next sync each task is found again among those values: first a task whose values are all the
// same, then one with the same description and created date, then one that differs in its
// description only, each in the list's order. A task moved, sorted or re-levelled keeps its
// values and so its identity; it is sent as a change of its master or place. A task whose
// description and another value both changed since the last sync is taken as a new task and
// the old one as deleted.
#pragma once

#include <string>
#include <vector>

#include "sync/http.h"
#include "vocabulary/dates.h"

namespace caldav {

struct SyncOptions {
    std::string url, taskFile;
    Credentials credentials;
    bool insecureHttp = false;
};

struct SyncReport {
    std::string server;
    bool madeCalendar = false, madeTaskFile = false;
    int sent = 0, received = 0, deletedHere = 0, deletedThere = 0;
    std::vector<std::string> conflicts;  // descriptions of the tasks changed on both sides
};

// The sync state's file for a task file.
std::string stateFileOf(const std::string& taskFile);

// Runs one sync; SyncError names the server or file and the problem, and leaves the task file
// and the sync state as they were.
SyncReport synchronise(const SyncOptions& options, const Date& today);

}  // namespace caldav

// The help viewer and the help index.
#pragma once

#include <cstdio>

namespace help {

// Shows topic `topic` of the help file and lets the user move on from it; returns when closed.
void showHelp(int topic);
// Offers the index of topics; the chosen topic's number, 0 after Esc, -1 without an index file.
int helpIndex();
// F1: help on the context on top of the stack. The program installs it as the help viewer
// (help::setHelpViewer), which is how the layers below reach it.
void viewContextHelp();

// How the help files are found and opened (for reading, binary); null when a file is not to be
// had. By default they are searched for as settings files are, and in the data directory;
// tests point it at files of their own.
using FileOpener = std::FILE* (*)(const char* name);
void setFileOpener(FileOpener opener);

}  // namespace help

// The readable source of the help texts (helpsrc/) and its compilation into the two help files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace help {

struct SourceTopic {
    int number = 0;
    int line = 0;       // where the topic begins in the source, for messages
    std::string title;  // index title and window title
    std::string text;   // message-style text, as the viewer will show it
};

// Source form: "@topic N Title" starts topic N; lines up to the next one are its text. Lines
// of a paragraph are joined with a blank; an empty line ends the paragraph (a blank line shows);
// a line that starts with a blank or "- " starts a new line of its own; a line that starts with
// "^" is centred. "#" in the first column starts a comment line. Only ASCII is allowed.
// False with a message naming the line for anything else.
bool parseHelpSource(std::string_view source, std::vector<SourceTopic>& topics, std::string& error);

// The topic file and the index file for the parsed topics, which must be numbered 1 to N without
// gaps (the index's k-th title names topic k). Every topic is decoded again and compared with its
// source before anything is returned.
bool compileHelp(const std::vector<SourceTopic>& topics, std::string& topicFile,
                 std::string& indexFile, std::string& error);

}  // namespace help
